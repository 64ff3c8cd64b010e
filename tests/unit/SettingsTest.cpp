// The settings read at start and written at exit, through the real settings
// file in a folder of its own, the way a run of the form does: the values in
// the edits as defaults, the values read put into them, what they show then
// recorded. The table of files says, for each kind of file a user may have,
// what the edits get and what the file holds after a run that changed
// nothing; the table of settings, that each value changed alone changes its
// line alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Error.h"
#include "settings/Settings.h"
#include "tests/support/AsciiKeyNames.h"
#include "tests/support/TestFiles.h"
#include "tests/unit/Fakes.h"

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using test::FileBytes;
using test::MakeReadOnly;
using test::PutFile;
using test::Utf16;

// What an edit that holds only Unicode shows of some bytes: each byte that
// starts no UTF-8 character becomes U+FFFD, as QString::fromUtf8 does.
std::string AsUnicodeEditShows(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t length = c < 0x80                   ? 1
                             : (c >= 0xC2 && c <= 0xDF) ? 2
                             : (c >= 0xE0 && c <= 0xEF) ? 3
                             : (c >= 0xF0 && c <= 0xF4) ? 4
                                                        : 0;
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= bytes.size() || (static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) length = 0;
        }
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out += bytes.substr(i, length);
            i += length;
        }
    }
    return out;
}

// Only the fixed names of the text form, compared with ASCII case ignored.
using test::AsciiKeyNames;

class SettingsTest : public ::testing::Test {
protected:
    test::TempDir temp_{"quorvelle-settings"};

    std::unique_ptr<SettingsStore> Open() {
        auto store = std::make_unique<SettingsStore>();
        store->Open(PathToUtf8(file_), "\r\n");
        return store;
    }
    // What the edits show of a text they are given.
    std::string Shows(const std::string& text) const { return editShows_ ? editShows_(text) : text; }
    void Read(FileTextCodec& codec) {
        store_ = Open();
        read_ = store_->Read(values_, names_, codec);
        values_ = read_.Values;
        values_.TitleHeight = Shows(values_.TitleHeight);
        values_.BorderWidth = Shows(values_.BorderWidth);
        read_.ShownInsets(values_.TitleHeight, values_.BorderWidth);
    }
    void Read() { Read(codec_); }
    // Writes through the store of the last read, as one run does, or through
    // a fresh one with nothing read.
    Failure TryWrite(FileTextCodec& codec) {
        if (!store_) {
            store_ = Open();
            read_ = SettingsRead{};
        }
        Failure failed = store_->Write(names_, codec, read_, values_);
        store_.reset();
        return failed;
    }
    void Write(FileTextCodec& codec) {
        const Failure failed = TryWrite(codec);
        EXPECT_FALSE(failed) << failed->Message;
    }
    void Write() { Write(codec_); }
    std::optional<std::string> WriteError() {
        if (Failure failed = TryWrite(codec_)) return std::move(failed->Message);
        return std::nullopt;
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            // The lock file a save takes stays by design.
            if (entry.path().filename() != ".Quorvelle.ini.lock") names.push_back(PathToUtf8(entry.path().filename()));
        }
        return names;
    }

    const fs::path& dir_ = temp_.Path();
    fs::path file_ = dir_ / kSettingsFileName;
    std::unique_ptr<SettingsStore> store_;
    SettingsRead read_;
    Settings values_;  // the edits' and the lock's values
    std::function<std::string(const std::string&)> editShows_;
    AsciiKeyNames names_;
    test::Latin1Codec codec_;
};

const char* const kDefaultFile =
    "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n";

TEST_F(SettingsTest, NoFileLeavesTheControlsAsTheyWere) {
    Read();
    EXPECT_EQ(values_.ShowKey, 16465);
    EXPECT_EQ(values_.LockKey, 16460);
    EXPECT_EQ(values_.TitleHeight, "20");
    EXPECT_EQ(values_.BorderWidth, "3");
    EXPECT_FALSE(fs::exists(file_));
}

