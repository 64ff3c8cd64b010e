// The INI document and file: the reading rules and the write rules on the
// file's bytes, in both encodings, the document's interface for keys and
// sections, and the file itself against missing, read-only, linked, odd and
// damaged files. Hand-edited files must read as the Windows private-profile
// functions read them, and a write must never lose a byte the file held.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <future>
#include <thread>
#endif

#include "core/Error.h"
#include "settings/FileReplace.h"
#include "settings/IniDocument.h"
#include "settings/IniFile.h"
#include "tests/support/TestFiles.h"

namespace quorvelle {
namespace {

using test::Age;
using test::FileBytes;
using test::MakeReadOnly;
using test::OnWindows;
using test::PutFile;
using test::TempDir;
using test::Utf16;

namespace fs = std::filesystem;
using namespace std::string_literals;

// The first operand is a size_t, so products such as 10 * kMegabyte are computed in size_t and not
// in int.
constexpr std::size_t kMegabyte = std::size_t{1024} * 1024;

// The same bytes from a fixed seed on every system: mt19937's output is fixed
// by the standard, unlike that of the distributions.
std::string RandomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::string bytes(size, '\0');
    // Each draw gives four bytes, taken low byte first by shifting, so the result does not depend
    // on the machine's byte order. If size is no multiple of 4, the inner test on i + b drops the
    // rest of the last word: a size of 5 takes four bytes of the first draw and one of the second.
    for (std::size_t i = 0; i < size; i += 4) {
        const std::uint32_t word = gen();
        for (std::size_t b = 0; b < 4 && i + b < size; ++b) bytes[i + b] = static_cast<char>((word >> (8 * b)) & 0xFF);
    }
    return bytes;
}

// The names in a folder but a lock file a save took, which stays by design.
std::set<std::string> NamesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = PathToUtf8(entry.path().filename());
        if (name.front() != '.' || !name.ends_with(kLockSuffix)) names.insert(name);
    }
    return names;
}

// How a case's text becomes the file: as the bytes written in the table, or converted from UTF-8
// to UTF-16 with a byte-order mark in front.
enum class Enc { Bytes, Utf16 };

// A case's text as the file's bytes.
std::string AsFile(Enc enc, const std::string& text) {
    // Utf16 puts the two mark bytes first, so an empty UTF-16 case is a file of two bytes, not an
    // empty one. Tests that join several UTF-16 pieces cut the mark off the later ones with
    // substr(2).
    return enc == Enc::Utf16 ? Utf16(text) : text;
}

// ---------------------------------------------------------------------------
// Reading rules

struct ReadCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores; googletest rejects other names.
    const char* Name;
    Enc Encoding;
    std::string Content;  // UTF-8 text for UTF-16 cases, made into the file's bytes
    // Section and Key are what the caller asks for. Their case may differ from the spelling in
    // Content, since names are compared without regard to case.
    std::string Section;
    std::string Key;
    // An empty string here is not the same as nullopt: "TitleHeight=" is a key that is present
    // with an empty value, and then the default must not be used.
    std::optional<std::string> Expected;  // nullopt: the default is read
};

// Longer than the 2047 bytes a read returns, so it shows where a value is cut. Both strings must
// stay above the tables that use them: namespace-scope objects of one source file are initialized
// in order of definition, and a table placed earlier would copy strings not yet constructed.
const std::string kLong(3000, 'v');
const std::string k2047(2047, 'v');

const ReadCase kReadCases[] = {
    {"Plain", Enc::Bytes, "[HotKey]\r\nShowKey=Ctrl+Q\r\n", "HotKey", "ShowKey", "Ctrl+Q"},
    {"SectionAndKeyIgnoreCase", Enc::Bytes, "[hOTkEY]\r\nshowKEY=Ctrl+Q\r\n", "HotKey", "ShowKey", "Ctrl+Q"},
    {"NoSuchSection", Enc::Bytes, "[Option]\r\nShowKey=Ctrl+Q\r\n", "HotKey", "ShowKey", std::nullopt},
    {"NoSuchKey", Enc::Bytes, "[HotKey]\r\nLockKey=Ctrl+L\r\n", "HotKey", "ShowKey", std::nullopt},
    {"KeyOfAnotherSection", Enc::Bytes, "[HotKey]\r\n[Option]\r\nShowKey=Ctrl+Q\r\n", "HotKey", "ShowKey",
     std::nullopt},
    {"EmptyFile", Enc::Bytes, "", "HotKey", "ShowKey", std::nullopt},
    {"PresentEmptyValue", Enc::Bytes, "[Option]\r\nTitleHeight=\r\nBorderWidth=3\r\n", "Option", "TitleHeight", ""},
    {"BlankOnlyValue", Enc::Bytes, "[Option]\r\nTitleHeight= \t \r\n", "Option", "TitleHeight", ""},
    {"EmptyValueOnLastLine", Enc::Bytes, "[Option]\r\nTitleHeight=", "Option", "TitleHeight", ""},
    {"KeyWithoutEqualsIsNoKey", Enc::Bytes, "[Option]\r\nTitleHeight\r\n", "Option", "TitleHeight", std::nullopt},
    {"BlanksAroundKeyAndValue", Enc::Bytes, "[Option]\r\n \t TitleHeight \t=\t  20 \t\r\n", "Option", "TitleHeight",
     "20"},
    {"BlanksAroundSectionLine", Enc::Bytes, "  \t[Option]\t  \r\nTitleHeight=20\r\n", "Option", "TitleHeight", "20"},
    {"InnerBlanksKept", Enc::Bytes, "[Option]\r\nTitleHeight=2  0\r\n", "Option", "TitleHeight", "2  0"},
    {"EqualsInValue", Enc::Bytes, "[Option]\r\nTitleHeight==20=\r\n", "Option", "TitleHeight", "=20="},
    // Quotes: one matching pair goes, double or single, after the blanks.
    {"DoubleQuotesDropped", Enc::Bytes, "[HotKey]\r\nShowKey=\"Ctrl+W\"\r\n", "HotKey", "ShowKey", "Ctrl+W"},
    {"SingleQuotesDropped", Enc::Bytes, "[Option]\r\nTitleHeight='25'\r\n", "Option", "TitleHeight", "25"},
    {"QuotesInsideBlanksDropped", Enc::Bytes, "[Option]\r\nTitleHeight = \"25\" \t\r\n", "Option", "TitleHeight", "25"},
    {"BlanksInsideQuotesKept", Enc::Bytes, "[Option]\r\nTitleHeight=\" 25 \"\r\n", "Option", "TitleHeight", " 25 "},
    {"OnlyOnePairDropped", Enc::Bytes, "[Option]\r\nTitleHeight=\"\"25\"\"\r\n", "Option", "TitleHeight", "\"25\""},
    {"InnerQuotesKept", Enc::Bytes, "[Option]\r\nTitleHeight=\"2\"5\"\r\n", "Option", "TitleHeight", "2\"5"},
    {"UnmatchedQuotesKept", Enc::Bytes, "[Option]\r\nTitleHeight=\"25'\r\n", "Option", "TitleHeight", "\"25'"},
    {"OpeningQuoteOnlyKept", Enc::Bytes, "[Option]\r\nTitleHeight=\"25\r\n", "Option", "TitleHeight", "\"25"},
    {"LoneQuoteKept", Enc::Bytes, "[Option]\r\nTitleHeight=\"\r\n", "Option", "TitleHeight", "\""},
    {"EmptyQuotesAreEmpty", Enc::Bytes, "[Option]\r\nTitleHeight=\"\"\r\n", "Option", "TitleHeight", ""},
    {"QuotesBeforeNulDropped", Enc::Bytes, "[Option]\r\nTitleHeight=\"25\"\0tail\r\n"s, "Option", "TitleHeight", "25"},
    {"QuotedLongValueCutAfterQuotes", Enc::Bytes, "[S]\r\nk=\"" + kLong + "\"\r\n", "S", "k", k2047},
    // Repeats: the first wins.
    {"FirstRepeatedKeyWins", Enc::Bytes, "[Option]\r\ntitleheight=1\r\nTitleHeight=2\r\n", "Option", "TitleHeight",
     "1"},
    {"FirstRepeatedSectionWins", Enc::Bytes, "[Option]\r\nTitleHeight=1\r\n[OPTION]\r\nTitleHeight=2\r\n", "Option",
     "TitleHeight", "1"},
    {"KeyOnlyInRepeatedSection", Enc::Bytes, "[Option]\r\nBorderWidth=3\r\n[Option]\r\nTitleHeight=2\r\n", "Option",
     "TitleHeight", std::nullopt},
    {"KeysBeforeAnySectionIgnored", Enc::Bytes, "TitleHeight=0\r\n[Option]\r\n", "Option", "TitleHeight", std::nullopt},
    {"KeyBeforeSectionDoesNotShadow", Enc::Bytes, "TitleHeight=0\r\n[Option]\r\nTitleHeight=20\r\n", "Option",
     "TitleHeight", "20"},
    // Comments and odd lines.
    {"CommentIsNoKey", Enc::Bytes, "[Option]\r\n;TitleHeight=1\r\n", "Option", "TitleHeight", std::nullopt},
    {"IndentedCommentIsNoKey", Enc::Bytes, "[Option]\r\n  ; TitleHeight=1\r\nTitleHeight=2\r\n", "Option",
     "TitleHeight", "2"},
    {"CommentIsNoSection", Enc::Bytes, "; [Option]\r\nTitleHeight=1\r\n", "Option", "TitleHeight", std::nullopt},
    {"SemicolonInValueKept", Enc::Bytes, "[Option]\r\nTitleHeight=20 ; pixels\r\n", "Option", "TitleHeight",
     "20 ; pixels"},
    {"UnclosedBracketIsNoSection", Enc::Bytes, "[Option]\r\n[Other\r\nTitleHeight=20\r\n", "Option", "TitleHeight",
     "20"},
    {"TextAfterSectionBracket", Enc::Bytes, "[Option] ; the insets\r\nTitleHeight=20\r\n", "Option", "TitleHeight",
     "20"},
    {"BracketInValueIsNoSection", Enc::Bytes, "[Option]\r\nx=[HotKey]\r\nTitleHeight=20\r\n", "Option", "TitleHeight",
     "20"},
    // Lengths.
    {"ValueOf2047Kept", Enc::Bytes, "[S]\r\nk=" + k2047 + "\r\n", "S", "k", k2047},
    {"ValueOf2048Cut", Enc::Bytes, "[S]\r\nk=" + std::string(2048, 'v') + "\r\n", "S", "k", k2047},
    {"LongValueCut", Enc::Bytes, "[S]\r\nk=" + kLong + "\r\n", "S", "k", k2047},
    {"CutAfterBlanksRemoved", Enc::Bytes, "[S]\r\nk=   " + k2047 + "   \r\n", "S", "k", k2047},
    {"LongLineBeforeKey", Enc::Bytes, "[S]\r\nx=" + kLong + "\r\n" + kLong + "\r\nk=1\r\n", "S", "k", "1"},
    {"LongKeyName", Enc::Bytes, "[S]\r\n" + kLong + "=1\r\nk=2\r\n", "S", kLong, "1"},
    // NUL.
    {"NulCutsValue", Enc::Bytes, "[S]\r\nk=ab\0cd\r\n"s, "S", "k", "ab"},
    {"NulLinesElsewhere", Enc::Bytes, "[S]\r\n\0\0\0\r\nj=\0\r\nk=1\0\r\n"s, "S", "k", "1"},
    {"NulInKeyNameIsAnotherKey", Enc::Bytes, "[S]\r\nk\0=1\r\nk=2\r\n"s, "S", "k", "2"},
    {"NulInSectionNameIsAnotherSection", Enc::Bytes, "[S\0]\r\nk=1\r\n[S]\r\nk=2\r\n"s, "S", "k", "2"},
    // Line ends: CR, LF and CR LF alike.
    {"LfOnly", Enc::Bytes, "[S]\na=1\nb=2\n", "S", "b", "2"},
    {"CrOnly", Enc::Bytes, "[HotKey]\rShowKey=Ctrl+W\rLockKey=Ctrl+K\r", "HotKey", "LockKey", "Ctrl+K"},
    {"CrOnlySectionsApart", Enc::Bytes, "[HotKey]\rShowKey=Ctrl+W\r[Option]\rShowKey=x\r", "Option", "ShowKey", "x"},
    {"MixedLineEnds", Enc::Bytes, "[S]\na=1\r\nb=2\rc=3\r\n", "S", "b", "2"},
    {"MixedLineEndsLast", Enc::Bytes, "[S]\na=1\r\nb=2\rc=3\r\n", "S", "c", "3"},
    {"CrInValueEndsTheLine", Enc::Bytes, "[Option]\r\nTitleHeight=20\rjunk\r\n", "Option", "TitleHeight", "20"},
    {"StrayCrBeforeLineEnd", Enc::Bytes, "[HotKey]\r\nShowKey=Ctrl+Q\r\r\n", "HotKey", "ShowKey", "Ctrl+Q"},
    {"LfCrIsTwoLineEnds", Enc::Bytes, "[S]\n\rk=1\n\r", "S", "k", "1"},
    {"LastLineWithoutLineEnd", Enc::Bytes, "[S]\r\nk=1", "S", "k", "1"},
    {"SectionOnLastLine", Enc::Bytes, "[S]", "S", "k", std::nullopt},
    // Encodings.
    {"Utf8ByteOrderMark", Enc::Bytes, "\xEF\xBB\xBF[HotKey]\r\nShowKey=Ctrl+Q\r\n", "HotKey", "ShowKey", "Ctrl+Q"},
    {"ByteOrderMarkAloneBeforeSection", Enc::Bytes, "\xEF\xBB\xBF\r\n[HotKey]\r\nShowKey=Ctrl+Q\r\n", "HotKey",
     "ShowKey", "Ctrl+Q"},
    {"ByteOrderMarkThenCrOnly", Enc::Bytes, "\xEF\xBB\xBF[HotKey]\rShowKey=Ctrl+Q\r", "HotKey", "ShowKey", "Ctrl+Q"},
    {"AnsiBytesKept", Enc::Bytes, "[S]\r\nk=\xC7\xE5\xB0\xAE\xFF\r\n", "S", "k", "\xC7\xE5\xB0\xAE\xFF"},
    {"Utf8BytesKept", Enc::Bytes, "[S]\r\nk=\xE4\xBA\x8C\xE5\x8D\x81\r\n", "S", "k", "\xE4\xBA\x8C\xE5\x8D\x81"},
    {"Utf16Plain", Enc::Utf16, "[HotKey]\r\nShowKey=Ctrl+W\r\n", "HotKey", "ShowKey", "Ctrl+W"},
    {"Utf16IgnoresCase", Enc::Utf16, "[hotkey]\r\nSHOWKEY = Ctrl+W \r\n", "HotKey", "ShowKey", "Ctrl+W"},
    {"Utf16ValueAsUtf8", Enc::Utf16, "[Option]\r\nTitleHeight=\xE4\xBA\x8C\xE5\x8D\x81\r\n", "Option", "TitleHeight",
     "\xE4\xBA\x8C\xE5\x8D\x81"},
    {"Utf16BeyondThePlane", Enc::Utf16, "[S]\r\nk=\xF0\x9F\x98\x80\r\n", "S", "k", "\xF0\x9F\x98\x80"},
    {"Utf16CrOnly", Enc::Utf16, "[S]\rk=1\r", "S", "k", "1"},
    {"Utf16Quotes", Enc::Utf16, "[S]\r\nk=\"25\"\r\n", "S", "k", "25"},
    {"Utf16Nul", Enc::Utf16, "[S]\r\nk=1\0x\r\n"s, "S", "k", "1"},
    // 2047 bytes of UTF-8 would end inside a character: the cut keeps it whole.
    {"Utf16CutKeepsCharactersWhole", Enc::Utf16,
     "[S]\r\nk=" +
         [] {
             std::string s;
             for (int i = 0; i < 700; ++i) s += "\xE4\xBA\x8C";
             return s;
         }() +
         "\r\n",
     "S", "k",
     [] {
         std::string s;
         for (int i = 0; i < 682; ++i) s += "\xE4\xBA\x8C";
         return s;
     }()},
};

