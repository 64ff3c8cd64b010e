// The INI file: its lookup and write rules on the file's bytes, and the file
// itself against missing, read-only, odd and damaged files. Hand-edited files
// must read as the Windows private-profile functions read them, and a write
// must never lose a byte the file held.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "settings/FileReplace.h"
#include "settings/IniFile.h"
#include "support/TestFiles.h"

namespace quorvelle {
namespace {

using test::FileBytes;
using test::MakeReadOnly;
using test::MakeWritable;
using test::OnWindows;
using test::PutFile;
using test::TempDir;

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr std::size_t kMegabyte = std::size_t{1024} * 1024;

// The same bytes from a fixed seed on every system: mt19937's output is fixed
// by the standard, unlike that of the distributions.
std::string RandomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; i += 4) {
        const std::uint32_t word = gen();
        for (std::size_t b = 0; b < 4 && i + b < size; ++b) bytes[i + b] = static_cast<char>((word >> (8 * b)) & 0xFF);
    }
    return bytes;
}

// The message of the Exception a write throws, or nullopt when it succeeds.
std::optional<std::string> WriteError(IniFile& ini, std::string_view section, std::string_view key,
                                      std::string_view value) {
    try {
        ini.WriteString(section, key, value);
    } catch (const Exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Lookup rules

struct LookupCase {
    const char* Name;
    std::string Content;
    std::string Section;
    std::string Key;
    std::optional<std::string> Expected;  // nullopt: the default is read
};

const std::string kLong(3000, 'v');

const LookupCase kLookupCases[] = {
    {"Plain", "[HotKey]\r\nShowKey=Ctrl+Q\r\n", "HotKey", "ShowKey", "Ctrl+Q"},
    {"SectionAndKeyIgnoreCase", "[hOTkEY]\r\nshowKEY=Ctrl+Q\r\n", "HotKey", "ShowKey", "Ctrl+Q"},
    {"NoSuchSection", "[Option]\r\nShowKey=Ctrl+Q\r\n", "HotKey", "ShowKey", std::nullopt},
    {"NoSuchKey", "[HotKey]\r\nLockKey=Ctrl+L\r\n", "HotKey", "ShowKey", std::nullopt},
    {"KeyOfAnotherSection", "[HotKey]\r\n[Option]\r\nShowKey=Ctrl+Q\r\n", "HotKey", "ShowKey", std::nullopt},
    {"EmptyFile", "", "HotKey", "ShowKey", std::nullopt},
    {"PresentEmptyValue", "[Option]\r\nTitleHeight=\r\nBorderWidth=3\r\n", "Option", "TitleHeight", ""},
    {"BlankOnlyValue", "[Option]\r\nTitleHeight= \t \r\n", "Option", "TitleHeight", ""},
    {"EmptyValueOnLastLine", "[Option]\r\nTitleHeight=", "Option", "TitleHeight", ""},
    {"KeyWithoutEqualsIsNoKey", "[Option]\r\nTitleHeight\r\n", "Option", "TitleHeight", std::nullopt},
    {"BlanksAroundKeyAndValue", "[Option]\r\n \t TitleHeight \t=\t  20 \t\r\n", "Option", "TitleHeight", "20"},
    {"BlanksAroundSectionLine", "  \t[Option]\t  \r\nTitleHeight=20\r\n", "Option", "TitleHeight", "20"},
    {"StrayCrBeforeLineEnd", "[HotKey]\r\nShowKey=Ctrl+Q\r\r\n", "HotKey", "ShowKey", "Ctrl+Q"},
    {"InnerBlanksKept", "[Option]\r\nTitleHeight=2  0\r\n", "Option", "TitleHeight", "2  0"},
    {"EqualsInValue", "[Option]\r\nTitleHeight==20=\r\n", "Option", "TitleHeight", "=20="},
    {"FirstRepeatedKeyWins", "[Option]\r\ntitleheight=1\r\nTitleHeight=2\r\n", "Option", "TitleHeight", "1"},
    {"FirstRepeatedSectionWins", "[Option]\r\nTitleHeight=1\r\n[OPTION]\r\nTitleHeight=2\r\n", "Option", "TitleHeight",
     "1"},
    {"KeyOnlyInRepeatedSection", "[Option]\r\nBorderWidth=3\r\n[Option]\r\nTitleHeight=2\r\n", "Option", "TitleHeight",
     std::nullopt},
    {"KeysBeforeAnySectionIgnored", "TitleHeight=0\r\n[Option]\r\n", "Option", "TitleHeight", std::nullopt},
    {"KeyBeforeSectionDoesNotShadow", "TitleHeight=0\r\n[Option]\r\nTitleHeight=20\r\n", "Option", "TitleHeight", "20"},
    {"CommentIsNoKey", "[Option]\r\n;TitleHeight=1\r\n", "Option", "TitleHeight", std::nullopt},
    {"IndentedCommentIsNoKey", "[Option]\r\n  ; TitleHeight=1\r\nTitleHeight=2\r\n", "Option", "TitleHeight", "2"},
    {"CommentIsNoSection", "; [Option]\r\nTitleHeight=1\r\n", "Option", "TitleHeight", std::nullopt},
    {"SemicolonInValueKept", "[Option]\r\nTitleHeight=20 ; pixels\r\n", "Option", "TitleHeight", "20 ; pixels"},
    {"UnclosedBracketIsNoSection", "[Option]\r\n[Other\r\nTitleHeight=20\r\n", "Option", "TitleHeight", "20"},
    {"TextAfterSectionBracket", "[Option] ; the insets\r\nTitleHeight=20\r\n", "Option", "TitleHeight", "20"},
    {"ValueOf2047Kept", "[S]\r\nk=" + std::string(2047, 'v') + "\r\n", "S", "k", std::string(2047, 'v')},
    {"ValueOf2048Cut", "[S]\r\nk=" + std::string(2048, 'v') + "\r\n", "S", "k", std::string(2047, 'v')},
    {"LongValueCut", "[S]\r\nk=" + kLong + "\r\n", "S", "k", std::string(2047, 'v')},
    {"CutAfterBlanksRemoved", "[S]\r\nk=   " + std::string(2047, 'v') + "   \r\n", "S", "k", std::string(2047, 'v')},
    {"LongLineBeforeKey", "[S]\r\nx=" + kLong + "\r\n" + kLong + "\r\nk=1\r\n", "S", "k", "1"},
    {"LongKeyName", "[S]\r\n" + kLong + "=1\r\nk=2\r\n", "S", kLong, "1"},
    {"NulCutsValue", "[S]\r\nk=ab\0cd\r\n"s, "S", "k", "ab"},
    {"NulLinesElsewhere", "[S]\r\n\0\0\0\r\nj=\0\r\nk=1\0\r\n"s, "S", "k", "1"},
    {"NulInKeyNameIsAnotherKey", "[S]\r\nk\0=1\r\nk=2\r\n"s, "S", "k", "2"},
    {"NulInSectionNameIsAnotherSection", "[S\0]\r\nk=1\r\n[S]\r\nk=2\r\n"s, "S", "k", "2"},
    {"Utf8ByteOrderMark", "\xEF\xBB\xBF[HotKey]\r\nShowKey=Ctrl+Q\r\n", "HotKey", "ShowKey", "Ctrl+Q"},
    {"ByteOrderMarkAloneBeforeSection", "\xEF\xBB\xBF\r\n[HotKey]\r\nShowKey=Ctrl+Q\r\n", "HotKey", "ShowKey",
     "Ctrl+Q"},
    {"MixedLineEnds", "[S]\na=1\r\nb=2\nc=3\r\n", "S", "b", "2"},
    {"MixedLineEndsCrNotInValue", "[S]\na=1\r\nb=2\nc=3\r\n", "S", "a", "1"},
    {"LastLineWithoutLineEnd", "[S]\r\nk=1", "S", "k", "1"},
    {"SectionOnLastLine", "[S]", "S", "k", std::nullopt},
    {"EightBitBytesKept", "[S]\r\nk=\xC7\xE5\xB0\xAE\xFF\r\n", "S", "k", "\xC7\xE5\xB0\xAE\xFF"},
};

void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.Name;
}

class IniLookupRules : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniLookupRules, ReadsTheValueTheRulesGive) {
    const LookupCase& c = GetParam();
    EXPECT_EQ(IniLookup(c.Content, c.Section, c.Key), c.Expected);
}

