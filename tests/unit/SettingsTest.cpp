// The four settings: read into the controls at creation and written back from
// them at destruction, through the real INI file in a folder of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "settings/FileReplace.h"
#include "settings/Settings.h"
#include "support/AsciiKeyNames.h"
#include "support/TestFiles.h"

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

using Log = std::vector<std::string>;

using test::FileBytes;
using test::MakeReadOnly;
using test::PutFile;

// The controls as the layout sets them up, recording each call.
class FakeControls : public SettingsControls {
public:
    HotKeyCode Show = kDefaultShowKey;
    HotKeyCode Lock = kDefaultLockKey;
    std::string TitleHeight = "20";
    std::string BorderWidth = "3";
    Log Calls;

    HotKeyCode ShowKey() override {
        Calls.push_back("ShowKey");
        return Show;
    }
    void SetShowKey(HotKeyCode code) override {
        Calls.push_back("SetShowKey " + std::to_string(code));
        Show = code;
    }
    HotKeyCode LockKey() override {
        Calls.push_back("LockKey");
        return Lock;
    }
    void SetLockKey(HotKeyCode code) override {
        Calls.push_back("SetLockKey " + std::to_string(code));
        Lock = code;
    }
    std::string TitleHeightText() override {
        Calls.push_back("TitleHeightText");
        return TitleHeight;
    }
    void SetTitleHeightText(const std::string& text) override {
        Calls.push_back("SetTitleHeightText " + text);
        TitleHeight = text;
    }
    std::string BorderWidthText() override {
        Calls.push_back("BorderWidthText");
        return BorderWidth;
    }
    void SetBorderWidthText(const std::string& text) override {
        Calls.push_back("SetBorderWidthText " + text);
        BorderWidth = text;
    }
};

// Only the fixed names of the text form, compared with ASCII case ignored.
using test::AsciiKeyNames;

// Latin-1 in the file, UTF-8 in the program, as a code page would be; logs
// each conversion and can act before a given ToFile call returns.
class Latin1Codec : public FileTextCodec {
public:
    Log Calls;
    std::function<void(int)> BeforeToFile;  // given the 1-based call number
    int ToFileCount = 0;

    std::string ToFile(const std::string& utf8) override {
        ++ToFileCount;
        if (BeforeToFile) BeforeToFile(ToFileCount);
        Calls.push_back("ToFile " + utf8);
        std::string out;
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
                out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
            } else {
                out += static_cast<char>(c);
            }
        }
        return out;
    }
    std::string FromFile(const std::string& bytes) override {
        std::string out;
        for (const char ch : bytes) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 0x80) {
                out += ch;
            } else {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        Calls.push_back("FromFile " + out);
        return out;
    }
};

class SettingsTest : public ::testing::Test {
protected:
    test::TempDir temp_{"quorvelle-settings"};