// googletest finds this overload through the argument's namespace, so it must stay in the same
// namespace as ReadCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.Name;
}

// Takes no state of its own; the row comes from GetParam, and both tests below run once for each
// row of kReadCases.
class IniReadRules : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadRules, ReadsTheValueTheRulesGive) {
    const ReadCase& c = GetParam();
    const std::string bytes = AsFile(c.Encoding, c.Content);
    const IniDocument doc = IniDocument::Parse(bytes);
    // The encoding is decided by the bytes alone. A big-endian mark is not recognized, so the row
    // Utf16BigEndianIsNotRead expects Bytes here although its content is UTF-16 of another kind.
    EXPECT_EQ(doc.Encoding(), c.Encoding == Enc::Utf16 ? IniEncoding::Utf16Le : IniEncoding::Bytes);
    // Get tells a missing key from an empty one, while ReadString puts the default in place of a
    // missing key only. For "TitleHeight=" both give the empty string; for a line "TitleHeight"
    // without "=" Get gives nullopt and ReadString gives "<default>".
    EXPECT_EQ(doc.Get(c.Section, c.Key), c.Expected);
    EXPECT_EQ(doc.ReadString(c.Section, c.Key, "<default>"), c.Expected.value_or("<default>"));
    // Parsing must keep what it does not understand, such as comments, stray line ends and bytes
    // after a NUL, because a save writes the whole document back. The comparison is inside
    // EXPECT_TRUE so that a failure prints this message and not thousands of raw bytes.
    EXPECT_TRUE(doc.Serialize() == bytes) << "the document does not give back the bytes it was made of";
}

// The same through a file on disk.
TEST_P(IniReadRules, FileReadsValueOrDefaultAndStaysAsItWas) {
    const ReadCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir.Path() / "Quorvelle.ini";
    const std::string bytes = AsFile(c.Encoding, c.Content);
    // Written as bytes, before the load. The file is read again at the end to show that loading
    // and reading alone never write to it.
    PutFile(file, bytes);
    const IniFile ini = IniFile::Load(PathToUtf8(file));
    EXPECT_EQ(ini.Document().ReadString(c.Section, c.Key, "<default>"), c.Expected.value_or("<default>"));
    EXPECT_TRUE(FileBytes(file) == bytes) << "reading changed the file";
}