// The same through a file, where a missing value gives the default.
TEST_P(IniLookupRules, FileReadsValueOrDefault) {
    const LookupCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir.Path() / "Quorvelle.ini";
    PutFile(file, c.Content);
    const IniFile ini(file);
    EXPECT_EQ(ini.ReadString(c.Section, c.Key, "<default>"), c.Expected.value_or("<default>"));
    EXPECT_EQ(FileBytes(file), c.Content) << "reading changed the file";
}

INSTANTIATE_TEST_SUITE_P(Cases, IniLookupRules, ::testing::ValuesIn(kLookupCases),
                         [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// Write rules

struct ReplaceCase {
    const char* Name;
    std::string Content;
    std::string Section;
    std::string Key;
    std::string Value;
    std::string Newline;
    std::string Expected;
};

const ReplaceCase kReplaceCases[] = {
    {"ReplacesValueKeepingKeySpelling", "[hotkey]\r\n  SHOWKEY =  Alt+F1\r\nLockKey=Ctrl+L\r\n", "HotKey", "ShowKey",
     "Ctrl+Q", "\r\n", "[hotkey]\r\n  SHOWKEY =  Ctrl+Q\r\nLockKey=Ctrl+L\r\n"},
    {"ReplacesEmptyValue", "[Option]\r\nTitleHeight=\r\nBorderWidth=3\r\n", "Option", "TitleHeight", "20", "\r\n",
     "[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n"},
    {"ReplacesValueOnLastLine", "[Option]\r\nTitleHeight=7", "Option", "TitleHeight", "20", "\r\n",
     "[Option]\r\nTitleHeight=20"},
    {"ReplacesFirstOfRepeatedKey", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "9", "\r\n", "[S]\r\nk=9\r\nK=2\r\n"},
    {"ReplacesInFirstOfRepeatedSection", "[S]\r\nk=1\r\n[s]\r\nk=2\r\n", "S", "k", "9", "\r\n",
     "[S]\r\nk=9\r\n[s]\r\nk=2\r\n"},
    {"ValueWithItsOwnBlanksTakesTheirPlace", "[S]\r\nk =  1\r\n", "S", "k", " 2 ", "\r\n", "[S]\r\nk = 2 \r\n"},
    {"ReplacesEmptyByEmpty", "[S]\r\nk=1\r\n", "S", "k", "", "\r\n", "[S]\r\nk=\r\n"},
    {"AddsKeyAfterLastNonBlankLine", "[HotKey]\r\nShowKey=Ctrl+Q\r\n\r\n  \r\n[Option]\r\n", "HotKey", "LockKey",
     "Ctrl+L", "\r\n", "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n\r\n  \r\n[Option]\r\n"},
    {"AddsKeyAfterTrailingComment", "[HotKey]\r\nShowKey=Ctrl+Q\r\n; end\r\n\r\n", "HotKey", "LockKey", "Ctrl+L",
     "\r\n", "[HotKey]\r\nShowKey=Ctrl+Q\r\n; end\r\nLockKey=Ctrl+L\r\n\r\n"},
    {"AddsKeyToEmptySection", "[HotKey]\r\n[Option]\r\n", "HotKey", "LockKey", "Ctrl+L", "\r\n",
     "[HotKey]\r\nLockKey=Ctrl+L\r\n[Option]\r\n"},
    {"AddsKeyToFirstOfRepeatedSection", "[S]\r\na=1\r\n[S]\r\nb=2\r\n", "S", "b", "3", "\r\n",
     "[S]\r\na=1\r\nb=3\r\n[S]\r\nb=2\r\n"},
    {"AddsKeyAfterLastLineWithoutLineEnd", "[HotKey]\r\nShowKey=Ctrl+Q", "HotKey", "LockKey", "Ctrl+L", "\r\n",
     "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n"},
    {"AddsKeyAfterSectionOnLastLine", "[HotKey]", "HotKey", "LockKey", "Ctrl+L", "\n", "[HotKey]\nLockKey=Ctrl+L\n"},
    {"CommentedKeyIsNotReplaced", "[HotKey]\r\n;ShowKey=Alt+F1\r\n", "HotKey", "ShowKey", "Ctrl+Q", "\r\n",
     "[HotKey]\r\n;ShowKey=Alt+F1\r\nShowKey=Ctrl+Q\r\n"},
    {"KeyBeforeAnySectionIsNotReplaced", "ShowKey=Alt+F1\r\n[Option]\r\n", "HotKey", "ShowKey", "Ctrl+Q", "\r\n",
     "ShowKey=Alt+F1\r\n[Option]\r\n[HotKey]\r\nShowKey=Ctrl+Q\r\n"},
    {"AddsSectionAtEnd", "[HotKey]\r\nShowKey=Ctrl+Q\r\n", "Option", "TitleHeight", "20", "\r\n",
     "[HotKey]\r\nShowKey=Ctrl+Q\r\n[Option]\r\nTitleHeight=20\r\n"},
    {"AddsSectionAfterLastLineWithoutLineEnd", "[HotKey]\r\nShowKey=Ctrl+Q", "Option", "TitleHeight", "20", "\r\n",
     "[HotKey]\r\nShowKey=Ctrl+Q\r\n[Option]\r\nTitleHeight=20\r\n"},
    {"EmptyFileGetsCrLf", "", "HotKey", "ShowKey", "Ctrl+Q", "\r\n", "[HotKey]\r\nShowKey=Ctrl+Q\r\n"},
    {"EmptyFileGetsGivenNewline", "", "HotKey", "ShowKey", "Ctrl+Q", "\n", "[HotKey]\nShowKey=Ctrl+Q\n"},
    {"LfFileKeepsLf", "[HotKey]\nShowKey=Ctrl+Q\n", "Option", "TitleHeight", "20", "\r\n",
     "[HotKey]\nShowKey=Ctrl+Q\n[Option]\nTitleHeight=20\n"},
    {"CrLfFileKeepsCrLf", "[HotKey]\r\nShowKey=Ctrl+Q\r\n", "HotKey", "LockKey", "Ctrl+L", "\n",
     "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n"},
    {"MixedEndsLeftAsTheyAre", "[HotKey]\nShowKey=a\r\nLockKey=b\n[Option]\r\n", "HotKey", "ShowKey", "Ctrl+Q", "\r\n",
     "[HotKey]\nShowKey=Ctrl+Q\r\nLockKey=b\n[Option]\r\n"},
    {"MixedEndsAddedLineCopiesFirstEnd", "[HotKey]\nShowKey=a\r\n", "HotKey", "LockKey", "Ctrl+L", "\r\n",
     "[HotKey]\nShowKey=a\r\nLockKey=Ctrl+L\n"},
    {"ByteOrderMarkKeptOnReplace", "\xEF\xBB\xBF[HotKey]\r\nShowKey=a\r\n", "HotKey", "ShowKey", "Ctrl+Q", "\r\n",
     "\xEF\xBB\xBF[HotKey]\r\nShowKey=Ctrl+Q\r\n"},
    {"ByteOrderMarkKeptOnAddedKey", "\xEF\xBB\xBF[HotKey]", "HotKey", "LockKey", "Ctrl+L", "\r\n",
     "\xEF\xBB\xBF[HotKey]\r\nLockKey=Ctrl+L\r\n"},
    {"NulBytesElsewhereKept", "[S]\r\n\0x\0\r\nk=1\r\nj=\0\r\n"s, "S", "k", "2", "\r\n",
     "[S]\r\n\0x\0\r\nk=2\r\nj=\0\r\n"s},
    {"ValueCutAtCrLf", "[S]\r\nk=1\r\n", "S", "k", "2\r\n[Evil]\r\nx=1", "\r\n", "[S]\r\nk=2\r\n"},
    {"ValueCutAtLf", "[S]\r\n", "S", "k", "2\nx=1", "\r\n", "[S]\r\nk=2\r\n"},
    {"ValueCutAtCr", "", "S", "k", "2\rx=1", "\r\n", "[S]\r\nk=2\r\n"},
    {"ValueCutAtNul", "[S]\r\nk=1\r\n", "S", "k", "2\0x=1"s, "\r\n", "[S]\r\nk=2\r\n"},
    {"ValueThatIsOnlyALineEnd", "[S]\r\nk=1\r\n", "S", "k", "\r\n", "\r\n", "[S]\r\nk=\r\n"},
    {"LongValueWrittenWhole", "", "S", "k", kLong, "\r\n", "[S]\r\nk=" + kLong + "\r\n"},
};

void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << c.Name;
}

class IniReplaceRules : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(IniReplaceRules, ChangesOnlyTheValue) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(IniReplace(c.Content, c.Section, c.Key, c.Value, c.Newline), c.Expected);
}