    void Read() {
        const IniFile ini(file_);
        ReadSettings(ini, controls_, names_, codec_);
    }
    void Write() {
        IniFile ini(file_);
        WriteSettings(ini, controls_, names_, codec_);
    }
    std::optional<std::string> WriteError() {
        try {
            Write();
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::nullopt;
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(PathToUtf8(entry.path().filename()));
        return names;
    }

    const fs::path& dir_ = temp_.Path();
    fs::path file_ = dir_ / kSettingsFileName;
    FakeControls controls_;
    AsciiKeyNames names_;
    Latin1Codec codec_;
};

const char* const kDefaultFile =
    "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n[Option]\r\nTitleHeight=20\r\nBorderWidth=3\r\n";

TEST_F(SettingsTest, NoFileLeavesTheControlsAsTheyWere) {
    Read();
    EXPECT_EQ(controls_.Show, 16465);
    EXPECT_EQ(controls_.Lock, 16460);
    EXPECT_EQ(controls_.TitleHeight, "20");
    EXPECT_EQ(controls_.BorderWidth, "3");
    EXPECT_FALSE(fs::exists(file_));
}

// Each value in turn, the control's current value as its default.
TEST_F(SettingsTest, ReadsInOrderWithTheControlsAsDefaults) {
    controls_.Show = kCodeShift | 0x70;  // Shift+F1
    controls_.Lock = 0;
    controls_.TitleHeight = "7";
    controls_.BorderWidth = "";
    Read();
    EXPECT_EQ(controls_.Calls, (Log{"ShowKey", "SetShowKey 8304", "LockKey", "SetLockKey 0", "TitleHeightText",
                                    "SetTitleHeightText 7", "BorderWidthText", "SetBorderWidthText "}));
    EXPECT_EQ(codec_.Calls, (Log{"ToFile Shift+F1", "FromFile Shift+F1", "ToFile ", "FromFile ", "ToFile 7",
                                 "FromFile 7", "ToFile ", "FromFile "}));
}

TEST_F(SettingsTest, ReadsTheFileOverTheControls) {
    PutFile(file_, "[hotkey]\r\nlockkey = Alt+F12 \r\nshowkey=Shift+Ctrl+Del\r\n[OPTION]\r\nBorderWidth=-4\r\n");
    Read();
    EXPECT_EQ(controls_.Show, kCodeShift | kCodeCtrl | 0x2E);
    EXPECT_EQ(controls_.Lock, kCodeAlt | 0x7B);
    EXPECT_EQ(controls_.TitleHeight, "20");  // missing: kept
    EXPECT_EQ(controls_.BorderWidth, "-4");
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
    EXPECT_EQ(controls_.Show, c.Code);
    EXPECT_EQ(controls_.Lock, c.Code);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsHotKeyText, ::testing::ValuesIn(kHotKeyTexts),
                         [](const ::testing::TestParamInfo<HotKeyTextCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST_F(SettingsTest, EmptyTitleHeightReadsAsEmpty) {
    PutFile(file_, "[Option]\r\nTitleHeight=\r\n");
    Read();
    EXPECT_EQ(controls_.TitleHeight, "");
    EXPECT_EQ(controls_.BorderWidth, "3");
}

TEST_F(SettingsTest, FirstRunWritesTheSixDefaultLines) {
    Write();
    EXPECT_EQ(FileBytes(file_), kDefaultFile);
    EXPECT_EQ(controls_.Calls, (Log{"ShowKey", "LockKey", "TitleHeightText", "BorderWidthText"}));
    EXPECT_EQ(Entries(), std::vector<std::string>{kSettingsFileName});
}

TEST_F(SettingsTest, EveryValueIsWrittenChangedOrNot) {
    PutFile(file_,
            "; mine\r\n[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n[Option]\r\nTitleHeight=20\r\n"
            "BorderWidth=3\r\n[Other]\r\nx=1\r\n");
    const std::string before = FileBytes(file_);
    Write();
    EXPECT_EQ(FileBytes(file_), before);
    EXPECT_EQ(codec_.Calls, (Log{"ToFile Ctrl+Q", "ToFile Ctrl+L", "ToFile 20", "ToFile 3"}));
}

TEST_F(SettingsTest, WrittenValuesReadBack) {
    controls_.Show = kCodeAlt | kCodeCtrl | 0x24;  // Ctrl+Alt+Home
    controls_.Lock = 0;
    controls_.TitleHeight = "0x1F";
    controls_.BorderWidth = "-1";
    Write();
    EXPECT_EQ(FileBytes(file_),
              "[HotKey]\r\nShowKey=Ctrl+Alt+Home\r\nLockKey=\r\n[Option]\r\nTitleHeight=0x1F\r\nBorderWidth=-1\r\n");
    FakeControls fresh;
    controls_ = fresh;
    Read();
    EXPECT_EQ(controls_.Show, kCodeAlt | kCodeCtrl | 0x24);
    EXPECT_EQ(controls_.Lock, 0);
    EXPECT_EQ(controls_.TitleHeight, "0x1F");
    EXPECT_EQ(controls_.BorderWidth, "-1");
}

// Inset text that is no number is only noticed when a lock is taken; until
// then it goes to the file and back exactly as typed.
TEST_F(SettingsTest, NonNumericInsetTextRoundTripsVerbatim) {
    const std::string texts[] = {
        "abc", "1 2", "=", ";x", "[Option]", "20px", "$", "\xC3\xA9t\xC3\xA9", std::string(kIniMaxValue, '9')};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        controls_ = FakeControls{};
        controls_.TitleHeight = text;
        controls_.BorderWidth = text;
        Write();
        controls_ = FakeControls{};
        Read();
        EXPECT_EQ(controls_.TitleHeight, text);
        EXPECT_EQ(controls_.BorderWidth, text);
        EXPECT_EQ(controls_.Show, kDefaultShowKey);
    }
}

TEST_F(SettingsTest, CodecIsAppliedBothWays) {
    controls_.TitleHeight = "\xC3\xA9t\xC3\xA9";  // "été" in UTF-8
    Write();
    EXPECT_NE(FileBytes(file_).find("TitleHeight=\xE9t\xE9\r\n"), std::string::npos);
    PutFile(file_, "[Option]\r\nBorderWidth=\xB5\r\n");
    controls_ = FakeControls{};
    Read();
    EXPECT_EQ(controls_.BorderWidth, "\xC2\xB5");
    EXPECT_EQ(controls_.TitleHeight, "20");
}

// A default that passes through the codec comes back as it was.
TEST_F(SettingsTest, MissingValueKeepsNonAsciiControlText) {
    controls_.TitleHeight = "\xC3\xA9";
    Read();
    EXPECT_EQ(controls_.TitleHeight, "\xC3\xA9");
}

TEST_F(SettingsTest, FirstWriteFailingStopsTheRest) {
    const std::string before = "[HotKey]\r\nShowKey=Alt+F1\r\n";
    PutFile(file_, before);
    MakeReadOnly(file_);
    const fs::perms mode = fs::status(file_).permissions();
    EXPECT_EQ(WriteError(), "Unable to write to " + PathToUtf8(file_));
    EXPECT_EQ(controls_.Calls, Log{"ShowKey"});
    EXPECT_EQ(FileBytes(file_), before);
    EXPECT_EQ(fs::status(file_).permissions(), mode);
    EXPECT_EQ(Entries(), std::vector<std::string>{kSettingsFileName});
}

TEST_F(SettingsTest, LaterWriteFailingKeepsTheEarlierOnesAndStops) {
    codec_.BeforeToFile = [this](int call) {
        if (call == 3) MakeReadOnly(file_);
    };
    EXPECT_EQ(WriteError(), "Unable to write to " + PathToUtf8(file_));
    EXPECT_EQ(controls_.Calls, (Log{"ShowKey", "LockKey", "TitleHeightText"}));
    EXPECT_EQ(FileBytes(file_), "[HotKey]\r\nShowKey=Ctrl+Q\r\nLockKey=Ctrl+L\r\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{kSettingsFileName});
}

TEST_F(SettingsTest, MissingFolderFailsAtTheFirstWrite) {
    file_ = dir_ / "gone" / kSettingsFileName;
    Read();
    EXPECT_EQ(controls_.Show, kDefaultShowKey);
    controls_.Calls.clear();
    EXPECT_EQ(WriteError(), "Unable to write to " + PathToUtf8(file_));
    EXPECT_EQ(controls_.Calls, Log{"ShowKey"});
    EXPECT_TRUE(Entries().empty());
}

}  // namespace
}  // namespace quorvelle
