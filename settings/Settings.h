// The four settings values: read into the form's controls at creation and
// written back from them at destruction, through one document read once and
// saved once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hotkeys/HotKeyText.h"
#include "settings/IniFile.h"

namespace quorvelle {

// Sections and keys of the settings file.
constexpr const char* kSectionHotKey = "HotKey";
constexpr const char* kKeyShowKey = "ShowKey";
constexpr const char* kKeyLockKey = "LockKey";
constexpr const char* kSectionOption = "Option";
constexpr const char* kKeyTitleHeight = "TitleHeight";
constexpr const char* kKeyBorderWidth = "BorderWidth";
constexpr const char* kSettingsFileName = "Quorvelle.ini";
constexpr const char* kKeyFreeKey = "FreeKey";    // in [HotKey]
constexpr const char* kKeyLanguage = "Language";  // in [Option]

// The controls the settings live in (hkShow, hkLock, edtTH, edtBW).
class SettingsControls {
public:
    virtual ~SettingsControls() = default;
    virtual HotKeyCode ShowKey() = 0;
    virtual void SetShowKey(HotKeyCode code) = 0;  // raises no change event
    virtual HotKeyCode LockKey() = 0;
    virtual void SetLockKey(HotKeyCode code) = 0;
    virtual std::string TitleHeightText() = 0;
    virtual void SetTitleHeightText(const std::string& text) = 0;
    virtual std::string BorderWidthText() = 0;
    virtual void SetBorderWidthText(const std::string& text) = 0;
};

// Portable strings are UTF-8; an 8-bit file may keep another encoding (the
// ANSI code page on Windows). A UTF-16 file's values are UTF-8 already.
class FileTextCodec {
public:
    virtual ~FileTextCodec() = default;
    virtual std::string ToFile(const std::string& utf8) = 0;
    virtual std::string FromFile(const std::string& bytes) = 0;
    // The file's bytes for `utf8`, or nullopt when they would read back as
    // other text (a character the code page lacks, written as "?").
    std::optional<std::string> ToFileExactly(const std::string& utf8) {
        std::string bytes = ToFile(utf8);
        if (FromFile(bytes) != utf8) return std::nullopt;
        return bytes;
    }
};

class Utf8FileCodec final : public FileTextCodec {
public:
    std::string ToFile(const std::string& utf8) override { return utf8; }
    std::string FromFile(const std::string& bytes) override { return bytes; }
};

// The codec of a document's values: the file's own for an 8-bit file, none
// (UTF-8 as it is) for a UTF-16 file, whose values the document gives as
// UTF-8.
FileTextCodec& CodecFor(const IniDocument& document, FileTextCodec& fileCodec);

// What the start read, to tell at exit which inset texts the user changed:
// an edit can show a text as other bytes than the file held (a byte that is
// no UTF-8, a character outside the code page), and a text the user did not
// touch must go back as the bytes it came from.
struct SettingsRead {
    struct Text {
        std::optional<std::string> File;  // the file's value; none when missing
        std::string Shown;                // what the control held right after
    };
    Text ShowKey;  // Shown: the key's text form
    Text LockKey;
    Text TitleHeight;
    Text BorderWidth;
};

SettingsRead ReadSettings(const IniDocument& document, SettingsControls& controls, KeyNameSource& names,
                          FileTextCodec& codec);
// The values into the document: those the user changed since `read`, and
// those the document still holds as `read` found them (a hot key in the
// form this program writes it, a value missing then and now). Applied to the
// file as read, or to its bytes of now when another program changed it
// meanwhile: a value this run did not change stays as that program left it.
// A value that reads as the file's leaves its line as it was.
void WriteSettings(IniDocument& document, SettingsControls& controls, KeyNameSource& names, FileTextCodec& codec,
                   const SettingsRead& read);

// The two values that came after the four: the key held to free the cursor
// (none by default) and the interface language the user chose. A file
// without them reads as before and gets them only once they matter.
struct HoldAndLanguageSettings {
    HotKeyCode FreeKey = 0;
    // "zh" or "en" (read in any case); none when the file names no
    // language we know, which then stays in the file as it was.
    std::optional<std::string> Language;
    // The file's FreeKey when it names no key (Foo, Ctrl+): kept in the file
    // as it stands, and named among the keys that were refused.
    std::string UnreadFreeKey;
    std::optional<std::string> FreeKeyInFile;  // its bytes as read; none when missing

    friend bool operator==(const HoldAndLanguageSettings&, const HoldAndLanguageSettings&) = default;
};
HoldAndLanguageSettings ReadHoldAndLanguage(const IniDocument& document, KeyNameSource& names, FileTextCodec& codec);
// FreeKey in its text form when this run chose another key than was read,
// or when the file still holds the key as read (in the form this program
// writes it), as the other keys are; a value written into the file
// meanwhile, or one that names no key, stays. Language only when the user chose one that differs from
// what was read.
void WriteHoldAndLanguage(IniDocument& document, KeyNameSource& names, FileTextCodec& codec,
                          const HoldAndLanguageSettings& read, const HoldAndLanguageSettings& now);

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
    void Read(SettingsControls& controls, KeyNameSource& names, FileTextCodec& codec);
    // All or nothing: the file is replaced once with every value, or (failing
    // with Error("Unable to write to <path>")) left as it was. `more` puts
    // other values into the same document, after these and before the save;
    // both may run twice, the second time on the file's bytes of now when
    // the file changed since it was read.
    [[nodiscard]] Failure Write(SettingsControls& controls, KeyNameSource& names, FileTextCodec& codec,
                                const std::function<void(IniDocument&)>& more = nullptr);

    IniFile& File() { return *file_; }

private:
    std::unique_ptr<IniFile> file_;
    SettingsRead read_;
};

}  // namespace quorvelle
