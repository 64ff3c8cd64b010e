// Every value the settings file keeps, as one value: read once at start from
// one document, and written once at exit with only what this run changed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hotkeys/HotKeyText.h"
#include "lock/AutoLock.h"
#include "lock/ClipMode.h"
#include "settings/FileTextCodec.h"
#include "settings/IniFile.h"

namespace quorvelle {

// Sections and keys of the settings file.
constexpr const char* kSectionHotKey = "HotKey";
constexpr const char* kKeyShowKey = "ShowKey";
constexpr const char* kKeyLockKey = "LockKey";
constexpr const char* kKeyFreeKey = "FreeKey";
constexpr const char* kSectionOption = "Option";
constexpr const char* kKeyTitleHeight = "TitleHeight";
constexpr const char* kKeyBorderWidth = "BorderWidth";
constexpr const char* kKeyLanguage = "Language";
constexpr const char* kKeyClipTo = "ClipTo";          // the mode of the hot key's locks
constexpr const char* kSectionAutoLock = "AutoLock";  // a program per key, its mode as the value
constexpr const char* kSettingsFileName = "Quorvelle.ini";

// The values of the settings, as the program holds them.
struct Settings {
    HotKeyCode ShowKey = kDefaultShowKey;
    HotKeyCode LockKey = kDefaultLockKey;
    HotKeyCode FreeKey = 0;  // the key held to free the cursor; none by default
    // The two inset edits' texts, as typed: a text that is no number is only
    // noticed when a lock is taken.
    std::string TitleHeight = "20";
    std::string BorderWidth = "3";
    ClipMode ClipTo = ClipMode::Window;
    std::vector<AutoLockProgram> AutoLock;  // each program once, ASCII case aside
    // "zh" or "en". Read: none when the file names no language we know,
    // which then stays in the file as it was. At exit: none until the user
    // chose one.
    std::optional<std::string> Language;

    friend bool operator==(const Settings&, const Settings&) = default;
};

// A key of [AutoLock] as the file spells it, with its value or the program
// it names.
struct AutoLockLine {
    std::string Program;
    std::string Value;

    friend bool operator==(const AutoLockLine&, const AutoLockLine&) = default;
};

// What the start read: the values, and what the file held for each, the base
// of what the exit writes. An edit can show a text as other bytes than the
// file held (a byte that is no UTF-8, a character outside the code page, the
// cut at 2047), and a value the user did not touch goes back as the bytes it
// came from.
struct SettingsRead {
    // The values the start takes. The form puts into TitleHeight and
    // BorderWidth what its edits show once given them (see ShownInsets).
    // Before any read, none at all: an exit then writes every value.
    Settings Values{0, 0, 0, {}, {}, ClipMode::Window, {}, std::nullopt};
    // Each value's bytes in the file as read; none when missing.
    std::optional<std::string> ShowKeyInFile;
    std::optional<std::string> LockKeyInFile;
    std::optional<std::string> FreeKeyInFile;
    std::optional<std::string> TitleHeightInFile;
    std::optional<std::string> BorderWidthInFile;
    // The file's FreeKey when it names no key (Foo, Ctrl+): kept in the file
    // as it stands, and named among the keys that were refused.
    std::string UnreadFreeKey;
    // Each program read from a key that is not ASCII, with the key's bytes
    // as the file spells them, so that the exit changes or removes that very
    // line; an ASCII key is its program's name in any code page.
    std::vector<AutoLockLine> AutoLockKeys;  // {program, key bytes}

    // The inset texts as the edits show them right after the start.
    void ShownInsets(std::string titleHeight, std::string borderWidth) {
        Values.TitleHeight = std::move(titleHeight);
        Values.BorderWidth = std::move(borderWidth);
    }
};

// Reads every value; one the file does not hold is the one of `defaults`
// (an inset text cut as a value read is). `codec` is the file's for an
// 8-bit file; a UTF-16 file's values are UTF-8.
SettingsRead ReadSettings(const IniDocument& document, const Settings& defaults, KeyNameSource& names,
                          FileTextCodec& codec);

// Writes into the document what `now` changed from `read`, and what the
// document still holds as `read` found it where this program writes it in
// its own form. Applied to the file as read, or to its bytes of now when
// another program changed it meanwhile: a value this run did not change
// stays as that program left it. A value that reads as the file's leaves its
// line as it was; every other byte stays.
// - ShowKey and LockKey: in their text form when changed, or when the line
//   is still as read (missing then and now included).
// - TitleHeight and BorderWidth: when the text differs from what the edit
//   showed, or when missing then and now; an untouched text keeps its bytes,
//   those the edit could not show and a tail beyond the cut included.
// - FreeKey: when this run chose another key, or when the line is still as
//   read and named a key; one that names no key stays.
// - Language: only when the user chose one that differs from the one read.
// - ClipTo: only when another mode was chosen. [AutoLock]: keys set for
//   programs listed anew or in another mode and removed for programs taken
//   off (see WriteLockSettings).
// A new file gets the hot keys and insets first, then the lock's choices,
// then the free key and the language.
void WriteSettings(IniDocument& document, KeyNameSource& names, FileTextCodec& codec, const SettingsRead& read,
                   const Settings& now);

// The settings file of one run: opened at start, saved at exit.
class SettingsStore {
public:
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // At start, while the single-instance guard is held: removes what a
    // killed write left behind, then reads the file once.
    void Open(const std::string& path, const std::string& newline);
    bool IsOpen() const { return file_ != nullptr; }

    // Both need the store open.
    SettingsRead Read(const Settings& defaults, KeyNameSource& names, FileTextCodec& codec) const;
    // All or nothing: the file is replaced once with every value, or (failing
    // with Error("Unable to write to <path>")) left as it was. The merge may
    // run twice, the second time on the file's bytes of now when the file
    // changed since it was read.
    [[nodiscard]] Failure Write(KeyNameSource& names, FileTextCodec& codec, const SettingsRead& read,
                                const Settings& now);

    IniFile& File() { return *file_; }

private:
    std::unique_ptr<IniFile> file_;
};

}  // namespace quorvelle