// The second argument names each test after its row, so one rule can be picked with a test filter.
// The explicit std::string is what googletest expects from a name generator.
INSTANTIATE_TEST_SUITE_P(Cases, IniReadRules, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// Write rules

struct WriteCase {
    // Part of the test's name, under the same limits as in ReadCase.
    const char* Name;
    Enc Encoding;
    // For UTF-16 rows both Content and Expected are UTF-8 text here and are converted by AsFile
    // before use.
    std::string Content;
    std::string Section;
    std::string Key;
    std::string Value;
    // The line end for added lines when the text has none of its own. As soon as the text holds a
    // line end, its first one is used instead: LfFileKeepsLf passes CR LF and still expects LF.
    std::string Newline;
    // The whole file after the write, not just the changed line, so a byte lost anywhere else
    // fails the row.
    std::string Expected;
};

// Three outcomes are covered: the value is replaced in its line, the line is left alone because it
// already reads as that value, or a line is added. A replaced value keeps the blanks in front of
// it unless it brings its own: "k =  1" set to " 2 " becomes "k = 2 ", while "SHOWKEY =  Alt+F1"
// set to "Ctrl+Q" keeps both blanks. An added key goes after the last line of its section that is
// not blank, so blank lines before the next section stay where they are.
const WriteCase kWriteCases[] = {
    {"ReplacesValueKeepingKeySpelling", Enc::Bytes, "[hotkey]\r\n  SHOWKEY =  Alt+F1\r\nLockKey=Ctrl+L\r\n", "HotKey",
     "ShowKey", "Ctrl+Q", "\r\n", "[hotkey]\r\n  SHOWKEY =  Ctrl+Q\r\nLockKey=Ctrl+L\r\n"},
    {"ReplacesEmptyValue", Enc::Bytes, "[Option]\r\nTitleHeight=\r\nBorderWidth=3\r\n", "Option", "TitleHeight", "20",
     "\r\n", "[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n"},
    {"ReplacesValueOnLastLine", Enc::Bytes, "[Option]\r\nTitleHeight=7", "Option", "TitleHeight", "20", "\r\n",
     "[Option]\r\nTitleHeight=20"},
    {"ReplacesFirstOfRepeatedKey", Enc::Bytes, "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "9", "\r\n", "[S]\r\nk=9\r\nK=2\r\n"},
    {"ReplacesInFirstOfRepeatedSection", Enc::Bytes, "[S]\r\nk=1\r\n[s]\r\nk=2\r\n", "S", "k", "9", "\r\n",
     "[S]\r\nk=9\r\n[s]\r\nk=2\r\n"},
    {"ValueWithItsOwnBlanksTakesTheirPlace", Enc::Bytes, "[S]\r\nk =  1\r\n", "S", "k", " 2 ", "\r\n",
     "[S]\r\nk = 2 \r\n"},
    {"ReplacesByEmpty", Enc::Bytes, "[S]\r\nk=1\r\n", "S", "k", "", "\r\n", "[S]\r\nk=\r\n"},
    // A value that reads as the line's leaves the line exactly as it was.
    {"SameValueKeepsBytesAfterNul", Enc::Bytes, "[HotKey]\r\nLockKey=Ctrl+L\0tail\r\n"s, "HotKey", "LockKey", "Ctrl+L",
     "\r\n", "[HotKey]\r\nLockKey=Ctrl+L\0tail\r\n"s},
    {"SameValueKeepsTheLineAfterCr", Enc::Bytes, "[Option]\r\nTitleHeight=20\rjunk\r\n", "Option", "TitleHeight", "20",
     "\r\n", "[Option]\r\nTitleHeight=20\rjunk\r\n"},
    {"SameValueKeepsQuotesAndBlanks", Enc::Bytes, "[Option]\r\ntitleheight = \"25\" \t\r\n", "Option", "TitleHeight",
     "25", "\r\n", "[Option]\r\ntitleheight = \"25\" \t\r\n"},
    {"SameValueWithOtherBlanksKeepsTheLine", Enc::Bytes, "[S]\r\nk=  20\r\n", "S", "k", " 20 ", "\r\n",
     "[S]\r\nk=  20\r\n"},
    {"SameLongValueKeepsItsTail", Enc::Bytes, "[S]\r\nk=" + kLong + "\r\n", "S", "k", kLong, "\r\n",
     "[S]\r\nk=" + kLong + "\r\n"},
    {"ChangedValueTakesTheRestOfTheLine", Enc::Bytes, "[S]\r\nk=1\0tail \r\n"s, "S", "k", "2", "\r\n",
     "[S]\r\nk=2\r\n"},
    // Quotes.
    {"ChangedValueKeepsDoubleQuotes", Enc::Bytes, "[Option]\r\nTitleHeight=\"25\"\r\n", "Option", "TitleHeight", "30",
     "\r\n", "[Option]\r\nTitleHeight=\"30\"\r\n"},
    {"ChangedValueKeepsSingleQuotes", Enc::Bytes, "[Option]\r\nTitleHeight = '25' \r\n", "Option", "TitleHeight", " 30",
     "\r\n", "[Option]\r\nTitleHeight = '30'\r\n"},
    {"QuotedValueGetsAPairMore", Enc::Bytes, "[S]\r\nk=1\r\n", "S", "k", "'x'", "\r\n", "[S]\r\nk=\"'x'\"\r\n"},
    {"QuotedValueOnANewLine", Enc::Bytes, "[S]\r\n", "S", "k", "\"x\"", "\r\n", "[S]\r\nk=\"\"x\"\"\r\n"},
    {"UnmatchedQuoteWrittenAsIs", Enc::Bytes, "[S]\r\nk=1\r\n", "S", "k", "\"x", "\r\n", "[S]\r\nk=\"x\r\n"},
    // Added keys and sections.
    {"AddsKeyAfterLastNonBlankLine", Enc::Bytes, "[HotKey]\r\nShowKey=Ctrl+Q\r\n\r\n  \r\n[Option]\r\n", "HotKey",
     "LockKey", "Ctrl+L", "\r\n", "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n\r\n  \r\n[Option]\r\n"},
    {"AddsKeyAfterTrailingComment", Enc::Bytes, "[HotKey]\r\nShowKey=Ctrl+Q\r\n; end\r\n\r\n", "HotKey", "LockKey",
     "Ctrl+L", "\r\n", "[HotKey]\r\nShowKey=Ctrl+Q\r\n; end\r\nLockKey=Ctrl+L\r\n\r\n"},
    {"AddsKeyToEmptySection", Enc::Bytes, "[HotKey]\r\n[Option]\r\n", "HotKey", "LockKey", "Ctrl+L", "\r\n",
     "[HotKey]\r\nLockKey=Ctrl+L\r\n[Option]\r\n"},
    {"AddsKeyToFirstOfRepeatedSection", Enc::Bytes, "[S]\r\na=1\r\n[S]\r\nb=2\r\n", "S", "b", "3", "\r\n",
     "[S]\r\na=1\r\nb=3\r\n[S]\r\nb=2\r\n"},
    {"AddsKeyAfterLastLineWithoutLineEnd", Enc::Bytes, "[HotKey]\r\nShowKey=Ctrl+Q", "HotKey", "LockKey", "Ctrl+L",
     "\r\n", "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n"},
    {"AddsKeyAfterSectionOnLastLine", Enc::Bytes, "[HotKey]", "HotKey", "LockKey", "Ctrl+L", "\n",
     "[HotKey]\nLockKey=Ctrl+L\n"},
    {"CommentedKeyIsNotReplaced", Enc::Bytes, "[HotKey]\r\n;ShowKey=Alt+F1\r\n", "HotKey", "ShowKey", "Ctrl+Q", "\r\n",
     "[HotKey]\r\n;ShowKey=Alt+F1\r\nShowKey=Ctrl+Q\r\n"},
    {"KeyBeforeAnySectionIsNotReplaced", Enc::Bytes, "ShowKey=Alt+F1\r\n[Option]\r\n", "HotKey", "ShowKey", "Ctrl+Q",
     "\r\n", "ShowKey=Alt+F1\r\n[Option]\r\n[HotKey]\r\nShowKey=Ctrl+Q\r\n"},
    {"AddsSectionAtEnd", Enc::Bytes, "[HotKey]\r\nShowKey=Ctrl+Q\r\n", "Option", "TitleHeight", "20", "\r\n",
     "[HotKey]\r\nShowKey=Ctrl+Q\r\n[Option]\r\nTitleHeight=20\r\n"},
    {"AddsSectionAfterLastLineWithoutLineEnd", Enc::Bytes, "[HotKey]\r\nShowKey=Ctrl+Q", "Option", "TitleHeight", "20",
     "\r\n", "[HotKey]\r\nShowKey=Ctrl+Q\r\n[Option]\r\nTitleHeight=20\r\n"},
    {"EmptyFileGetsCrLf", Enc::Bytes, "", "HotKey", "ShowKey", "Ctrl+Q", "\r\n", "[HotKey]\r\nShowKey=Ctrl+Q\r\n"},
    {"EmptyFileGetsGivenNewline", Enc::Bytes, "", "HotKey", "ShowKey", "Ctrl+Q", "\n", "[HotKey]\nShowKey=Ctrl+Q\n"},
    // Line ends: new lines copy the file's first one; the others stay.
    {"LfFileKeepsLf", Enc::Bytes, "[HotKey]\nShowKey=Ctrl+Q\n", "Option", "TitleHeight", "20", "\r\n",
     "[HotKey]\nShowKey=Ctrl+Q\n[Option]\nTitleHeight=20\n"},
    {"CrLfFileKeepsCrLf", Enc::Bytes, "[HotKey]\r\nShowKey=Ctrl+Q\r\n", "HotKey", "LockKey", "Ctrl+L", "\n",
     "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n"},
    {"CrFileKeepsCr", Enc::Bytes, "[HotKey]\rShowKey=a\r[Option]\r", "HotKey", "LockKey", "Ctrl+L", "\r\n",
     "[HotKey]\rShowKey=a\rLockKey=Ctrl+L\r[Option]\r"},
    {"CrFileReplacesInPlace", Enc::Bytes, "[HotKey]\rShowKey=a\rLockKey=b", "HotKey", "ShowKey", "Ctrl+Q", "\r\n",
     "[HotKey]\rShowKey=Ctrl+Q\rLockKey=b"},
    {"CrFileNewSection", Enc::Bytes, "[HotKey]\rShowKey=a", "Option", "TitleHeight", "20", "\n",
     "[HotKey]\rShowKey=a\r[Option]\rTitleHeight=20\r"},
    // A CR before the LF of an empty line would join them into one line end.
    {"CrLineAddedBeforeAnLfLine", Enc::Bytes, "[S]\ra=1\r\n\n[T]\r", "S", "k", "v", "\r\n",
     "[S]\ra=1\r\nk=v\r\n\n[T]\r"},
    {"MixedEndsLeftAsTheyAre", Enc::Bytes, "[HotKey]\nShowKey=a\r\nLockKey=b\r[Option]\r\n", "HotKey", "ShowKey",
     "Ctrl+Q", "\r\n", "[HotKey]\nShowKey=Ctrl+Q\r\nLockKey=b\r[Option]\r\n"},
    {"MixedEndsAddedLineCopiesFirstEnd", Enc::Bytes, "[HotKey]\nShowKey=a\r\n", "HotKey", "LockKey", "Ctrl+L", "\r\n",
     "[HotKey]\nShowKey=a\r\nLockKey=Ctrl+L\n"},
    // Encodings.
    {"ByteOrderMarkKeptOnReplace", Enc::Bytes, "\xEF\xBB\xBF[HotKey]\r\nShowKey=a\r\n", "HotKey", "ShowKey", "Ctrl+Q",
     "\r\n", "\xEF\xBB\xBF[HotKey]\r\nShowKey=Ctrl+Q\r\n"},
    {"ByteOrderMarkKeptOnAddedKey", Enc::Bytes, "\xEF\xBB\xBF[HotKey]", "HotKey", "LockKey", "Ctrl+L", "\r\n",
     "\xEF\xBB\xBF[HotKey]\r\nLockKey=Ctrl+L\r\n"},
    {"ByteOrderMarkAloneGetsTheSection", Enc::Bytes, "\xEF\xBB\xBF", "HotKey", "ShowKey", "Ctrl+Q", "\r\n",
     "\xEF\xBB\xBF[HotKey]\r\nShowKey=Ctrl+Q\r\n"},
    {"Utf16Replace", Enc::Utf16, "; \xE8\xAE\xBE\xE7\xBD\xAE\r\n[HotKey]\r\nShowKey=a\r\n", "HotKey", "ShowKey",
     "Ctrl+Q", "\r\n", "; \xE8\xAE\xBE\xE7\xBD\xAE\r\n[HotKey]\r\nShowKey=Ctrl+Q\r\n"},
    {"Utf16AddsKeyAndSection", Enc::Utf16, "[HotKey]\nShowKey=a\n", "Option", "TitleHeight", "\xE4\xBA\x8C\xE5\x8D\x81",
     "\r\n", "[HotKey]\nShowKey=a\n[Option]\nTitleHeight=\xE4\xBA\x8C\xE5\x8D\x81\n"},
    {"Utf16EmptyFile", Enc::Utf16, "", "HotKey", "ShowKey", "Ctrl+Q", "\r\n", "[HotKey]\r\nShowKey=Ctrl+Q\r\n"},
    {"Utf16ValueThatIsNoUtf8", Enc::Utf16, "[S]\r\n", "S", "k",
     "a\xFF"
     "b",
     "\r\n",
     "[S]\r\nk=a\xEF\xBF\xBD"
     "b\r\n"},
    // A value stays one line.
    {"NulBytesElsewhereKept", Enc::Bytes, "[S]\r\n\0x\0\r\nk=1\r\nj=\0\r\n"s, "S", "k", "2", "\r\n",
     "[S]\r\n\0x\0\r\nk=2\r\nj=\0\r\n"s},
    {"ValueCutAtCrLf", Enc::Bytes, "[S]\r\nk=1\r\n", "S", "k", "2\r\n[Evil]\r\nx=1", "\r\n", "[S]\r\nk=2\r\n"},
    {"ValueCutAtLf", Enc::Bytes, "[S]\r\n", "S", "k", "2\nx=1", "\r\n", "[S]\r\nk=2\r\n"},
    {"ValueCutAtCr", Enc::Bytes, "", "S", "k", "2\rx=1", "\r\n", "[S]\r\nk=2\r\n"},
    {"ValueCutAtNul", Enc::Bytes, "[S]\r\nk=1\r\n", "S", "k", "2\0x=1"s, "\r\n", "[S]\r\nk=2\r\n"},
    {"ValueThatIsOnlyALineEnd", Enc::Bytes, "[S]\r\nk=1\r\n", "S", "k", "\r\n", "\r\n", "[S]\r\nk=\r\n"},
    {"LongValueWrittenWhole", Enc::Bytes, "", "S", "k", kLong, "\r\n", "[S]\r\nk=" + kLong + "\r\n"},
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.Name;
}

// What a written value reads back as: one line, no outer blanks, 2047 bytes.
std::string ReadsBackAs(const std::string& value, bool utf16) {
    // The s suffix keeps the NUL in the set of characters searched for; without it the set would
    // end before the NUL. If none of them occurs, find_first_of gives npos and substr takes the
    // whole value.
    std::string single = value.substr(0, value.find_first_of("\r\n\0"s));
    // A byte 0xFF can't occur in UTF-8, so in a UTF-16 document it is stored as the replacement
    // character U+FFFD, which reads back as the three bytes EF BF BD. One replacement is enough,
    // as no row has more than one such byte.
    if (utf16 && single.find('\xFF') != std::string::npos) single.replace(single.find('\xFF'), 1, "\xEF\xBF\xBD");
    // A value of blanks alone, or an empty one, is handled without a special case:
    // find_first_not_of gives npos and everything is erased. On the empty string find_last_not_of
    // then also gives npos, npos + 1 wraps to 0, and the next erase removes nothing.
    single.erase(0, single.find_first_not_of(" \t"));
    single.erase(single.find_last_not_of(" \t") + 1);
    // Quotes are not taken off here. A value that is itself quoted gets a further pair when
    // written, and reading removes just that pair: 'x' is stored as "'x'" and comes back as 'x'.
    return single.substr(0, kIniMaxValue);
}

// Like IniReadRules, this has no state; both tests below take their row of kWriteCases from
// GetParam.
class IniWriteRules : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteRules, ChangesOnlyTheValueAndReadsBack) {
    const WriteCase& c = GetParam();
    // The row's newline goes in at parsing, since the document decides there, from the text or
    // from this argument, how added lines will end.
    IniDocument doc = IniDocument::Parse(AsFile(c.Encoding, c.Content), c.Newline);
    // A refused name would leave the text unchanged and make the checks below meaningless, so the
    // test stops here in that case.
    ASSERT_TRUE(doc.Set(c.Section, c.Key, c.Value));
    const std::string written = doc.Serialize();
    // PrintToString escapes control characters and NULs, which makes a wrong line end visible in
    // the message.
    EXPECT_TRUE(written == AsFile(c.Encoding, c.Expected)) << "got " << testing::PrintToString(written);
    // What was written reads back, from the document and from its bytes;
    // nothing the value held became a line of its own.
    const std::string back = ReadsBackAs(c.Value, c.Encoding == Enc::Utf16);
    // Asked of the changed document first and then of a fresh parse. The first would catch
    // positions inside the document that were not brought up to date by Set, the second a text
    // that is wrong as a file.
    EXPECT_EQ(doc.Get(c.Section, c.Key), back);
    const IniDocument again = IniDocument::Parse(written, c.Newline);
    EXPECT_EQ(again.Get(c.Section, c.Key), back);
    // The row ValueCutAtCrLf sets a value that contains a section line and a key line. Had they
    // been written out, this look-up would find "1".
    EXPECT_EQ(again.Get("Evil", "x"), std::nullopt);
    // Setting the same value again changes nothing.
    doc.Set(c.Section, c.Key, c.Value);
    // The second Set compares with the value as read, not with the bytes in the line. That is why
    // a value stored with an extra pair of quotes doesn't gain another pair each time it is set.
    EXPECT_TRUE(doc.Serialize() == written);
}

// The same through a file: one save, no file left beside it.
TEST_P(IniWriteRules, FileSaveWritesTheBytes) {
    const WriteCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir.Path() / "Quorvelle.ini";
    if (!c.Content.empty() || c.Encoding == Enc::Utf16) PutFile(file, AsFile(c.Encoding, c.Content));
    IniFile ini = IniFile::Load(PathToUtf8(file), c.Newline);
    ini.Document().Set(c.Section, c.Key, c.Value);
    EXPECT_FALSE(ini.Save());
    EXPECT_TRUE(FileBytes(file) == AsFile(c.Encoding, c.Expected));
    EXPECT_EQ(NamesIn(dir.Path()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniWriteRules, ::testing::ValuesIn(kWriteCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// The document's interface for other keys and whole sections

const std::string kAutoLockFile =
    "[Option]\r\n"
    "ClipTo=Window\r\n"
    "; programs and where their lock goes\r\n"
    "[AutoLock]\r\n"
    "game.exe=Client\r\n"
    "  Other.EXE = Monitor \r\n"
    "GAME.exe=Window\r\n"
    "noequals\r\n"
    "\r\n"
    "[autolock]\r\n"
    "late.exe=Client\r\n"
    "[Tail]\r\n"
    "x=1";

// The sample has a repeated key (GAME.exe), a line without "=" and a repeated section, and none of
// them may appear in the lists. Names come back as first spelled in the file, whatever case the
// caller used to ask.
TEST(IniDocumentTest, ListsSectionsAndKeysInFileOrderEachOnce) {
    const IniDocument doc = IniDocument::Parse(kAutoLockFile);
    EXPECT_EQ(doc.Sections(), (std::vector<std::string>{"Option", "AutoLock", "Tail"}));
    EXPECT_EQ(doc.Keys("autolock"), (std::vector<std::string>{"game.exe", "Other.EXE"}));
    EXPECT_EQ(doc.Keys("Option"), std::vector<std::string>{"ClipTo"});
    EXPECT_TRUE(doc.Keys("Missing").empty());
    EXPECT_EQ(doc.Get("AutoLock", "other.exe"), "Monitor");
    EXPECT_EQ(doc.Get("AutoLock", "late.exe"), std::nullopt);  // the first section of the name only
    // Each key once with the value Get reads.
    std::vector<std::pair<std::string, std::string>> entries;
    // Get must find each key that Keys lists, since the result is dereferenced without a test.
    // Entries is then compared with this slower way of building the same pairs.
    for (const std::string& key : doc.Keys("AutoLock")) entries.emplace_back(key, *doc.Get("AutoLock", key));
    EXPECT_EQ(doc.Entries("AUTOLOCK"), entries);
    EXPECT_TRUE(doc.Entries("Missing").empty());
}

TEST(IniDocumentTest, RemoveTakesEveryLineOfTheKeyAndNothingElse) {
    IniDocument doc = IniDocument::Parse(kAutoLockFile);
    // Both game.exe and GAME.exe must go. If only the first line went, the repeat would take its
    // place and Get would return "Window" for a key just removed.
    EXPECT_TRUE(doc.Remove("AUTOLOCK", "Game.Exe"));
    EXPECT_EQ(doc.Serialize(),
              "[Option]\r\nClipTo=Window\r\n; programs and where their lock goes\r\n[AutoLock]\r\n"
              "  Other.EXE = Monitor \r\nnoequals\r\n\r\n[autolock]\r\nlate.exe=Client\r\n[Tail]\r\nx=1");
    EXPECT_EQ(doc.Get("AutoLock", "game.exe"), std::nullopt);
    // The result tells whether something was removed, so a second removal and one in an unknown
    // section both give false.
    EXPECT_FALSE(doc.Remove("AutoLock", "game.exe"));
    EXPECT_FALSE(doc.Remove("Nowhere", "x"));
    // The sections after it are still found where they now are.
    EXPECT_EQ(doc.Get("Tail", "x"), "1");
    // This removes the file's last line, which has no line end, and leaves the section with
    // nothing but its header. The next Set must still find that header and add the key below it.
    EXPECT_TRUE(doc.Remove("Tail", "x"));
    EXPECT_TRUE(doc.Set("Tail", "y", "2"));
    EXPECT_EQ(doc.Keys("Tail"), std::vector<std::string>{"y"});
    // The new key goes after "noequals", the last line of the first [AutoLock] that is not blank,
    // and not into the later [autolock]. So it is listed second, behind Other.EXE.
    EXPECT_TRUE(doc.Set("AutoLock", "new.exe", "Client"));
    EXPECT_EQ(doc.Keys("AutoLock"), (std::vector<std::string>{"Other.EXE", "new.exe"}));
    EXPECT_EQ(doc.Get("Option", "ClipTo"), "Window");
}

// A whole section written by other code, then read back from the bytes.
TEST(IniDocumentTest, SectionBuiltKeyByKeyReadsBack) {
    // The CR LF given here has no effect, because the text already ends its first line with LF;
    // all lines added below end with LF.
    IniDocument doc = IniDocument::Parse("[HotKey]\nShowKey=Ctrl+Q\n", "\r\n");
    // The first round adds the section with its key, and the other two add to the section now
    // there.
    for (const char* program : {"a.exe", "b.exe", "c.exe"}) EXPECT_TRUE(doc.Set("AutoLock", program, "Client"));
    EXPECT_TRUE(doc.Set("Option", "ClipTo", "Monitor"));
    // b.exe now has lines and another section after it. Its value changes from "Client" to
    // "Window", one character fewer of none: the length stays six, and its place between a.exe and
    // c.exe must stay too.
    EXPECT_TRUE(doc.Set("AutoLock", "b.exe", "Window"));
    EXPECT_EQ(doc.Serialize(),
              "[HotKey]\nShowKey=Ctrl+Q\n[AutoLock]\na.exe=Client\nb.exe=Window\nc.exe=Client\n"
              "[Option]\nClipTo=Monitor\n");
    const IniDocument back = IniDocument::Parse(doc.Serialize());
    EXPECT_EQ(back.Keys("AutoLock"), (std::vector<std::string>{"a.exe", "b.exe", "c.exe"}));
    EXPECT_EQ(back.Get("AutoLock", "b.exe"), "Window");
}

// Names that no line could hold are refused, with the text left as it was.
TEST(IniDocumentTest, RefusesNamesNoLineCanHold) {
    const std::string before = "[S]\r\nk=1\r\n";
    IniDocument doc = IniDocument::Parse(before);
    // Each name would read back as something else. "a=b" with value v gives the line "a=b=v",
    // which is key a with value "b=v"; " k" loses its blank; ";k" makes a comment; a name with a
    // line end breaks the line in two. Refusing them keeps the promise that what Set accepts can
    // be found again by Get.
    for (const auto& [section, key] : std::vector<std::pair<std::string, std::string>>{{"S", "a=b"},
                                                                                       {"S", " k"},
                                                                                       {"S", "k\r\n[x]"},
                                                                                       {"S", ";k"},
                                                                                       {"S", "[k"},
                                                                                       {" S", "k"},
                                                                                       {"S\n", "k"},
                                                                                       {"S\r", "k"}}) {
        EXPECT_FALSE(doc.Set(section, key, "v")) << section << "/" << key;
    }
    IniDocument utf16 = IniDocument::Parse(Utf16("[S]\r\n"));
    // In a value such a byte is replaced by U+FFFD, but in a name the replacement would make a
    // different key, so the name is refused.
    EXPECT_FALSE(utf16.Set("S", "k\xFF", "v"));
    EXPECT_EQ(doc.Serialize(), before);
    EXPECT_EQ(utf16.Serialize(), Utf16("[S]\r\n"));
}

// UTF-16 BE ("Unicode big endian"), with its mark or without: read, and
// written back in the same byte order, added lines included.
TEST(IniDocumentTest, Utf16BigEndianIsReadAndKeptBigEndian) {
    const auto bigEndian = [](std::string_view utf8) {
        std::string bytes = Utf16(utf8);
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
        return bytes;  // FE FF first
    };
    const std::string text = "; \xE8\xAE\xBE\xE7\xBD\xAE\r\n[HotKey]\r\nShowKey=Alt+F1\r\n";
    for (const bool mark : {true, false}) {
        SCOPED_TRACE(mark);
        const auto file = [&](std::string_view utf8) { return bigEndian(utf8).substr(mark ? 0 : 2); };
        const std::string bytes = file(text) + "x"s;  // an odd last byte stays too
        IniDocument doc = IniDocument::Parse(bytes);
        EXPECT_EQ(doc.Encoding(), IniEncoding::Utf16Be);
        EXPECT_EQ(doc.Get("HotKey", "ShowKey"), "Alt+F1");
        EXPECT_TRUE(doc.Serialize() == bytes);
        EXPECT_TRUE(doc.Set("HotKey", "ShowKey", "Ctrl+\xC3\xA9"));
        EXPECT_TRUE(doc.Set("Option", "TitleHeight", "25"));
        EXPECT_TRUE(doc.Serialize() == file("; \xE8\xAE\xBE\xE7\xBD\xAE\r\n[HotKey]\r\nShowKey=Ctrl+\xC3\xA9\r\n"
                                            "[Option]\r\nTitleHeight=25\r\n") +
                                           "x"s);
    }
    // A section first, NUL before it: big-endian without a mark.
    EXPECT_EQ(IniDocument::Parse("\0["s).Encoding(), IniEncoding::Utf16Be);
}

// Any units come back as they were, broken ones included; a last odd byte too.
TEST(IniDocumentTest, Utf16UnitsThatAreNoTextComeBackAsTheyWere) {
    // The literal is cut into pieces where a digit follows an escape: in "\xD81" the 1 would be
    // taken as a further hex digit. The s suffix on the last piece applies to the joined literal
    // and keeps its NUL bytes.
    const std::string bytes =
        "\xFF\xFE"
        "[\0S\0]\0\r\0\n\0k\0=\0\x00\xD8"    // a high surrogate alone
        "1\0\r\0\n\0j\0=\0\x00\xDC\x00\xD8"  // a low one, then a high one: no pair
        "\x3D\xD8\x00\xDE"                   // a pair
        "\n\0x"s;                            // an odd last byte
    IniDocument doc = IniDocument::Parse(bytes);
    EXPECT_EQ(doc.Encoding(), IniEncoding::Utf16Le);
    // Nothing may pass through UTF-8 on the way back out: a lone surrogate has no UTF-8 form, and
    // the conversion would turn it into something else. The odd byte at the end is half a unit and
    // has to be kept apart from the text.
    EXPECT_TRUE(doc.Serialize() == bytes);
    // Just the presence of the key is checked, as this value holds surrogates that are no pair.
    // The test stops if the key is gone.
    ASSERT_TRUE(doc.Get("S", "j"));
    EXPECT_TRUE(doc.Set("S", "k", "2"));
    // The value of k, a lone surrogate and "1", is now the single unit "2"; the line of j and the
    // odd byte are untouched. The expected text is cut before the 2, because "\02" would be read
    // as one octal escape.
    EXPECT_TRUE(doc.Serialize() ==
                "\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0"
                "2\0\r\0\n\0j\0=\0\x00\xDC\x00\xD8\x3D\xD8\x00\xDE\n\0x"s);
}

// UTF-16 LE saved without its byte-order mark: told by a section, comment
// or key first, read as UTF-16 and kept so, no mark added.
TEST(IniDocumentTest, Utf16WithoutItsMarkIsReadAndKeptAsItIs) {
    const auto withoutMark = [](std::string_view utf8) { return Utf16(utf8).substr(2); };
    for (const char* text : {"[HotKey]\r\nShowKey=Alt+F1\r\n", "; mine\r\n[HotKey]\r\nShowKey=Alt+F1\r\n",
                             "x=1\r\n[HotKey]\r\nShowKey=Alt+F1\r\n"}) {
        SCOPED_TRACE(text);
        const std::string bytes = withoutMark(text);
        IniDocument doc = IniDocument::Parse(bytes);
        EXPECT_TRUE(doc.IsUtf16());
        EXPECT_EQ(doc.Get("HotKey", "ShowKey"), "Alt+F1");
        EXPECT_TRUE(doc.Serialize() == bytes);
        EXPECT_TRUE(doc.Set("AutoLock", "\xE6\xB8\xB8\xE6\x88\x8F.exe", "Client"));  // 游戏.exe
        EXPECT_TRUE(doc.Serialize() == bytes + withoutMark("[AutoLock]\r\n\xE6\xB8\xB8\xE6\x88\x8F.exe=Client\r\n"));
    }
    // Not so: a digit first, or a NUL that is neither of the first two bytes.
    for (const std::string& bytes : {"1\0=2"s, "[S]\0"s, "\0\0["s, std::string{'\0', '1'}}) {
        EXPECT_FALSE(IniDocument::Parse(bytes).IsUtf16()) << bytes.size();
        EXPECT_TRUE(IniDocument::Parse(bytes).Serialize() == bytes);
    }
}

// A text of ASCII alone becomes UTF-16 with its mark, the same text; any
// other 8-bit text stays as it is.
TEST(IniDocumentTest, OnlyAnAsciiTextBecomesUtf16) {
    // This and the next steps show why a conversion is wanted: the name set below has no ASCII
    // form, so the document becomes UTF-16 before it is added. The lines already there keep their
    // LF.
    IniDocument ascii = IniDocument::Parse("[HotKey]\nShowKey=Ctrl+Q\n");
    EXPECT_TRUE(ascii.HoldsOnlyAscii());
    EXPECT_TRUE(ascii.ConvertToUtf16());
    EXPECT_TRUE(ascii.Set("AutoLock", "\xEA\xB2\x8C\xEC\x9E\x84.exe", "Window"));  // 게임.exe
    EXPECT_TRUE(ascii.Serialize() ==
                Utf16("[HotKey]\nShowKey=Ctrl+Q\n[AutoLock]\n\xEA\xB2\x8C\xEC\x9E\x84.exe=Window\n"));
    // A document made without Parse is an empty 8-bit text. It counts as ASCII, and converting it
    // leaves nothing but the two mark bytes.
    IniDocument empty;
    EXPECT_TRUE(empty.ConvertToUtf16());
    EXPECT_TRUE(empty.Serialize() == "\xFF\xFE");
    // The first text has a byte above 0x7F whose code page is unknown, so it can't be converted
    // without guessing. The second is ASCII after its UTF-8 mark, but the mark alone is enough for
    // a refusal.
    for (const std::string& bytes : {"[S]\nk=j\xE4ger\n"s, "\xEF\xBB\xBF[S]\n"s}) {
        IniDocument doc = IniDocument::Parse(bytes);
        EXPECT_FALSE(doc.HoldsOnlyAscii());
        EXPECT_FALSE(doc.ConvertToUtf16());
        // A refused conversion must leave the bytes as they were, so that the caller can go on
        // with the 8-bit document.
        EXPECT_EQ(doc.Serialize(), bytes);
    }
    // Already UTF-16: HoldsOnlyAscii is false even though each character is ASCII, yet
    // ConvertToUtf16 returns true because the document is in the wanted encoding. The result of
    // one can't be worked out from the other.
    IniDocument utf16 = IniDocument::Parse(Utf16("[S]\n"));
    EXPECT_FALSE(utf16.HoldsOnlyAscii());
    EXPECT_TRUE(utf16.ConvertToUtf16());
}

// A key is found among the key lines wherever it is, past comments, lines
// without "=" and "[" lines that are no section, and after changes before it.
TEST(IniDocumentTest, KeysAreFoundWhereverTheSectionHoldsThem) {
    // Each round adds four lines of which one is a key line, so [S] has 8000 lines below its
    // header and 2000 keys. The comment lines contain "=" on purpose: a look-up that checked for
    // "=" alone would count them.
    std::string text = "[S]\r\n";
    for (int i = 0; i < 2000; ++i)
        text += "; c" + std::to_string(i) + "=x\r\nnoequals\r\n[no section\r\nk" + std::to_string(i) + "=" +
                std::to_string(i) + "\r\n";
    text += "[T]\r\n  Last  = 1\r\n";
    IniDocument doc = IniDocument::Parse(text);
    // The last key of the section, asked for in another case, so the search has to go past all the
    // lines that are no keys.
    EXPECT_EQ(doc.Get("S", "K1999"), "1999");
    EXPECT_EQ(doc.Get("S", "; c5"), std::nullopt);
    EXPECT_EQ(doc.Get("S", "[no section"), std::nullopt);
    EXPECT_EQ(doc.Keys("S").size(), 2000u);
    // The longer value moves everything behind it, and the removal after it takes out a line. The
    // look-ups that follow need positions that were corrected for both changes, in this section
    // and in [T] after it.
    EXPECT_TRUE(doc.Set("S", "k0", "changed, longer"));
    EXPECT_TRUE(doc.Remove("S", "k1"));
    EXPECT_EQ(doc.Get("S", "k1999"), "1999");
    EXPECT_EQ(doc.Get("S", "k0"), "changed, longer");
    EXPECT_EQ(doc.Get("T", "last"), "1");
    // The line "  Last  = 1" has blanks around its key, which don't belong to the name. The value
    // is then read from a fresh parse, so the written line is tested and not just the document's
    // memory of it.
    EXPECT_TRUE(doc.Set("T", "Last", "2"));
    EXPECT_EQ(IniDocument::Parse(doc.Serialize()).Get("T", "LAST"), "2");
}

TEST(IniDocumentTest, AFileOfManySectionsReadsAsOneOfAFewDoes) {
    // More sections than a file usually has, so that the table is counted
    // and sized; headers of every shape, a name repeated, none at all.
    std::string text = "  [ First ]  trailing\r\nk=first\r\n[]\r\nk=empty\r\n";
    for (int i = 0; i < 300; ++i) {
        text +=
            "[S" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n[Option]\rk=option" + std::to_string(i) + "\r";
    }
    text += "x [NotAHeader]\r\n[no close\r\n\t[Tab]\r\nk=tab";
    IniDocument doc = IniDocument::Parse(text);
    EXPECT_EQ(doc.Get("first", "k"), "first");
    EXPECT_EQ(doc.Get("", "k"), "empty");
    EXPECT_EQ(doc.Get("s0", "k"), "0");
    EXPECT_EQ(doc.Get("S299", "K"), "299");
    EXPECT_EQ(doc.Get("OPTION", "k"), "option0");  // the first of the name
    EXPECT_EQ(doc.Get("tab", "k"), "tab");
    EXPECT_EQ(doc.Get("NotAHeader", "k"), std::nullopt);
    EXPECT_EQ(doc.Get("no close", "k"), std::nullopt);
    EXPECT_EQ(doc.Sections().size(), 2u + 300u + 2u);
    // A name found missing and then added is found; the others stay where
    // they were found.
    EXPECT_EQ(doc.Get("Missing", "k"), std::nullopt);
    EXPECT_TRUE(doc.Set("Missing", "k", "added"));
    EXPECT_EQ(doc.Get("missing", "k"), "added");
    EXPECT_TRUE(doc.Set("S150", "k", "changed"));
    EXPECT_EQ(doc.Get("S150", "k"), "changed");
    EXPECT_EQ(doc.Get("S151", "k"), "151");
    EXPECT_EQ(doc.Get("Option", "k"), "option0");
    const IniDocument again = IniDocument::Parse(doc.Serialize());
    EXPECT_EQ(again.Get("MISSING", "K"), "added");
    EXPECT_EQ(again.Get("s150", "k"), "changed");
    EXPECT_EQ(again.Get("Tab", "k"), "tab");
}

// ---------------------------------------------------------------------------
// The file

class IniFileTest : public ::testing::Test {
protected:
    // The settings file most tests use. It is not created here; a test that needs it there calls
    // PutFile first.
    fs::path File() const { return dir_.Path() / "Quorvelle.ini"; }
    std::string FileUtf8() const { return PathToUtf8(File()); }
    const fs::path& Dir() const { return dir_.Path(); }

    // Names in the folder, to see that no temporary file is left behind.
    std::set<std::string> Entries() const { return NamesIn(dir_.Path()); }

    // Loads, changes one value and saves: the error's message, if any.
    static std::optional<std::string> SaveError(const fs::path& file, std::string_view section = "HotKey",
                                                std::string_view key = "ShowKey", std::string_view value = "Ctrl+Q") {
        IniFile ini = IniFile::Load(PathToUtf8(file));
        ini.Document().Set(section, key, value);
        if (Failure failed = ini.Save()) return std::move(failed->Message);
        return std::nullopt;
    }

    // The path is the one the caller gave, even when it is a link and the write failed at the file
    // it leads to.
    static std::string ExpectedMessage(const fs::path& path) { return "Unable to write to " + PathToUtf8(path); }

private:
    // A new fixture is made for each test, and so a new folder with it. Some tests count on it
    // being empty at the start.
    TempDir dir_;
};

TEST_F(IniFileTest, MissingFileReadsEmptyAndCreatesNothing) {
    const IniFile ini = IniFile::Load(FileUtf8());
    // The path is kept although there is no file, since a later Save needs it to create one.
    EXPECT_EQ(ini.Path(), FileUtf8());
    EXPECT_EQ(ini.Document().ReadString("HotKey", "ShowKey", "Ctrl+Q"), "Ctrl+Q");
    EXPECT_EQ(ini.Document().ReadString("Option", "TitleHeight", kLong), k2047);  // a long default is cut too
    // Loading must not create the file; that is left to Save.
    EXPECT_TRUE(Entries().empty());
}

TEST_F(IniFileTest, NewFileHoldsWhatWasSetWithTheGivenNewline) {
    for (const std::string newline : {"\r\n", "\n"}) {
        fs::remove(File());
        IniFile ini = IniFile::Load(FileUtf8(), newline);
        ini.Document().Set("HotKey", "ShowKey", "Ctrl+Q");
        ini.Document().Set("Option", "TitleHeight", "20");
        EXPECT_FALSE(ini.Save());
        EXPECT_EQ(FileBytes(File()), "[HotKey]" + newline + "ShowKey=Ctrl+Q" + newline + "[Option]" + newline +
                                         "TitleHeight=20" + newline);
        EXPECT_EQ(Entries(), std::set<std::string>{"Quorvelle.ini"});
    }
}

// A file edited by hand: every byte but the changed values stays as it was.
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
        "[Misc]\r"
        "Name=x\0y\n"
        "Long="s +
        kLong + "\n" + "Last=no line end";
    PutFile(File(), before);
    IniFile ini = IniFile::Load(FileUtf8());
    IniDocument& doc = ini.Document();
    doc.Set("HotKey", "ShowKey", "Ctrl+Q");
    doc.Set("HotKey", "LockKey", "Ctrl+L");
    doc.Set("Option", "TitleHeight", "20");
    doc.Set("Misc", "Name", "x");  // reads as "x" already
    EXPECT_FALSE(ini.Save());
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
        "[Misc]\r"
        "Name=x\0y\n"
        "Long="s +
        kLong + "\n" + "Last=no line end\r\n[Option]\r\nTitleHeight=20\r\n";
    EXPECT_TRUE(FileBytes(File()) == expected);
    const IniFile back = IniFile::Load(FileUtf8());
    EXPECT_EQ(back.Document().Get("Misc", "Last"), "no line end");
    EXPECT_EQ(back.Document().Get("HotKey", "LockKey"), "Ctrl+L");
    EXPECT_EQ(Entries(), std::set<std::string>{"Quorvelle.ini"});
}

TEST_F(IniFileTest, MissingFolderReadsEmptyAndSaveFails) {
    const fs::path file = Dir() / "missing" / "Quorvelle.ini";
    EXPECT_EQ(IniFile::Load(PathToUtf8(file)).Document().Get("HotKey", "ShowKey"), std::nullopt);
    // Save does not create folders. It reports the failure, and the next check shows that nothing
    // was made on the way.
    EXPECT_EQ(SaveError(file), ExpectedMessage(file));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(IniFileTest, ReadOnlyFileReadsAndSaveFailsLeavingItAsItWas) {
    const std::string before = "[HotKey]\r\nShowKey=Alt+F1\r\n; note\n";
    PutFile(File(), before);
    MakeReadOnly(File());
    // Taken after the file was made read-only and compared at the end: the save must not clear the
    // mark in order to write, nor leave changed permissions behind.
    const fs::perms mode = fs::status(File()).permissions();
    EXPECT_EQ(IniFile::Load(FileUtf8()).Document().Get("hotkey", "showkey"), "Alt+F1");
    // Root writes through any mode; the write must still be refused.
    EXPECT_EQ(SaveError(File()), ExpectedMessage(File()));
    // The content is checked as well as the message, because a file could be changed or emptied
    // before the error is raised.
    EXPECT_EQ(FileBytes(File()), before);
    EXPECT_EQ(fs::status(File()).permissions(), mode);
    EXPECT_EQ(Entries(), std::set<std::string>{"Quorvelle.ini"});
}

#ifndef _WIN32
// A writable file in a folder no temporary file can be made in: written in
// place, as the profile functions write it; a new file there still fails.
TEST_F(IniFileTest, ReadOnlyFolderWritesAnExistingFileInPlaceAndCreatesNothing) {
    if (OnWindows()) GTEST_SKIP() << "Windows has no read-only mark for folders that refuses writes";
    PutFile(File(), "[HotKey]\r\nShowKey=Alt+F1\r\n");
    // A mode the checks below can recognize. It must survive, as a write in place keeps the file
    // itself and doesn't make a new one.
    ASSERT_EQ(::chmod(File().c_str(), 0640), 0);
    // This comes after the file is written, since no file can be created here from now on.
    MakeReadOnly(Dir());
    EXPECT_EQ(SaveError(File()), std::nullopt);
    EXPECT_EQ(FileBytes(File()), "[HotKey]\r\nShowKey=Ctrl+Q\r\n");
    // A file that doesn't exist has nothing to be written in place, so the only way left is to
    // create it, and the folder refuses that.
    EXPECT_EQ(SaveError(Dir() / "new.ini"), ExpectedMessage(Dir() / "new.ini"));
    EXPECT_EQ(Entries(), std::set<std::string>{"Quorvelle.ini"});
    struct stat st {};
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    // The mask drops the file-type bits of st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// In place too, a file marked read-only stays as it was.
TEST_F(IniFileTest, ReadOnlyFileInAReadOnlyFolderFails) {
    if (OnWindows()) GTEST_SKIP() << "Windows has no read-only mark for folders that refuses writes";
    const std::string before = "[HotKey]\r\nShowKey=Alt+F1\r\n";
    PutFile(File(), before);
    // With the file and the folder both read-only, neither a replacement nor a write in place is
    // possible, and the fallback must not be used to get round the file's own mark.
    MakeReadOnly(File());
    MakeReadOnly(Dir());
    EXPECT_EQ(SaveError(File()), ExpectedMessage(File()));
    EXPECT_EQ(FileBytes(File()), before);
}
#endif

// Owner bits without write, but group and others may write: the owner may
// not, so the write is refused (only a privileged user is let through).
TEST_F(IniFileTest, FileItsOwnerMayNotWriteFails) {
    const std::string before = "[HotKey]\r\nShowKey=Alt+F1\r\n";
    PutFile(File(), before);
    // Mode 0466. A check that looked for a write bit anywhere in the mode would wrongly take this
    // file as writable for its owner.
    fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read | fs::perms::group_write |
                                fs::perms::others_read | fs::perms::others_write);
    // A trial by opening, since the mode does not tell what a privileged user may do. Append mode
    // matters: the default mode for writing would empty the file, and the comparison below would
    // fail.
    if (std::ofstream(File(), std::ios::binary | std::ios::app).is_open()) {
        GTEST_SKIP() << "a privileged user may write the file whatever its owner bits say";
    }
    EXPECT_EQ(SaveError(File()), ExpectedMessage(File()));
    EXPECT_EQ(FileBytes(File()), before);
}

// A file that is there but cannot be read must not be replaced by one that
// holds only the values set.
TEST_F(IniFileTest, UnreadableFileIsNotReplaced) {
    const std::string before = "[HotKey]\r\nShowKey=Alt+F1\r\n";
    PutFile(File(), before);
    // Write permission alone, so that writing would work but reading does not. This is the
    // dangerous mix: the document loads empty, and saving it would drop what the file holds.
    fs::permissions(File(), fs::perms::owner_write);
    if (std::ifstream(File(), std::ios::binary).is_open()) {
        fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
        GTEST_SKIP() << "a privileged user reads the file whatever its mode";
    }
    EXPECT_EQ(IniFile::Load(FileUtf8()).Document().Get("HotKey", "ShowKey"), std::nullopt);
    // Loading gave no error, so Save must be the one to notice that the file exists and was not
    // read.
    EXPECT_EQ(SaveError(File()), ExpectedMessage(File()));
    // Reading has to be allowed again before FileBytes can look at the content.
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(FileBytes(File()), before);
}

TEST_F(IniFileTest, PathThatIsAFolderReadsEmptyAndSaveFails) {
    // The folder has the settings file's own name, and the file inside shows later that it was
    // neither removed nor replaced.
    fs::create_directory(File());
    PutFile(File() / "inside.txt", "[HotKey]\r\nShowKey=Alt+F1\r\n");
    EXPECT_EQ(IniFile::Load(FileUtf8()).Document().Get("HotKey", "ShowKey"), std::nullopt);
    EXPECT_EQ(SaveError(File()), ExpectedMessage(File()));
    EXPECT_TRUE(fs::is_directory(File()));
    EXPECT_EQ(FileBytes(File() / "inside.txt"), "[HotKey]\r\nShowKey=Alt+F1\r\n");
}

TEST_F(IniFileTest, MessageNamesThePathAsUtf8) {
    // A missing folder with a Chinese name ("settings").
    const fs::path file = Dir() / fs::path(u8"\u8BBE\u7F6E") / "Quorvelle.ini";
    // The separator is a wide character on Windows and a char elsewhere. The cast is lossless, as
    // it is either a slash or a backslash.
    const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
    // The folder's name is written out as bytes, E8 AE BE and E7 BD AE for its two characters.
    // Calling PathToUtf8 for it would compare the conversion with itself.
    EXPECT_EQ(SaveError(file),
              "Unable to write to " + PathToUtf8(Dir()) + sep + "\xE8\xAE\xBE\xE7\xBD\xAE" + sep + "Quorvelle.ini");
}

// A path in a folder with a Chinese name works: the system's wide calls on
// Windows, the bytes as they are on POSIX systems.
TEST_F(IniFileTest, FolderWithAChineseNameReadsAndWrites) {
    const fs::path folder = Dir() / fs::path(u8"\u8BBE\u7F6E");
    fs::create_directory(folder);
    PutFile(folder / "Quorvelle.ini", "[HotKey]\r\nShowKey=Alt+F1\r\n");
    EXPECT_EQ(IniFile::Load(PathToUtf8(folder / "Quorvelle.ini")).Document().Get("HotKey", "ShowKey"), "Alt+F1");
    // Reading and writing may take different routes to the system, so both are tried on this path,
    // and the bytes are checked afterwards.
    EXPECT_EQ(SaveError(folder / "Quorvelle.ini"), std::nullopt);
    EXPECT_EQ(FileBytes(folder / "Quorvelle.ini"), "[HotKey]\r\nShowKey=Ctrl+Q\r\n");
}

// ---------------------------------------------------------------------------
// Two writers at once: the file's lock

// One holder at a time, also within one process; the lock goes with its
// holder, and its file stays.
TEST_F(IniFileTest, TheFileLockHasOneHolderAtATime) {
    PutFile(File(), "[HotKey]\r\n");
    {
        const FileLock first(FileUtf8());
        EXPECT_TRUE(first.Held());
        const FileLock second(FileUtf8(), std::chrono::milliseconds(0));
        EXPECT_FALSE(second.Held());
    }
    const FileLock again(FileUtf8(), std::chrono::milliseconds(0));
    EXPECT_TRUE(again.Held());
    EXPECT_TRUE(fs::is_regular_file(Dir() / ".Quorvelle.ini.lock"));
    // None where the folder is missing: nothing to lock, nothing made.
    EXPECT_FALSE(FileLock(PathToUtf8(Dir() / "missing" / "Quorvelle.ini"), std::chrono::milliseconds(0)).Held());
}

#ifndef _WIN32
// Another instance holds the lock while it writes: the save waits for it and
// makes its change in what that instance wrote, rather than replace it with
// what was read before.
TEST_F(IniFileTest, ASaveWaitsForTheLockAndMergesOntoWhatTheHolderWrote) {
    PutFile(File(), "[HotKey]\r\nShowKey=Ctrl+W\r\nLockKey=Ctrl+K\r\n");
    IniFile ini = IniFile::Load(FileUtf8());
    std::optional<FileLock> other(std::in_place, FileUtf8());
    ASSERT_TRUE(other->Held());
    auto saved = std::async(std::launch::async, [&ini] {
        EXPECT_FALSE(ini.SaveChanges([](IniDocument& doc) { doc.Set("HotKey", "ShowKey", "Alt+F1"); }));
    });
    // It waits (well within the lock's wait) while the other holds the lock...
    EXPECT_EQ(saved.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    // ...which writes its own change meanwhile and lets go.
    PutFile(File(), "[HotKey]\r\nShowKey=Ctrl+W\r\nLockKey=Ctrl+J\r\n");
    other.reset();
    saved.get();
    EXPECT_EQ(FileBytes(File()), "[HotKey]\r\nShowKey=Alt+F1\r\nLockKey=Ctrl+J\r\n");
}

// ---------------------------------------------------------------------------
// Failures of the disk, not of a right

// A temporary file that cannot be made for want of anything but a right
// (here a name past the system's limit; elsewhere no space, no inodes, a
// quota) fails the save and leaves the file whole; it is no reason to write
// in place.
TEST_F(IniFileTest, NoTemporaryFileForAnotherReasonThanARightLeavesTheFileWhole) {
    const long nameMax = ::pathconf(Dir().c_str(), _PC_NAME_MAX);
    ASSERT_GT(nameMax, 20);
    const fs::path file = Dir() / std::string(static_cast<std::size_t>(nameMax) - 4, 'q');
    const std::string before = "[HotKey]\r\nShowKey=Alt+F1\r\n";
    PutFile(file, before);
    EXPECT_FALSE(ReplaceFileAtomically(PathToUtf8(file), "[HotKey]\r\nShowKey=Ctrl+Q\r\n"));
    EXPECT_EQ(FileBytes(file), before);
}

// Written in place, the file never gets shorter before the new bytes are
// down: with no room for what it grows by, the old bytes stay whole. A size
// limit of the process stands for a full disk.
TEST_F(IniFileTest, InPlaceWriteWithNoRoomToGrowLeavesTheFileWhole) {
    const std::string before = "[HotKey]\r\nShowKey=Alt+F1\r\n";
    PutFile(File(), before);
    MakeReadOnly(Dir());
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldAction = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = before.size();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool grown = ReplaceFileAtomically(FileUtf8(), "[HotKey]\r\nShowKey=Shift+Ctrl+Alt+F12\r\n");
    const std::string afterGrown = FileBytes(File());
    const bool shrunk = ReplaceFileAtomically(FileUtf8(), "[HotKey]\r\nShowKey=F1\r\n");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldAction);
    EXPECT_FALSE(grown);
    EXPECT_EQ(afterGrown, before);
    EXPECT_TRUE(shrunk);
    EXPECT_EQ(FileBytes(File()), "[HotKey]\r\nShowKey=F1\r\n");
    EXPECT_EQ(Entries(), std::set<std::string>{"Quorvelle.ini"});
}
#endif

// ---------------------------------------------------------------------------
// Links, owner and mode, leftovers (POSIX systems)

class IniFilePosixTest : public IniFileTest {
protected:
    // googletest doesn't run a test's body once SetUp has skipped, so the tests below need no such
    // check of their own.
    void SetUp() override {
        if (OnWindows()) GTEST_SKIP() << "links, owners and modes of POSIX systems";
    }
};

// A settings file kept elsewhere through a link: the link stays, and the
// file it points to is the one written.
TEST_F(IniFilePosixTest, LinkStaysALinkAndItsFileIsWritten) {
    const fs::path real = Dir() / "real";
    fs::create_directory(real);
    PutFile(real / "settings.ini", "[HotKey]\r\nShowKey=Alt+F1\r\n");
    fs::create_symlink(fs::path("real") / "settings.ini", File());
    EXPECT_EQ(IniFile::Load(FileUtf8()).Document().Get("HotKey", "ShowKey"), "Alt+F1");
    EXPECT_EQ(SaveError(File()), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(File()));
    EXPECT_EQ(FileBytes(real / "settings.ini"), "[HotKey]\r\nShowKey=Ctrl+Q\r\n");
    EXPECT_EQ(Entries(), (std::set<std::string>{"Quorvelle.ini", "real"}));
    EXPECT_EQ(NamesIn(real).size(), 1u);
}

// A link to a file not there yet (a dotfiles folder, say): the file is
// made where it points, through a chain of links too.
TEST_F(IniFilePosixTest, DanglingLinkIsWrittenThroughCreatingItsTarget) {
    fs::create_directory(Dir() / "dotfiles");
    fs::create_symlink(Dir() / "dotfiles" / "quorvelle.ini", Dir() / "hop");
    fs::create_symlink("hop", File());
    EXPECT_EQ(IniFile::Load(FileUtf8()).Document().Get("HotKey", "ShowKey"), std::nullopt);
    EXPECT_EQ(SaveError(File()), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(File()));
    EXPECT_TRUE(fs::is_symlink(Dir() / "hop"));
    EXPECT_EQ(FileBytes(Dir() / "dotfiles" / "quorvelle.ini"), "[HotKey]\r\nShowKey=Ctrl+Q\r\n");
    EXPECT_EQ(NamesIn(Dir() / "dotfiles").size(), 1u);
}

TEST_F(IniFilePosixTest, LoopOfLinksFails) {
    fs::create_symlink("b", Dir() / "a");
    fs::create_symlink("a", Dir() / "b");
    // The save must give up instead of following the links forever, and it names the path it was
    // given. Both links remain.
    EXPECT_EQ(SaveError(Dir() / "a"), ExpectedMessage(Dir() / "a"));
    EXPECT_EQ(Entries(), (std::set<std::string>{"a", "b"}));
}

#ifndef _WIN32
TEST_F(IniFilePosixTest, SaveKeepsTheModeAndANewFileGetsTheUmasksMode) {
    PutFile(File(), "[HotKey]\r\nShowKey=Alt+F1\r\n");
    // Group may read and others may not, so a replacement that took a default such as 0644, or a
    // temporary file's 0600, would be noticed.
    ASSERT_EQ(::chmod(File().c_str(), 0640), 0);
    EXPECT_EQ(SaveError(File()), std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A new file gets 0666 without the umask's bits: 0666 & ~027 = 0640. A temporary file opened
    // for its owner alone would be 0600, so the save has to widen it. The umask belongs to the
    // whole process and is therefore put back right after the save.
    const mode_t mask = ::umask(027);  // set for this test only
    EXPECT_EQ(SaveError(Dir() / "new.ini"), std::nullopt);
    ::umask(mask);
    // Reuses st, so this result replaces the one for the first file.
    ASSERT_EQ(::stat((Dir() / "new.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Run as root with another user's file (sudo with the user's HOME): the new
// file is still the user's.
TEST_F(IniFilePosixTest, SaveAsRootKeepsTheOwner) {
    // Giving a file to another user needs root, so other users skip the test.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own a file to another user";
    PutFile(File(), "[HotKey]\r\nShowKey=Alt+F1\r\n");
    // Plain numbers are enough for chown; no account with them has to exist.
    constexpr uid_t kUser = 4321;
    constexpr gid_t kGroup = 4322;
    ASSERT_EQ(::chown(File().c_str(), kUser, kGroup), 0);
    // An uncommon mode, with others allowed what the group is not, so that it can't match by
    // chance. The replacement needs owner, group and mode all copied from the old file.
    ASSERT_EQ(::chmod(File().c_str(), 0604), 0);
    EXPECT_EQ(SaveError(File()), std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kUser);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(FileBytes(File()), "[HotKey]\r\nShowKey=Ctrl+Q\r\n");
}

// Run as root on a user's file, a link the user planted to a file of
// root's is not written through; one to the user's own file is.
TEST_F(IniFilePosixTest, AsRootALinkIsFollowedOnlyToAFileOfItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files to another user";
    constexpr uid_t kUser = 4321;
    const std::string secret = "root:only\n";
    PutFile(Dir() / "shadow", secret);
    ASSERT_EQ(::chmod((Dir() / "shadow").c_str(), 0600), 0);
    fs::create_symlink(Dir() / "shadow", File());
    ASSERT_EQ(::lchown(File().c_str(), kUser, kUser), 0);
    EXPECT_EQ(SaveError(File()), ExpectedMessage(File()));
    EXPECT_EQ(FileBytes(Dir() / "shadow"), secret);
    // Through a chain: the second link is root's.
    fs::create_symlink(Dir() / "shadow", Dir() / "hop");
    fs::create_symlink("hop", Dir() / "chain.ini");
    ASSERT_EQ(::lchown((Dir() / "chain.ini").c_str(), kUser, kUser), 0);
    EXPECT_EQ(SaveError(Dir() / "chain.ini"), ExpectedMessage(Dir() / "chain.ini"));
    EXPECT_EQ(FileBytes(Dir() / "shadow"), secret);
    // A missing file in root's folder is not made either.
    fs::create_directory(Dir() / "rootdir");
    fs::create_symlink(Dir() / "rootdir" / "new.ini", Dir() / "new.ini");
    ASSERT_EQ(::lchown((Dir() / "new.ini").c_str(), kUser, kUser), 0);
    EXPECT_EQ(SaveError(Dir() / "new.ini"), ExpectedMessage(Dir() / "new.ini"));
    EXPECT_FALSE(fs::exists(Dir() / "rootdir" / "new.ini"));

    PutFile(Dir() / "mine.ini", "[HotKey]\r\nShowKey=Alt+F1\r\n");
    ASSERT_EQ(::chown((Dir() / "mine.ini").c_str(), kUser, kUser), 0);
    fs::create_symlink(Dir() / "mine.ini", Dir() / "link.ini");
    ASSERT_EQ(::lchown((Dir() / "link.ini").c_str(), kUser, kUser), 0);
    EXPECT_EQ(SaveError(Dir() / "link.ini"), std::nullopt);
    EXPECT_EQ(FileBytes(Dir() / "mine.ini"), "[HotKey]\r\nShowKey=Ctrl+Q\r\n");
    struct stat st {};
    ASSERT_EQ(::stat((Dir() / "mine.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kUser);
}
#endif

#ifndef _WIN32
// Run as root with a user's home, every component of the path is walked: a
// folder link the user planted (~/.config, ~/.config/Quorvelle) to a folder
// of root's is followed neither to read nor to write; a link of root's own,
// or one to the user's own folder, is.
TEST_F(IniFilePosixTest, AsRootAFolderLinkIsFollowedOnlyToAFolderOfItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files to another user";
    constexpr uid_t kUser = 4321;
    const fs::path home = Dir() / "home";
    fs::create_directory(home);
    ASSERT_EQ(::chown(home.c_str(), kUser, kUser), 0);
    // root's: a folder with a settings file in it
    const fs::path rootConfig = Dir() / "rootconf";
    fs::create_directories(rootConfig / "Quorvelle");
    const std::string secret = "[HotKey]\r\nShowKey=Alt+F9\r\n; root's\r\n";
    PutFile(rootConfig / "Quorvelle" / "Quorvelle.ini", secret);
    ASSERT_EQ(::chmod((rootConfig / "Quorvelle" / "Quorvelle.ini").c_str(), 0600), 0);
    const auto plant = [&](const fs::path& target, const fs::path& link, uid_t owner) {
        fs::remove(link);
        fs::create_directory_symlink(target, link);
        ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
    };
    const fs::path settings = home / ".config" / "Quorvelle" / "Quorvelle.ini";
    for (const fs::path& link : {home / ".config", home / "config-hop"}) {
        SCOPED_TRACE(link);
        // Straight, and through a second link of the user's.
        if (link == home / ".config") {
            plant(rootConfig, home / ".config", kUser);
        } else {
            plant(rootConfig, link, kUser);
            plant(link.filename(), home / ".config", kUser);
        }
        EXPECT_EQ(ReadWholeFile(PathToUtf8(settings)).Status, FileRead::Result::Unreadable);
        EXPECT_EQ(IniFile::Load(PathToUtf8(settings)).Document().Get("HotKey", "ShowKey"), std::nullopt);
        EXPECT_EQ(SaveError(settings), ExpectedMessage(settings));
        EXPECT_FALSE(ReplaceFileAtomically(PathToUtf8(settings), "[HotKey]\r\nShowKey=Ctrl+Q\r\n"));
        EXPECT_EQ(FileBytes(rootConfig / "Quorvelle" / "Quorvelle.ini"), secret);
        EXPECT_EQ(NamesIn(rootConfig / "Quorvelle").size(), 1u);
    }
    // The folder one deeper, ~/.config/Quorvelle, the same; nor is a file
    // made in a folder of root's that way.
    fs::remove(home / ".config");
    fs::create_directory(home / ".config");
    ASSERT_EQ(::chown((home / ".config").c_str(), kUser, kUser), 0);
    plant(rootConfig / "Quorvelle", home / ".config" / "Quorvelle", kUser);
    EXPECT_EQ(ReadWholeFile(PathToUtf8(settings)).Status, FileRead::Result::Unreadable);
    EXPECT_FALSE(ReplaceFileAtomically(PathToUtf8(home / ".config" / "Quorvelle" / "new.ini"), "x"));
    EXPECT_EQ(NamesIn(rootConfig / "Quorvelle").size(), 1u);
    // A link of root's own is followed.
    plant(rootConfig / "Quorvelle", home / ".config" / "Quorvelle", 0);
    EXPECT_EQ(ReadWholeFile(PathToUtf8(settings)).Bytes, secret);
    // One to the user's own folder is followed, to read and to write.
    const fs::path userConfig = Dir() / "userconf";
    fs::create_directory(userConfig);
    PutFile(userConfig / "Quorvelle.ini", "[HotKey]\r\nShowKey=Alt+F1\r\n");
    ASSERT_EQ(::chown(userConfig.c_str(), kUser, kUser), 0);
    ASSERT_EQ(::chown((userConfig / "Quorvelle.ini").c_str(), kUser, kUser), 0);
    plant(userConfig, home / ".config" / "Quorvelle", kUser);
    EXPECT_EQ(IniFile::Load(PathToUtf8(settings)).Document().Get("HotKey", "ShowKey"), "Alt+F1");
    EXPECT_EQ(SaveError(settings), std::nullopt);
    EXPECT_EQ(FileBytes(userConfig / "Quorvelle.ini"), "[HotKey]\r\nShowKey=Ctrl+Q\r\n");
    struct stat st {};
    ASSERT_EQ(::stat((userConfig / "Quorvelle.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kUser);
}

// Reading as root goes by the same rule: a link of the user's to a file of
// root's reads as a file that cannot be read, so that its bytes never go
// into a file the user can read (as they would when the link is turned to
// the user's own file between the start and the exit).
TEST_F(IniFilePosixTest, AsRootAUsersLinkToAFileOfRootsIsNotRead) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files to another user";
    constexpr uid_t kUser = 4321;
    PutFile(Dir() / "shadow", "root:only\n");
    ASSERT_EQ(::chmod((Dir() / "shadow").c_str(), 0600), 0);
    PutFile(Dir() / "mine.ini", "[HotKey]\r\n");
    ASSERT_EQ(::chown((Dir() / "mine.ini").c_str(), kUser, kUser), 0);
    fs::create_symlink(Dir() / "shadow", File());
    ASSERT_EQ(::lchown(File().c_str(), kUser, kUser), 0);
    const FileRead read = ReadWholeFile(FileUtf8());
    EXPECT_EQ(read.Status, FileRead::Result::Unreadable);
    EXPECT_EQ(read.Bytes, "");
    IniFile ini = IniFile::Load(FileUtf8());
    // Turned to the user's own file before the exit: still nothing written.
    fs::remove(File());
    fs::create_symlink(Dir() / "mine.ini", File());
    ASSERT_EQ(::lchown(File().c_str(), kUser, kUser), 0);
    const Failure failed = ini.SaveChanges([](IniDocument& doc) { doc.Set("HotKey", "ShowKey", "Ctrl+Q"); });
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->Message, ExpectedMessage(File()));
    EXPECT_EQ(FileBytes(Dir() / "mine.ini"), "[HotKey]\r\n");
}
#endif

// What a killed write leaves behind goes at the next start; nothing else
// does, whatever it is called.
TEST_F(IniFileTest, StaleTemporaryFilesOfOursAreRemoved) {
    PutFile(File(), "[HotKey]\r\nShowKey=Alt+F1\r\n");
    const std::vector<std::string> ours = {".Quorvelle.ini.qvtmp-Ab3xYz", ".Quorvelle.ini.qvtmp-000000"};
    // A user's own copies too, whatever six letters they end in.
    const std::vector<std::string> others = {".Quorvelle.ini.backup",
                                             ".Quorvelle.ini.Ab3xYz",
                                             ".Quorvelle.ini.qvtmp-Ab3xY",
                                             ".Quorvelle.ini.qvtmp-Ab3xYz7",
                                             ".Quorvelle.ini.qvtmp-Ab-xYz",
                                             ".Quorvelle.ini.qvtmpAb3xYz",
                                             ".Quorvelle.ini.x",
                                             "Quorvelle.ini.qvtmp-Ab3xYz",
                                             ".Other.ini.qvtmp-Ab3xYz",
                                             "keep.txt"};
    for (const auto& name : ours) PutFile(Dir() / name, "partial");
    for (const auto& name : others) PutFile(Dir() / name, "not ours");
    for (const auto& entry : fs::directory_iterator(Dir())) Age(entry.path(), std::chrono::minutes(2));
    // Another instance's write in flight: young, and kept.
    PutFile(Dir() / ".Quorvelle.ini.qvtmp-Fresh0", "in flight");
    PutFile(Dir() / ".Quorvelle.ini.qvtmp-Fresh1", "in flight");
    Age(Dir() / ".Quorvelle.ini.qvtmp-Fresh1", std::chrono::seconds(50));
    fs::create_directory(Dir() / ".Quorvelle.ini.qvtmp-Folder");
    RemoveStaleReplacements(FileUtf8());
    std::set<std::string> expected(others.begin(), others.end());
    expected.insert(
        {"Quorvelle.ini", ".Quorvelle.ini.qvtmp-Folder", ".Quorvelle.ini.qvtmp-Fresh0", ".Quorvelle.ini.qvtmp-Fresh1"});
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(FileBytes(File()), "[HotKey]\r\nShowKey=Alt+F1\r\n");
    RemoveStaleReplacements(PathToUtf8(Dir() / "missing" / "Quorvelle.ini"));  // nothing there: nothing happens
}

TEST_F(IniFilePosixTest, StaleFilesAreLookedForWhereTheLinkPoints) {
    fs::create_directory(Dir() / "real");
    fs::create_symlink(fs::path("real") / "q.ini", File());
    PutFile(Dir() / "real" / ".q.ini.qvtmp-Ab3xYz", "partial");
    Age(Dir() / "real" / ".q.ini.qvtmp-Ab3xYz", std::chrono::minutes(2));
    PutFile(Dir() / ".Quorvelle.ini.qvtmp-Ab3xYz", "the link's name: not what a write makes");
    fs::create_symlink("keep.txt", Dir() / "real" / ".q.ini.qvtmp-Link00");
    RemoveStaleReplacements(FileUtf8());
    EXPECT_FALSE(fs::exists(Dir() / "real" / ".q.ini.qvtmp-Ab3xYz"));
    EXPECT_TRUE(fs::exists(Dir() / ".Quorvelle.ini.qvtmp-Ab3xYz"));
    EXPECT_TRUE(fs::is_symlink(Dir() / "real" / ".q.ini.qvtmp-Link00"));
}

// ---------------------------------------------------------------------------
// Large and damaged files

// 10 MB of random bytes (fixed seed): reading gives nothing, a write keeps
// every byte and only appends the new section.
TEST_F(IniFileTest, RandomBytesReadNothingAndWriteAppends) {
    // A known first line end, so that the added lines' end is known too, and
    // a last byte that is no line end. No byte-order mark of UTF-16 first.
    const std::string before = "; random\r\n" + RandomBytes(10 * kMegabyte, 20261220u) + "x";
    PutFile(File(), before);
    IniFile ini = IniFile::Load(FileUtf8());
    const auto sections = ini.Document().Sections();
    EXPECT_EQ(std::count(sections.begin(), sections.end(), "HotKey"), 0);
    ini.Document().Set("HotKey", "ShowKey", "Ctrl+Q");
    EXPECT_FALSE(ini.Save());
    EXPECT_TRUE(FileBytes(File()) == before + "\r\n[HotKey]\r\nShowKey=Ctrl+Q\r\n") << "bytes lost or changed";
    EXPECT_EQ(Entries(), std::set<std::string>{"Quorvelle.ini"});
}

// The same with the settings in the middle of the noise: they are found, and
// a write changes only their value.
TEST_F(IniFileTest, RandomBytesAroundTheSectionKeepEveryOtherByte) {
    const std::string head = "; noise\n" + RandomBytes(5 * kMegabyte, 7u) + "\n[HotKey]\r\nShowKey=";
    const std::string tail = "\r\n" + RandomBytes(5 * kMegabyte, 8u);
    PutFile(File(), head + "Alt+F1" + tail);
    IniFile ini = IniFile::Load(FileUtf8());
    EXPECT_EQ(ini.Document().Get("HotKey", "ShowKey"), "Alt+F1");
    ini.Document().Set("HotKey", "ShowKey", "Ctrl+Q");
    EXPECT_FALSE(ini.Save());
    EXPECT_TRUE(FileBytes(File()) == head + "Ctrl+Q" + tail) << "bytes lost or changed";
}

// The same noise as UTF-16: read as units, written back as the same units.
TEST_F(IniFileTest, RandomUtf16UnitsKeepEveryOtherByte) {
    const std::string head =
        Utf16("; noise\n") + RandomBytes(kMegabyte, 9u) + Utf16("\n[HotKey]\r\nShowKey=").substr(2);
    const std::string tail = Utf16("\r\n").substr(2) + RandomBytes(kMegabyte + 1, 10u);
    PutFile(File(), head + Utf16("Alt+F1").substr(2) + tail);
    IniFile ini = IniFile::Load(FileUtf8());
    EXPECT_EQ(ini.Document().Get("HotKey", "ShowKey"), "Alt+F1");
    ini.Document().Set("HotKey", "ShowKey", "Ctrl+Q");
    EXPECT_FALSE(ini.Save());
    EXPECT_TRUE(FileBytes(File()) == head + Utf16("Ctrl+Q").substr(2) + tail) << "bytes lost or changed";
}

// 10 MB of nothing but line ends, and a section of 3.5 million short lines:
// every line is looked at and every byte kept.
TEST_F(IniFileTest, TenMegabytesOfLineEnds) {
    for (const char eol : {'\n', '\r'}) {
        const std::string before(10 * kMegabyte, eol);
        PutFile(File(), before);
        IniFile ini = IniFile::Load(FileUtf8());
        ini.Document().Set("HotKey", "ShowKey", "Ctrl+Q");
        EXPECT_FALSE(ini.Save());
        EXPECT_TRUE(FileBytes(File()) == before + "[HotKey]" + eol + "ShowKey=Ctrl+Q" + eol) << "bytes lost or changed";
    }
}

TEST_F(IniFileTest, SectionOfMillionsOfShortLines) {
    std::string before = "[Option]\r\n";
    for (int i = 0; i < 3'500'000; ++i) before += "x=\r\n";
    PutFile(File(), before);
    IniFile ini = IniFile::Load(FileUtf8());
    EXPECT_EQ(ini.Document().Get("Option", "x"), "");
    EXPECT_EQ(ini.Document().Keys("Option"), std::vector<std::string>{"x"});
    ini.Document().Set("Option", "TitleHeight", "20");
    EXPECT_FALSE(ini.Save());
    EXPECT_TRUE(FileBytes(File()) == before + "TitleHeight=20\r\n") << "bytes lost or changed";
}

TEST_F(IniFileTest, RandomBytesReadOnlyWriteFailsLeavingThemAsTheyWere) {
    // No known text is put in front here: whatever the bytes are taken for, the save must be
    // refused before one of them changes.
    const std::string before = RandomBytes(10 * kMegabyte, 99u);
    PutFile(File(), before);
    MakeReadOnly(File());
    EXPECT_EQ(SaveError(File()), ExpectedMessage(File()));
    EXPECT_TRUE(FileBytes(File()) == before) << "bytes lost or changed";
    // A refused save must not leave its temporary file, which could be as large as the settings
    // file itself.
    EXPECT_EQ(Entries(), std::set<std::string>{"Quorvelle.ini"});
}

}  // namespace
}  // namespace quorvelle