TEST_P(IniReplaceRules, FileWriteReadsBack) {
    const ReplaceCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir.Path() / "Quorvelle.ini";
    if (!c.Content.empty()) PutFile(file, c.Content);
    IniFile ini(file, c.Newline);
    ini.WriteString(c.Section, c.Key, c.Value);
    EXPECT_EQ(FileBytes(file), c.Expected);
    // What was written reads back, cut at the first line end or NUL, without
    // its outer blanks, cut at 2047 bytes; nothing the value held became a
    // line of its own.
    std::string single = c.Value.substr(0, c.Value.find_first_of("\r\n\0"s));
    single.erase(0, single.find_first_not_of(" \t"));
    single.erase(single.find_last_not_of(" \t") + 1);
    single = single.substr(0, kIniMaxValue);
    EXPECT_EQ(ini.ReadString(c.Section, c.Key, "<default>"), single);
    EXPECT_EQ(ini.ReadString("Evil", "x", "<default>"), "<default>");
    // Writing the same value again changes nothing.
    ini.WriteString(c.Section, c.Key, c.Value);
    EXPECT_EQ(FileBytes(file), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniReplaceRules, ::testing::ValuesIn(kReplaceCases),
                         [](const ::testing::TestParamInfo<ReplaceCase>& info) {
                             return std::string(info.param.Name);
                         });

// ---------------------------------------------------------------------------
// The file

class IniFileTest : public ::testing::Test {
protected:
    fs::path File() const { return dir_.Path() / "Quorvelle.ini"; }
    const fs::path& Dir() const { return dir_.Path(); }

    // Names in the folder, to see that no temporary file is left behind.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.Path())) names.insert(PathToUtf8(entry.path().filename()));
        return names;
    }

    void WriteDefaults(IniFile& ini) {
        ini.WriteString("HotKey", "ShowKey", "Ctrl+Q");
        ini.WriteString("HotKey", "LockKey", "Ctrl+L");
        ini.WriteString("Option", "TitleHeight", "20");
        ini.WriteString("Option", "BorderWidth", "3");
    }

    std::string ExpectedMessage(const fs::path& path) const { return "Unable to write to " + PathToUtf8(path); }

private:
    TempDir dir_;
};