// A value the file lacks is the one given as its default, whatever it is.
TEST_F(SettingsTest, ReadsTheDefaultsGivenForMissingValues) {
    values_.ShowKey = kCodeShift | 0x70;  // Shift+F1
    values_.LockKey = 0;
    values_.TitleHeight = "7";
    values_.BorderWidth = "";
    values_.FreeKey = kCodeCtrl | 'F';
    values_.ClipTo = ClipMode::Monitor;
    Read();
    EXPECT_EQ(values_.ShowKey, kCodeShift | 0x70);
    EXPECT_EQ(values_.LockKey, 0);
    EXPECT_EQ(values_.TitleHeight, "7");
    EXPECT_EQ(values_.BorderWidth, "");
    EXPECT_EQ(values_.FreeKey, kCodeCtrl | 'F');
    EXPECT_EQ(values_.ClipTo, ClipMode::Monitor);
    EXPECT_TRUE(codec_.Calls.empty());  // defaults are the program's own text already
}

TEST_F(SettingsTest, ReadsTheFileOverTheControls) {
    PutFile(file_, "[hotkey]\r\nlockkey = Alt+F12 \r\nshowkey=Shift+Ctrl+Del\r\n[OPTION]\r\nBorderWidth=-4\r\n");
    Read();
    EXPECT_EQ(values_.ShowKey, kCodeShift | kCodeCtrl | 0x2E);
    EXPECT_EQ(values_.LockKey, kCodeAlt | 0x7B);
    EXPECT_EQ(values_.TitleHeight, "20");  // missing: kept
    EXPECT_EQ(values_.BorderWidth, "-4");
}

struct HotKeyTextCase {
    const char* Name;
    std::string Text;
    HotKeyCode Code;
};

const HotKeyTextCase kHotKeyTexts[] = {
    {"AllModifiersAnyCase", "alt+ctrl+shift+del", 57390},
    {"Caret", "^q", 16465},
    {"UnknownKey", "Ctrl+Foo", 0},
    {"Canonical", "Ctrl+L", 16460},
    {"BlanksAroundIgnored", "  \tShift+F12\t ", kCodeShift | 0x7B},
    {"Quoted", "\"Ctrl+W\"", kCodeCtrl | 'W'},
    {"EmptyIsNoKey", "", 0},
    {"ModifiersOnly", "Ctrl+", 0},
    {"NumericPad", "Alt+5", kCodeAlt | 0x35},
};

void PrintTo(const HotKeyTextCase& c, std::ostream* os) {
    *os << c.Name;
}

class SettingsHotKeyText : public SettingsTest, public ::testing::WithParamInterface<HotKeyTextCase> {};

