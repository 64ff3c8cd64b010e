/*
 * Checks how the clip mode and the auto-lock list travel between the settings file's bytes and the
 * values in memory. The text is parsed into an IniDocument, a codec turns its bytes into UTF-8
 * names, and the SettingsRead taken from it is later compared with the current Settings, so that
 * the write touches just the lines whose value differs. The read must therefore come before the
 * write and be handed to it. Program names are compared with ASCII case ignored, while the file's
 * own spelling, spacing, comments and line ends are kept.
 */
#include <gtest/gtest.h>

#include "settings/LockSettings.h"
#include "tests/support/AsciiKeyNames.h"
#include "tests/support/TestFiles.h"
#include "tests/unit/Fakes.h"

namespace quorvelle {
namespace {

// The lock's part of what the start reads.
SettingsRead ReadLock(const IniDocument& document, FileTextCodec& codec) {
    SettingsRead read;
    ReadLockSettings(document, codec, read);
    return read;
}

// Sets just the two lock fields; everything else in Settings keeps its default and stays out of
// what WriteLockSettings writes, as the file made from an empty one below shows.
Settings LockChoices(ClipMode clipTo, std::vector<AutoLockProgram> programs) {
    Settings now;
    now.ClipTo = clipTo;
    now.AutoLock = std::move(programs);
    return now;
}

// The match ignores case, as monitor shows. A missing key, an empty value and an unknown word all
// fall back to Window rather than failing.
TEST(LockSettings, ClipToReadsAsItsModeAndAnythingElseAsWindow) {
    const struct {
        std::optional<std::string> Value;
        ClipMode Mode;
    } cases[] = {
        {std::nullopt, ClipMode::Window}, {"Client", ClipMode::Client},     {"monitor", ClipMode::Monitor},
        {"", ClipMode::Window},           {"Fullscreen", ClipMode::Window},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClipModeSetting(c.Value), c.Mode) << c.Value.value_or("(missing)");
    }
}

TEST(LockSettings, TheAutoLockSectionListsEachProgramOnceWithItsMode) {
    // An unknown mode does not drop the line: old.exe is listed with Window. A repeated name drops
    // the later line even though its mode differs, so GAME.EXE=Monitor leaves game.exe at Client.
    const std::vector<AutoLockLine> lines = {
        {"game.exe", "Client"},   {"Diablo II.exe", "Monitor"},
        {"old.exe", "Somewhere"}, {"GAME.EXE", "Monitor"},  // the same program again: the first decides
        {"游戏.exe", "window"},
    };
    EXPECT_EQ(ReadAutoLockList(lines), (std::vector<AutoLockProgram>{{"game.exe", ClipMode::Client},
                                                                     {"Diablo II.exe", ClipMode::Monitor},
                                                                     {"old.exe", ClipMode::Window},
                                                                     {"游戏.exe", ClipMode::Window}}));
}

TEST(LockSettings, OnlyWhatTheUserChangedIsWrittenBack) {
    const std::vector<AutoLockProgram> read = {{"game.exe", ClipMode::Client}, {"old.exe", ClipMode::Window}};
    // Now is the list at exit. Set holds the entries to write, new or with another mode; Removed
    // holds the names to take out, spelt as they were read.
    const struct {
        const char* Name;
        std::vector<AutoLockProgram> Now;
        std::vector<AutoLockProgram> Set;
        std::vector<std::string> Removed;
    } cases[] = {
        {"nothing changed", read, {}, {}},
        {"one added", {read[0], read[1], {"new.exe", ClipMode::Monitor}}, {{"new.exe", ClipMode::Monitor}}, {}},
        {"one taken off", {read[0]}, {}, {"old.exe"}},
        {"taken off and listed again, another spelling", {read[0], {"OLD.exe", ClipMode::Window}}, {}, {}},
        {"listed again in another mode", {read[0], {"Old.exe", ClipMode::Client}}, {{"Old.exe", ClipMode::Client}}, {}},
        {"all gone", {}, {}, {"game.exe", "old.exe"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Names are paired without regard to case before modes are compared. OLD.exe in Window
        // against old.exe in Window is therefore no change, while Old.exe in Client goes into Set
        // with the new spelling and old.exe stays out of Removed.
        const AutoLockChanges changes = ChangedAutoLocks(read, c.Now);
        EXPECT_EQ(changes.Set, c.Set);
        EXPECT_EQ(changes.Removed, c.Removed);
        EXPECT_EQ(changes.Empty(), c.Set.empty() && c.Removed.empty());
    }
}

// A list of many programs is compared by name, ASCII case aside, as a short
// one is.
TEST(LockSettings, ALongListChangesOnlyWhatTheUserChanged) {
    std::vector<AutoLockProgram> read;
    for (int i = 0; i < 100; ++i) read.push_back({"p" + std::to_string(i) + ".exe", ClipMode::Client});
    std::vector<AutoLockProgram> now;
    for (const AutoLockProgram& entry : read) {
        if (entry.Name == "p7.exe") continue;  // taken off
        now.push_back(entry);
    }
    // p7.exe is missing from now, so from index 7 on each entry sits one lower than in read:
    // now[3] is still p3.exe, but now[49] is p50.exe.
    now[3].Name = "P3.EXE";                        // spelt otherwise: the same program
    now[49] = {"P50.EXE", ClipMode::Monitor};      // another mode
    now.push_back({"new.exe", ClipMode::Window});  // listed anew
    const AutoLockChanges changes = ChangedAutoLocks(read, now);
    EXPECT_EQ(changes.Set,
              (std::vector<AutoLockProgram>{{"P50.EXE", ClipMode::Monitor}, {"new.exe", ClipMode::Window}}));
    EXPECT_EQ(changes.Removed, std::vector<std::string>{"p7.exe"});
    EXPECT_TRUE(ChangedAutoLocks(read, read).Empty());
}

TEST(LockSettings, ReadFromTheDocumentInTheFilesEncoding) {
    test::Latin1Codec latin1;
    // Section and key names match without case, spaces around the equals sign are dropped and the
    // comment line lists nothing. An auto-lock line with no value still lists its program, as
    // Window.
    const IniDocument document = IniDocument::Parse(
        "[option]\r\nclipto = monitor\r\n[AUTOLOCK]\r\n; games\r\nGame.exe=Client\r\nj\xe4ger.exe = Window\r\n"
        "empty.exe=\r\n");
    test::AsciiKeyNames names;
    const Settings read = ReadSettings(document, Settings{}, names, latin1).Values;
    EXPECT_EQ(read.ClipTo, ClipMode::Monitor);
    EXPECT_EQ(read.AutoLock, (std::vector<AutoLockProgram>{{"Game.exe", ClipMode::Client},
                                                           {"j\xc3\xa4ger.exe", ClipMode::Window},
                                                           {"empty.exe", ClipMode::Window}}));
    const Settings none =
        ReadSettings(IniDocument::Parse("[HotKey]\r\nShowKey=Ctrl+Q\r\n"), Settings{}, names, latin1).Values;
    EXPECT_EQ(none.ClipTo, ClipMode::Window);
    EXPECT_TRUE(none.AutoLock.empty());
}

// ClipTo=Sideways reads as Window. Choosing Window is then no change and the line keeps its
// unknown word; choosing Client is one and replaces it.
TEST(LockSettings, WritingChangesOnlyWhatChangedAndKeepsEveryOtherByte) {
    test::Latin1Codec latin1;
    const std::string original =
        "[Option]\r\nClipTo=Sideways\r\nTitleHeight=20\r\n[AutoLock]\r\n; kept\r\nGAME.EXE = Client\r\n"
        "old.exe=Monitor\r\n[Tail]\r\nx=y\r\n";
    // A changed mode replaces the value alone, so the line keeps its key as GAME.EXE with the
    // spaces around the equals sign, though the program is given as game.exe. A new program goes
    // at the end of its section, ahead of [Tail], with its name turned back into the file's
    // encoding.
    const struct {
        const char* Name;
        ClipMode ClipTo;
        std::vector<AutoLockProgram> Programs;
        std::string Written;
    } cases[] = {
        {"nothing changed: an unknown mode stays as it was",
         ClipMode::Window,
         {{"GAME.EXE", ClipMode::Client}, {"old.exe", ClipMode::Monitor}},
         original},
        {"another mode chosen",
         ClipMode::Client,
         {{"GAME.EXE", ClipMode::Client}, {"old.exe", ClipMode::Monitor}},
         "[Option]\r\nClipTo=Client\r\nTitleHeight=20\r\n[AutoLock]\r\n; kept\r\nGAME.EXE = Client\r\n"
         "old.exe=Monitor\r\n[Tail]\r\nx=y\r\n"},
        {"one program off, one on",
         ClipMode::Window,
         {{"GAME.EXE", ClipMode::Client}, {"j\xc3\xa4ger.exe", ClipMode::Window}},
         "[Option]\r\nClipTo=Sideways\r\nTitleHeight=20\r\n[AutoLock]\r\n; kept\r\nGAME.EXE = Client\r\n"
         "j\xe4ger.exe=Window\r\n[Tail]\r\nx=y\r\n"},
        {"a mode changed in place",
         ClipMode::Window,
         {{"game.exe", ClipMode::Monitor}, {"old.exe", ClipMode::Monitor}},
         "[Option]\r\nClipTo=Sideways\r\nTitleHeight=20\r\n[AutoLock]\r\n; kept\r\nGAME.EXE = Monitor\r\n"
         "old.exe=Monitor\r\n[Tail]\r\nx=y\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Writing alters the document, so each case parses the original anew.
        IniDocument document = IniDocument::Parse(original);
        const SettingsRead read = ReadLock(document, latin1);
        WriteLockSettings(document, latin1, read, LockChoices(c.ClipTo, c.Programs));
        EXPECT_EQ(document.Serialize(), c.Written);
    }
    // A file without the sections gets them only when something is chosen.
    IniDocument empty = IniDocument::Parse("");
    // An empty document reads as Window and an empty list, the same as Settings{}, so nothing
    // differs and no section is made.
    WriteLockSettings(empty, latin1, ReadLock(empty, latin1), Settings{});
    EXPECT_EQ(empty.Serialize(), "");
    WriteLockSettings(empty, latin1, ReadLock(empty, latin1),
                      LockChoices(ClipMode::Client, {{"game.exe", ClipMode::Client}}));
    EXPECT_EQ(empty.Serialize(), "[Option]\r\nClipTo=Client\r\n[AutoLock]\r\ngame.exe=Client\r\n");
}

// A program name the file's code page cannot hold is never written as
// "??.exe": a file of ASCII alone (or none) becomes UTF-16 with its mark,
// any other keeps its encoding and lists nothing.
TEST(LockSettings, ANameTheCodePageCannotHoldMakesTheFileUtf16OrIsNotListed) {
    const std::string game = "\xE6\xB8\xB8\xE6\x88\x8F.exe";  // 游戏.exe
    const struct {
        const char* Name;
        std::string File;
        std::string Program;
        bool CanList;
        std::string Written;
    } cases[] = {
        {"no file yet", "", game, true, test::Utf16("[AutoLock]\r\n" + game + "=Client\r\n")},
        {"ASCII alone", "[HotKey]\nShowKey=Ctrl+Q\n", game, true,
         test::Utf16("[HotKey]\nShowKey=Ctrl+Q\n[AutoLock]\n" + game + "=Client\n")},
        {"another 8-bit text", "[AutoLock]\r\nj\xe4ger.exe=Window\r\n", game, false,
         "[AutoLock]\r\nj\xe4ger.exe=Window\r\n"},
        {"UTF-16 already", test::Utf16("[AutoLock]\r\n"), game, true,
         test::Utf16("[AutoLock]\r\n" + game + "=Client\r\n")},
        {"a name the code page holds", "[AutoLock]\r\nj\xe4ger.exe=Window\r\n", "\xC3\xBC.exe", true,
         "[AutoLock]\r\nj\xe4ger.exe=Window\r\n\xFC.exe=Client\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::Latin1Codec latin1;
        // A new section takes the line end the file already uses: the LF file gets LF, while an
        // empty one gets CRLF.
        IniDocument document = IniDocument::Parse(c.File);
        const SettingsRead read = ReadLock(document, latin1);
        EXPECT_EQ(CanListProgram(document, latin1, c.Program), c.CanList);
        Settings now = read.Values;
        now.AutoLock.push_back({c.Program, ClipMode::Client});
        WriteLockSettings(document, latin1, read, now);
        EXPECT_TRUE(document.Serialize() == c.Written);
    }
}

// Notepad saves UTF-8 without a mark: a key that is valid UTF-8 lists the
// program its UTF-8 reading names too, and the exit changes that very line.
TEST(LockSettings, AUtf8KeyInAnAnsiFileMatchesBothReadings) {
    const std::string game = "\xE6\xB8\xB8\xE6\x88\x8F.exe";  // 游戏.exe as UTF-8 bytes
    const std::string file = "[AutoLock]\r\n" + game + "=Client\r\nj\xe4ger.exe=Window\r\nplain.exe=Monitor\r\n";
    test::Latin1Codec latin1;
    IniDocument document = IniDocument::Parse(file);
    const SettingsRead read = ReadLock(document, latin1);
    // Latin-1 gives every byte a character, so the UTF-8 key also has a reading with six
    // characters before .exe. Byte E4 followed by g is not valid UTF-8, and plain.exe reads the
    // same both ways, so those lines list one program each.
    const std::string asLatin1 = latin1.FromFile(game);
    EXPECT_EQ(read.Values.AutoLock, (std::vector<AutoLockProgram>{{asLatin1, ClipMode::Client},
                                                                  {game, ClipMode::Client},
                                                                  {"j\xC3\xA4ger.exe", ClipMode::Window},
                                                                  {"plain.exe", ClipMode::Monitor}}));
    // Its mode changed: the line it came from changes.
    Settings now = read.Values;
    // Entry 1 is the UTF-8 reading; entry 0, the Latin-1 reading of the same line, still says
    // Client. The reading that changed decides, and the line becomes Monitor.
    now.AutoLock[1].Mode = ClipMode::Monitor;
    // The write goes to a copy, so the removal below starts from the file as read.
    IniDocument changed = document;
    WriteLockSettings(changed, latin1, read, now);
    EXPECT_EQ(changed.Serialize(),
              "[AutoLock]\r\n" + game + "=Monitor\r\nj\xe4ger.exe=Window\r\nplain.exe=Monitor\r\n");
    // Taken off the list: that line goes.
    now = read.Values;
    // The Latin-1 reading stays in the list, yet the line is removed: losing one of its two
    // readings is enough.
    now.AutoLock.erase(now.AutoLock.begin() + 1);
    WriteLockSettings(document, latin1, read, now);
    EXPECT_EQ(document.Serialize(), "[AutoLock]\r\nj\xe4ger.exe=Window\r\nplain.exe=Monitor\r\n");
    // Where both readings are the same (UTF-8 as the file's own), one program.
    Utf8FileCodec utf8;
    EXPECT_EQ(ReadLock(IniDocument::Parse(file), utf8).Values.AutoLock.size(), 3u);
}

}  // namespace
}  // namespace quorvelle