TEST_F(IniFileTest, OpeningTouchesNoFile) {
    const IniFile ini(File());
    EXPECT_EQ(ini.Path(), File());
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(IniFileTest, MissingFileReadsDefaultAndCreatesNothing) {
    const IniFile ini(File());
    EXPECT_EQ(ini.ReadString("HotKey", "ShowKey", "Ctrl+Q"), "Ctrl+Q");
    EXPECT_EQ(ini.ReadString("Option", "TitleHeight", ""), "");
    EXPECT_TRUE(Entries().empty());
}

TEST_F(IniFileTest, MissingFileCutsALongDefault) {
    const IniFile ini(File());
    EXPECT_EQ(ini.ReadString("Option", "TitleHeight", kLong), std::string(kIniMaxValue, 'v'));
}

TEST_F(IniFileTest, NewFileHoldsTheSixDefaultLinesWithCrLf) {
    IniFile ini(File());
    WriteDefaults(ini);
    EXPECT_EQ(FileBytes(File()),
              "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n");
    EXPECT_EQ(Entries(), std::set<std::string>{"Quorvelle.ini"});
}

TEST_F(IniFileTest, NewFileHoldsTheSixDefaultLinesWithLf) {
    IniFile ini(File(), "\n");
    WriteDefaults(ini);
    EXPECT_EQ(FileBytes(File()), "[HotKey]\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n[Option]\nTitleHeight=20\nBorderWidth=3\n");
}

TEST_F(IniFileTest, WritingTheSameValuesAgainChangesNothing) {
    IniFile ini(File());
    WriteDefaults(ini);
    const std::string first = FileBytes(File());
    WriteDefaults(ini);
    EXPECT_EQ(FileBytes(File()), first);
    EXPECT_EQ(Entries(), std::set<std::string>{"Quorvelle.ini"});
}

// A file edited by hand: every byte but the four values stays as it was.
TEST_F(IniFileTest, HandEditedFileKeepsEveryOtherByte) {
    const std::string before =
        "\xEF\xBB\xBF; Quorvelle settings\r\n"
        "\r\n"
        "Stray=before any section\n"
        "[Other]\n"
        "ShowKey=not this one\r\n"
        "[hotkey]\r\n"
        "  showkey = Alt+F1\r\n"
        ";LockKey=commented out\n"
        "Extra=\t keep me \t\r\n"
        "\r\n"
        "[HotKey]\r\n"
        "LockKey=second section\r\n"
        "[Misc]\n"
        "Name=x\0y\n"
        "Long="s +
        kLong +
        "\n"
        "Last=no line end";
    PutFile(File(), before);
    IniFile ini(File());
    WriteDefaults(ini);
    const std::string expected =
        "\xEF\xBB\xBF; Quorvelle settings\r\n"
        "\r\n"
        "Stray=before any section\n"
        "[Other]\n"
        "ShowKey=not this one\r\n"
        "[hotkey]\r\n"
        "  showkey = Ctrl+Q\r\n"
        ";LockKey=commented out\n"
        "Extra=\t keep me \t\r\n"
        "LockKey=Ctrl+L\r\n"
        "\r\n"
        "[HotKey]\r\n"
        "LockKey=second section\r\n"
        "[Misc]\n"
        "Name=x\0y\n"
        "Long="s +
        kLong +
        "\n"
        "Last=no line end\r\n"
        "[Option]\r\n"
        "TitleHeight=20\r\n"
        "BorderWidth=3\r\n";
    EXPECT_EQ(FileBytes(File()), expected);
    EXPECT_EQ(ini.ReadString("Misc", "Last", ""), "no line end");
    EXPECT_EQ(ini.ReadString("HotKey", "LockKey", ""), "Ctrl+L");
    EXPECT_EQ(Entries(), std::set<std::string>{"Quorvelle.ini"});
}

TEST_F(IniFileTest, WriteKeepsTheFileMode) {
    PutFile(File(), "[HotKey]\r\nShowKey=Alt+F1\r\n");
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::perms mode = fs::status(File()).permissions();
    IniFile ini(File());
    ini.WriteString("HotKey", "ShowKey", "Ctrl+Q");
    EXPECT_EQ(FileBytes(File()), "[HotKey]\r\nShowKey=Ctrl+Q\r\n");
    EXPECT_EQ(fs::status(File()).permissions(), mode);
}

TEST_F(IniFileTest, MissingFolderReadsDefaultAndWriteFails) {
    const fs::path file = Dir() / "missing" / "Quorvelle.ini";
    IniFile ini(file);
    EXPECT_EQ(ini.ReadString("HotKey", "ShowKey", "Ctrl+Q"), "Ctrl+Q");
    EXPECT_EQ(WriteError(ini, "HotKey", "ShowKey", "Ctrl+Q"), ExpectedMessage(file));
    EXPECT_FALSE(fs::exists(Dir() / "missing"));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(IniFileTest, ReadOnlyFileReadsAndWriteFailsLeavingItAsItWas) {
    const std::string before = "[HotKey]\r\nShowKey=Alt+F1\r\n; note\n";
    PutFile(File(), before);
    MakeReadOnly(File());
    const fs::perms mode = fs::status(File()).permissions();
    IniFile ini(File());
    EXPECT_EQ(ini.ReadString("hotkey", "showkey", ""), "Alt+F1");
    // Root writes through any mode; the write must still be refused.
    EXPECT_EQ(WriteError(ini, "HotKey", "ShowKey", "Ctrl+Q"), ExpectedMessage(File()));
    EXPECT_EQ(WriteError(ini, "Option", "TitleHeight", "20"), ExpectedMessage(File()));
    EXPECT_EQ(FileBytes(File()), before);
    EXPECT_EQ(fs::status(File()).permissions(), mode);
    EXPECT_EQ(Entries(), std::set<std::string>{"Quorvelle.ini"});
}

TEST_F(IniFileTest, ReadOnlyFolderReadsAndWriteFailsLeavingTheFileAsItWas) {
    if (OnWindows()) GTEST_SKIP() << "Windows has no read-only mark for folders that refuses writes";
    const std::string before = "[HotKey]\r\nShowKey=Alt+F1\r\n";
    PutFile(File(), before);
    const fs::perms mode = fs::status(File()).permissions();
    MakeReadOnly(Dir());
    IniFile ini(File());
    EXPECT_EQ(ini.ReadString("HotKey", "ShowKey", ""), "Alt+F1");
    EXPECT_EQ(WriteError(ini, "HotKey", "ShowKey", "Ctrl+Q"), ExpectedMessage(File()));
    EXPECT_EQ(FileBytes(File()), before);
    EXPECT_EQ(fs::status(File()).permissions(), mode);
    EXPECT_EQ(Entries(), std::set<std::string>{"Quorvelle.ini"});
}

TEST_F(IniFileTest, ReadOnlyFolderWithoutFileCreatesNone) {
    if (OnWindows()) GTEST_SKIP() << "Windows has no read-only mark for folders that refuses writes";
    MakeReadOnly(Dir());
    IniFile ini(File());
    EXPECT_EQ(WriteError(ini, "HotKey", "ShowKey", "Ctrl+Q"), ExpectedMessage(File()));
    EXPECT_TRUE(Entries().empty());
}

// Owner bits without write, but group and others may write: the owner may
// not, so the write is refused (only a privileged user is let through).
TEST_F(IniFileTest, FileItsOwnerMayNotWriteFails) {
    const std::string before = "[HotKey]\r\nShowKey=Alt+F1\r\n";
    PutFile(File(), before);
    fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read | fs::perms::group_write |
                                fs::perms::others_read | fs::perms::others_write);
    if (std::ofstream(File(), std::ios::binary | std::ios::app).is_open()) {
        GTEST_SKIP() << "a privileged user may write the file whatever its owner bits say";
    }
    IniFile ini(File());
    EXPECT_EQ(WriteError(ini, "HotKey", "ShowKey", "Ctrl+Q"), ExpectedMessage(File()));
    EXPECT_EQ(FileBytes(File()), before);
    EXPECT_EQ(Entries(), std::set<std::string>{"Quorvelle.ini"});
}

// A settings file kept elsewhere through a link: the link stays, and the
// file it points to is the one written.
TEST_F(IniFileTest, LinkStaysALinkAndItsFileIsWritten) {
    const fs::path real = Dir() / "real";
    fs::create_directory(real);
    PutFile(real / "settings.ini", "[HotKey]\r\nShowKey=Alt+F1\r\n");
    std::error_code ec;
    fs::create_symlink(fs::path("real") / "settings.ini", File(), ec);
    if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
    IniFile ini(File());
    EXPECT_EQ(ini.ReadString("HotKey", "ShowKey", ""), "Alt+F1");
    ini.WriteString("HotKey", "ShowKey", "Ctrl+Q");
    EXPECT_TRUE(fs::is_symlink(File()));
    EXPECT_EQ(FileBytes(real / "settings.ini"), "[HotKey]\r\nShowKey=Ctrl+Q\r\n");
    EXPECT_EQ(Entries(), (std::set<std::string>{"Quorvelle.ini", "real"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(real), fs::directory_iterator()), 1);
}

// A file that is there but cannot be read must not be replaced by one that
// holds only the value written.
TEST_F(IniFileTest, UnreadableFileIsNotReplaced) {
    const std::string before = "[HotKey]\r\nShowKey=Alt+F1\r\n";
    PutFile(File(), before);
    fs::permissions(File(), fs::perms::owner_write);
    if (std::ifstream(File(), std::ios::binary).is_open()) {
        fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
        GTEST_SKIP() << "a privileged user reads the file whatever its mode";
    }
    IniFile ini(File());
    EXPECT_EQ(ini.ReadString("HotKey", "ShowKey", "Ctrl+Q"), "Ctrl+Q");
    EXPECT_EQ(WriteError(ini, "HotKey", "ShowKey", "Ctrl+Q"), ExpectedMessage(File()));
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(FileBytes(File()), before);
    EXPECT_EQ(Entries(), std::set<std::string>{"Quorvelle.ini"});
}

TEST_F(IniFileTest, PathThatIsAFolderReadsDefaultAndWriteFails) {
    fs::create_directory(File());
    PutFile(File() / "inside.txt", "[HotKey]\r\nShowKey=Alt+F1\r\n");
    IniFile ini(File());
    EXPECT_EQ(ini.ReadString("HotKey", "ShowKey", "Ctrl+Q"), "Ctrl+Q");
    EXPECT_EQ(WriteError(ini, "HotKey", "ShowKey", "Ctrl+Q"), ExpectedMessage(File()));
    EXPECT_TRUE(fs::is_directory(File()));
    EXPECT_EQ(FileBytes(File() / "inside.txt"), "[HotKey]\r\nShowKey=Alt+F1\r\n");
    EXPECT_EQ(Entries(), std::set<std::string>{"Quorvelle.ini"});
}

TEST_F(IniFileTest, MessageNamesThePathAsUtf8) {
    // A missing folder with a Chinese name ("settings").
    const fs::path file = Dir() / fs::path(u8"\u8BBE\u7F6E") / "Quorvelle.ini";
    const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
    IniFile ini(file);
    EXPECT_EQ(WriteError(ini, "HotKey", "ShowKey", "Ctrl+Q"),
              "Unable to write to " + PathToUtf8(Dir()) + sep + "\xE8\xAE\xBE\xE7\xBD\xAE" + sep + "Quorvelle.ini");
}

// 10 MB of random bytes (fixed seed): reading gives the defaults, a write
// keeps every byte and only appends the new section.
TEST_F(IniFileTest, RandomBytesReadDefaultsAndWriteAppends) {
    // A known first line end, so that the added lines' end is known too, and
    // a last byte that is no line end.
    std::string before = "; random\r\n" + RandomBytes(10 * kMegabyte, 20261220u) + "x";
    PutFile(File(), before);
    IniFile ini(File());
    EXPECT_EQ(ini.ReadString("HotKey", "ShowKey", "Ctrl+Q"), "Ctrl+Q");
    EXPECT_EQ(ini.ReadString("Option", "TitleHeight", "20"), "20");
    ini.WriteString("HotKey", "ShowKey", "Ctrl+Q");
    EXPECT_TRUE(FileBytes(File()) == before + "\r\n[HotKey]\r\nShowKey=Ctrl+Q\r\n") << "bytes lost or changed";
    EXPECT_EQ(ini.ReadString("HotKey", "ShowKey", ""), "Ctrl+Q");
    EXPECT_EQ(Entries(), std::set<std::string>{"Quorvelle.ini"});
}

// The same with the settings in the middle of the noise: they are found, and
// a write changes only their value.
TEST_F(IniFileTest, RandomBytesAroundTheSectionKeepEveryOtherByte) {
    const std::string noise = RandomBytes(5 * kMegabyte, 7u);
    const std::string head = noise + "\n[HotKey]\r\nShowKey=";
    const std::string tail = "\r\n" + RandomBytes(5 * kMegabyte, 8u);
    PutFile(File(), head + "Alt+F1" + tail);
    IniFile ini(File());
    EXPECT_EQ(ini.ReadString("HotKey", "ShowKey", ""), "Alt+F1");
    ini.WriteString("HotKey", "ShowKey", "Ctrl+Q");
    EXPECT_TRUE(FileBytes(File()) == head + "Ctrl+Q" + tail) << "bytes lost or changed";
}

// 10 MB of nothing but line ends, and a section of 3.5 million short lines:
// every line is looked at, every byte kept, and the cost stays that of the
// file's size (not a record per line held in memory).
TEST_F(IniFileTest, TenMegabytesOfLineEnds) {
    const std::string before(10 * kMegabyte, '\n');
    PutFile(File(), before);
    IniFile ini(File());
    EXPECT_EQ(ini.ReadString("HotKey", "ShowKey", "Ctrl+Q"), "Ctrl+Q");
    ini.WriteString("HotKey", "ShowKey", "Ctrl+Q");
    EXPECT_TRUE(FileBytes(File()) == before + "[HotKey]\nShowKey=Ctrl+Q\n") << "bytes lost or changed";
}

TEST_F(IniFileTest, SectionOfMillionsOfShortLines) {
    std::string before = "[Option]\r\n";
    for (int i = 0; i < 3'500'000; ++i) before += "x=\r\n";
    PutFile(File(), before);
    IniFile ini(File());
    EXPECT_EQ(ini.ReadString("Option", "x", "<default>"), "");
    ini.WriteString("Option", "TitleHeight", "20");
    EXPECT_TRUE(FileBytes(File()) == before + "TitleHeight=20\r\n") << "bytes lost or changed";
    EXPECT_EQ(ini.ReadString("Option", "TitleHeight", ""), "20");
}

TEST_F(IniFileTest, RandomBytesReadOnlyWriteFailsLeavingThemAsTheyWere) {
    const std::string before = RandomBytes(10 * kMegabyte, 99u);
    PutFile(File(), before);
    MakeReadOnly(File());
    IniFile ini(File());
    EXPECT_EQ(WriteError(ini, "HotKey", "ShowKey", "Ctrl+Q"), ExpectedMessage(File()));
    EXPECT_TRUE(FileBytes(File()) == before) << "bytes lost or changed";
    EXPECT_EQ(Entries(), std::set<std::string>{"Quorvelle.ini"});
}

}  // namespace
}  // namespace quorvelle