TEST_P(SettingsHotKeyText, ReadsTheCodeOfTheText) {
    const HotKeyTextCase& c = GetParam();
    PutFile(file_, "[HotKey]\r\nShowKey=" + c.Text + "\r\nLockKey=" + c.Text + "\r\n");
    Read();
    EXPECT_EQ(values_.ShowKey, c.Code);
    EXPECT_EQ(values_.LockKey, c.Code);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsHotKeyText, ::testing::ValuesIn(kHotKeyTexts),
                         [](const ::testing::TestParamInfo<HotKeyTextCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST_F(SettingsTest, EmptyTitleHeightReadsAsEmpty) {
    PutFile(file_, "[Option]\r\nTitleHeight=\r\n");
    Read();
    EXPECT_EQ(values_.TitleHeight, "");
    EXPECT_EQ(values_.BorderWidth, "3");
}

TEST_F(SettingsTest, FirstRunWritesTheSixDefaultLines) {
    Write();
    EXPECT_EQ(FileBytes(file_), kDefaultFile);
    EXPECT_EQ(Entries(), std::vector<std::string>{kSettingsFileName});
}

// ---------------------------------------------------------------------------
// Files a user may have: what the controls get, and what the file holds
// after a run in which nothing was changed. The program is the Linux one
// here (UTF-8, edits that hold Unicode only).

struct FileCase {
    const char* Name;
    std::string Bytes;
    HotKeyCode Show;
    HotKeyCode Lock;
    std::string TitleHeight;  // as the edit shows it
    std::string BorderWidth;
    std::string Written;  // "=": the bytes as they were
};

const std::string kLongComment = "; " + std::string(100000, 'c') + "\n";

const FileCase kFiles[] = {
    {"Utf8", "[HotKey]\nShowKey=Ctrl+W\nLockKey=Ctrl+K\n[Option]\nTitleHeight=25\nBorderWidth=4\n", kCodeCtrl | 'W',
     kCodeCtrl | 'K', "25", "4", "="},
    {"Utf8WithByteOrderMark", "\xEF\xBB\xBF[HotKey]\r\nShowKey=Ctrl+W\r\n[Option]\r\nTitleHeight=\xE4\xBA\x8C\r\n",
     kCodeCtrl | 'W', kDefaultLockKey, "\xE4\xBA\x8C", "3",
     "\xEF\xBB\xBF[HotKey]\r\nShowKey=Ctrl+W\r\nLockKey=Ctrl+L\r\n[Option]\r\nTitleHeight=\xE4\xBA\x8C\r\n"
     "BorderWidth=3\r\n"},
    {"Utf16LeWithByteOrderMark",
     Utf16("; \xE8\xAE\xBE\xE7\xBD\xAE\r\n[HotKey]\r\nShowKey=Ctrl+W\r\nLockKey=Ctrl+K\r\n[Option]\r\nTitleHeight="
           "\xE4\xBA\x8C\r\nBorderWidth=4\r\n"),
     kCodeCtrl | 'W', kCodeCtrl | 'K', "\xE4\xBA\x8C", "4", "="},
    {"Utf16LeMissingValuesAddedInUtf16", Utf16("[HotKey]\nShowKey=Ctrl+W\n"), kCodeCtrl | 'W', kDefaultLockKey, "20",
     "3", Utf16("[HotKey]\nShowKey=Ctrl+W\nLockKey=Ctrl+L\n[Option]\nTitleHeight=20\nBorderWidth=3\n")},
    // Bytes of another code page (Latin-1 "°", GB2312 "二十") go back as they came.
    {"Latin1Byte", "[Option]\nTitleHeight=2\xB0\nBorderWidth=3\n", kDefaultShowKey, kDefaultLockKey, "2\xEF\xBF\xBD",
     "3", "[Option]\nTitleHeight=2\xB0\nBorderWidth=3\n[HotKey]\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n"},
    {"Gb2312Bytes", "[HotKey]\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n[Option]\nTitleHeight=\xB6\xFE\xCA\xAE\nBorderWidth=3\n",
     kDefaultShowKey, kDefaultLockKey, "\xEF\xBF\xBD\xEF\xBF\xBD\xCA\xAE", "3", "="},
    {"CrOnly", "[HotKey]\rShowKey=Ctrl+W\rLockKey=Ctrl+K\r[Option]\rTitleHeight=25\rBorderWidth=4\r", kCodeCtrl | 'W',
     kCodeCtrl | 'K', "25", "4", "="},
    {"CrOnlyMissingValues", "[HotKey]\rShowKey=Ctrl+W\r", kCodeCtrl | 'W', kDefaultLockKey, "20", "3",
     "[HotKey]\rShowKey=Ctrl+W\rLockKey=Ctrl+L\r[Option]\rTitleHeight=20\rBorderWidth=3\r"},
    {"MixedLineEnds", "[HotKey]\r\nShowKey=Ctrl+W\nLockKey=Ctrl+K\r[Option]\n\rTitleHeight=25\r\nBorderWidth=4",
     kCodeCtrl | 'W', kCodeCtrl | 'K', "25", "4", "="},
    {"Quotes",
     "[HotKey]\r\nShowKey=\"Ctrl+W\"\r\nLockKey='Ctrl+K'\r\n[Option]\r\nTitleHeight=\"25\"\r\nBorderWidth= '4' \r\n",
     kCodeCtrl | 'W', kCodeCtrl | 'K', "25", "4", "="},
    {"DuplicatedSectionsAndKeys",
     "[HotKey]\nShowKey=Ctrl+W\nshowkey=Ctrl+E\n[Option]\nTitleHeight=25\n[hotkey]\nLockKey=Ctrl+R\n[OPTION]\n"
     "BorderWidth=9\n",
     kCodeCtrl | 'W', kDefaultLockKey, "25", "3",
     "[HotKey]\nShowKey=Ctrl+W\nshowkey=Ctrl+E\nLockKey=Ctrl+L\n[Option]\nTitleHeight=25\nBorderWidth=3\n[hotkey]\n"
     "LockKey=Ctrl+R\n[OPTION]\nBorderWidth=9\n"},
    {"NulAndCrAfterValues",
     "[HotKey]\r\nShowKey=Ctrl+W\r\nLockKey=Ctrl+L\0tail\r\n[Option]\r\nTitleHeight=20\rjunk\r\n"
     "BorderWidth=3\0\0\r\n"s,
     kCodeCtrl | 'W', kDefaultLockKey, "20", "3", "="},
    {"LongLines", kLongComment + "[Option]\nTitleHeight=" + std::string(3000, '7') + "\nBorderWidth=3\n",
     kDefaultShowKey, kDefaultLockKey, std::string(2047, '7'), "3",
     kLongComment + "[Option]\nTitleHeight=" + std::string(3000, '7') +
         "\nBorderWidth=3\n[HotKey]\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n"},
    // Hot keys are written in their text form.
    {"HotKeyTextsMadeCanonical", "[HotKey]\nShowKey=alt+ctrl+shift+del\nLockKey = ^q\n", 57390, kDefaultShowKey, "20",
     "3", "[HotKey]\nShowKey=Shift+Ctrl+Alt+Del\nLockKey = Ctrl+Q\n[Option]\nTitleHeight=20\nBorderWidth=3\n"},
    {"UnknownKeyWrittenEmpty", "[HotKey]\nShowKey=Ctrl+Foo\nLockKey=Ctrl+L\n", 0, kDefaultLockKey, "20", "3",
     "[HotKey]\nShowKey=\nLockKey=Ctrl+L\n[Option]\nTitleHeight=20\nBorderWidth=3\n"},
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.Name;
}

class SettingsFiles : public SettingsTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SettingsFiles, ReadsTheValuesAndWritesBackOnlyWhatWasMissingOrCanonical) {
    const FileCase& c = GetParam();
    PutFile(file_, c.Bytes);
    Utf8FileCodec utf8;
    editShows_ = AsUnicodeEditShows;
    Read(utf8);
    EXPECT_EQ(values_.ShowKey, c.Show);
    EXPECT_EQ(values_.LockKey, c.Lock);
    EXPECT_EQ(values_.TitleHeight, c.TitleHeight);
    EXPECT_EQ(values_.BorderWidth, c.BorderWidth);
    Write(utf8);
    const std::string expected = c.Written == "=" ? c.Bytes : c.Written;
    EXPECT_TRUE(FileBytes(file_) == expected) << testing::PrintToString(FileBytes(file_));
    // And a second run changes nothing more.
    Read(utf8);
    Write(utf8);
    EXPECT_TRUE(FileBytes(file_) == expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFiles, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------

TEST_F(SettingsTest, ChangedValuesGoIntoTheUtf16FileAsUtf16) {
    const std::string before = Utf16("[Option]\r\nTitleHeight=\xE4\xBA\x8C\r\nBorderWidth=3\r\n");
    PutFile(file_, before);
    Read();  // the Latin-1 codec is not used for a UTF-16 file
    EXPECT_EQ(values_.TitleHeight, "\xE4\xBA\x8C");
    values_.TitleHeight = "\xE4\xB8\x89";  // the user types another character
    values_.ShowKey = kCodeCtrl | 'E';
    Write();
    EXPECT_TRUE(codec_.Calls.empty());
    EXPECT_EQ(FileBytes(file_), Utf16("[Option]\r\nTitleHeight=\xE4\xB8\x89\r\nBorderWidth=3\r\n[HotKey]\r\n"
                                      "ShowKey=Ctrl+E\r\nLockKey=Ctrl+L\r\n"));
}

TEST_F(SettingsTest, CodecIsAppliedBothWaysToAnAnsiFile) {
    PutFile(file_, "[Option]\r\nBorderWidth=\xB5\r\n");
    Read();
    EXPECT_EQ(values_.BorderWidth, "\xC2\xB5");
    EXPECT_EQ(values_.TitleHeight, "20");
    values_.TitleHeight = "\xC3\xA9t\xC3\xA9";  // "été" in UTF-8
    Write();
    EXPECT_EQ(FileBytes(file_),
              "[Option]\r\nBorderWidth=\xB5\r\nTitleHeight=\xE9t\xE9\r\n[HotKey]\r\n"
              "ShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n");
}

TEST_F(SettingsTest, WrittenValuesReadBack) {
    values_.ShowKey = kCodeAlt | kCodeCtrl | 0x24;  // Ctrl+Alt+Home
    values_.LockKey = 0;
    values_.TitleHeight = "0x1F";
    values_.BorderWidth = "-1";
    Write();
    EXPECT_EQ(FileBytes(file_),
              "[HotKey]\r\nShowKey=Ctrl+Alt+Home\r\nLockKey=\r\n[Option]\r\nTitleHeight=0x1F\r\nBorderWidth=-1\r\n");
    values_ = Settings{};
    Read();
    EXPECT_EQ(values_.ShowKey, kCodeAlt | kCodeCtrl | 0x24);
    EXPECT_EQ(values_.LockKey, 0);
    EXPECT_EQ(values_.TitleHeight, "0x1F");
    EXPECT_EQ(values_.BorderWidth, "-1");
}

// A default that comes from the control goes back into it as it was.
TEST_F(SettingsTest, MissingValueKeepsNonAsciiControlText) {
    values_.TitleHeight = "\xC3\xA9";
    Read();
    EXPECT_EQ(values_.TitleHeight, "\xC3\xA9");
}

// Inset text that is no number is only noticed when a lock is taken; until
// then it goes to the file and back exactly as typed, quotes of its own too.
TEST_F(SettingsTest, NonNumericInsetTextRoundTripsVerbatim) {
    const std::string texts[] = {"abc", "1 2",    "=",   ";x", "[Option]",          "20px",
                                 "$",   "\"25\"", "'a'", "\"", "\xC3\xA9t\xC3\xA9", std::string(kIniMaxValue, '9')};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        values_ = Settings{};
        values_.TitleHeight = text;
        values_.BorderWidth = text;
        Write();
        values_ = Settings{};
        Read();
        EXPECT_EQ(values_.TitleHeight, text);
        EXPECT_EQ(values_.BorderWidth, text);
        EXPECT_EQ(values_.ShowKey, kDefaultShowKey);
    }
}

// A text the user changed is written even when it reads as another one the
// edit showed before: only an untouched text keeps its bytes.
TEST_F(SettingsTest, EditedTextReplacesBytesTheEditCouldNotShow) {
    PutFile(file_, "[Option]\nTitleHeight=2\xB0\n");
    Utf8FileCodec utf8;
    editShows_ = AsUnicodeEditShows;
    Read(utf8);
    values_.TitleHeight = "25";
    Write(utf8);
    EXPECT_EQ(FileBytes(file_), "[Option]\nTitleHeight=25\nBorderWidth=3\n[HotKey]\nShowKey=Ctrl+Q\nLockKey=Ctrl+L\n");
}

// All or nothing: one replacement of the file with every value, or none.
TEST_F(SettingsTest, FailedWriteWritesNoValueAndLeavesTheFile) {
    const std::string before = "[HotKey]\r\nShowKey=Alt+F1\r\n";
    PutFile(file_, before);
    Read();
    values_.ShowKey = kCodeCtrl | 'E';
    values_.TitleHeight = "7";
    MakeReadOnly(file_);
    const fs::perms mode = fs::status(file_).permissions();
    EXPECT_EQ(WriteError(), "Unable to write to " + PathToUtf8(file_));
    EXPECT_EQ(FileBytes(file_), before);
    EXPECT_EQ(fs::status(file_).permissions(), mode);
    EXPECT_EQ(Entries(), std::vector<std::string>{kSettingsFileName});
}

TEST_F(SettingsTest, MissingFolderFailsAtTheWrite) {
    file_ = dir_ / "gone" / kSettingsFileName;
    Read();
    EXPECT_EQ(values_.ShowKey, kDefaultShowKey);
    EXPECT_EQ(WriteError(), "Unable to write to " + PathToUtf8(file_));
    EXPECT_TRUE(Entries().empty());
}

// The file changed while the program ran (an editor, another instance on
// another display): the exit makes only this run's changes, in the file as
// it is now; what the run did not change stays as the file now has it.
TEST_F(SettingsTest, ChangesMadeMeanwhileByAnotherProgramAreKept) {
    const std::string atStart = "[HotKey]\r\nShowKey=Alt+F1\r\nLockKey=ctrl+l\r\n[Option]\r\nTitleHeight=20\r\n";
    const struct {
        const char* Name;
        std::string Meanwhile;               // the file as another program left it
        std::function<void(Settings&)> Run;  // what the user changed
        std::string AtExit;
    } cases[] = {
        {"another key and section added, nothing changed here",
         "[HotKey]\r\nShowKey=Ctrl+E\r\nLockKey=ctrl+l\r\n[Other]\r\nx=1\r\n[Option]\r\nTitleHeight=20\r\n",
         [](Settings&) {},
         "[HotKey]\r\nShowKey=Ctrl+E\r\nLockKey=Ctrl+L\r\n[Other]\r\nx=1\r\n[Option]\r\nTitleHeight=20\r\n"
         "BorderWidth=3\r\n"},
        {"both changed the same value: this run's goes last",
         "[HotKey]\r\nShowKey=Ctrl+E\r\nLockKey=ctrl+l\r\n[Option]\r\nTitleHeight=30\r\n",
         [](Settings& c) { c.TitleHeight = "25"; },
         "[HotKey]\r\nShowKey=Ctrl+E\r\nLockKey=Ctrl+L\r\n[Option]\r\nTitleHeight=25\r\nBorderWidth=3\r\n"},
        {"a value missing at start, written meanwhile, stays",
         "[HotKey]\r\nShowKey=Alt+F1\r\nLockKey=ctrl+l\r\n[Option]\r\nTitleHeight=20\r\nBorderWidth=9\r\n",
         [](Settings& c) { c.ShowKey = kCodeCtrl | 'W'; },
         "[HotKey]\r\nShowKey=Ctrl+W\r\nLockKey=Ctrl+L\r\n[Option]\r\nTitleHeight=20\r\nBorderWidth=9\r\n"},
        {"a key spelt anew meanwhile keeps that spelling",
         "; mine\r\n[HotKey]\r\nShowKey=Alt+F1\r\nLockKey=^L\r\n[Option]\r\nTitleHeight=20\r\n", [](Settings&) {},
         "; mine\r\n[HotKey]\r\nShowKey=Alt+F1\r\nLockKey=^L\r\n[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n"},
        {"the file removed meanwhile: this run's change alone", "", [](Settings& c) { c.BorderWidth = "4"; },
         "[Option]\r\nBorderWidth=4\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PutFile(file_, atStart);
        values_ = Settings{};
        Read();
        if (c.Meanwhile.empty()) {
            fs::remove(file_);
        } else {
            PutFile(file_, c.Meanwhile);
        }
        c.Run(values_);
        Write();
        EXPECT_EQ(FileBytes(file_), c.AtExit);
    }
    // Unchanged meanwhile: the run's document as it always was.
    PutFile(file_, atStart);
    values_ = Settings{};
    Read();
    Write();
    EXPECT_EQ(FileBytes(file_),
              "[HotKey]\r\nShowKey=Alt+F1\r\nLockKey=Ctrl+L\r\n[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n");
}

// Every setting in one table: a run that changes nothing leaves every byte,
// and a run that changes one value changes its line alone.
TEST_F(SettingsTest, EachSettingChangedAloneChangesItsLineAlone) {
    const std::string original =
        "[HotKey]\r\nShowKey=Ctrl+W\r\nLockKey = Ctrl+K\r\nFreeKey=Ctrl+F\r\n[Option]\r\nTitleHeight=\"25\"\r\n"
        "BorderWidth=4\r\nClipTo=Client\r\nLanguage=EN\r\n[AutoLock]\r\ngame.exe=Monitor\r\nold.exe=Window\r\n";
    const struct {
        const char* Name;
        std::function<void(Settings&)> Change;
        std::string Line;  // as the file has it; empty: nothing changes
        std::string Becomes;
    } cases[] = {
        {"nothing", [](Settings&) {}, "", ""},
        {"the show key", [](Settings& s) { s.ShowKey = kCodeAlt | 0x70; }, "ShowKey=Ctrl+W", "ShowKey=Alt+F1"},
        {"the lock key", [](Settings& s) { s.LockKey = 0; }, "LockKey = Ctrl+K", "LockKey ="},
        {"the free key", [](Settings& s) { s.FreeKey = kCodeCtrl | 'G'; }, "FreeKey=Ctrl+F", "FreeKey=Ctrl+G"},
        {"the title height", [](Settings& s) { s.TitleHeight = "30"; }, "TitleHeight=\"25\"", "TitleHeight=\"30\""},
        {"the border width", [](Settings& s) { s.BorderWidth = ""; }, "BorderWidth=4", "BorderWidth="},
        {"the mode of the locks", [](Settings& s) { s.ClipTo = ClipMode::Monitor; }, "ClipTo=Client", "ClipTo=Monitor"},
        {"the language", [](Settings& s) { s.Language = "zh"; }, "Language=EN", "Language=zh"},
        {"the same language chosen", [](Settings& s) { s.Language = "en"; }, "", ""},
        {"a program's mode", [](Settings& s) { s.AutoLock.at(1).Mode = ClipMode::Client; }, "old.exe=Window",
         "old.exe=Client"},
        {"a program taken off", [](Settings& s) { s.AutoLock.erase(s.AutoLock.begin()); }, "game.exe=Monitor\r\n", ""},
        {"a program listed",
         [](Settings& s) {
             s.AutoLock.push_back({"new.exe", ClipMode::Window});
         },
         "old.exe=Window\r\n", "old.exe=Window\r\nnew.exe=Window\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PutFile(file_, original);
        values_ = Settings{};
        Read();
        EXPECT_EQ(values_.AutoLock.size(), 2u);
        values_.Language.reset();  // none until the user chooses
        c.Change(values_);
        const Settings now = values_;
        Write();
        std::string expected = original;
        if (!c.Line.empty()) {
            ASSERT_NE(expected.find(c.Line), std::string::npos);
            expected.replace(expected.find(c.Line), c.Line.size(), c.Becomes);
        }
        EXPECT_EQ(FileBytes(file_), expected);
        // The next run reads the values this one left, and writes nothing.
        values_ = Settings{};
        Read();
        if (!now.Language) values_.Language.reset();
        EXPECT_EQ(values_, now);
        Write();
        EXPECT_EQ(FileBytes(file_), expected);
    }
}

// Opening at start removes what a write killed halfway left behind (a
// minute ago or more: a younger one may be another instance's write).
TEST_F(SettingsTest, OpenRemovesStaleTemporaryFiles) {
    PutFile(dir_ / ".Quorvelle.ini.qvtmp-k1LLed", "[HotKey]\r\nSho");
    PutFile(dir_ / "Quorvelle.ini.bak", "kept");
    PutFile(dir_ / ".Quorvelle.ini.backup", "the user's own copy");
    for (const char* name : {".Quorvelle.ini.qvtmp-k1LLed", ".Quorvelle.ini.backup"}) {
        test::Age(dir_ / name, std::chrono::minutes(1) + std::chrono::seconds(5));
    }
    Read();
    std::vector<std::string> left = Entries();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".Quorvelle.ini.backup", "Quorvelle.ini.bak"}));
}

}  // namespace
}  // namespace quorvelle
