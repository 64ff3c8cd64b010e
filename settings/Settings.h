// The four settings values: read into the form's controls at creation and
// written back from them at destruction.
#pragma once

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

// Portable strings are UTF-8; the file may keep another encoding (the ANSI
// code page on Windows).
class FileTextCodec {
public:
    virtual ~FileTextCodec() = default;
    virtual std::string ToFile(const std::string& utf8) = 0;
    virtual std::string FromFile(const std::string& bytes) = 0;
};

class Utf8FileCodec final : public FileTextCodec {
public:
    std::string ToFile(const std::string& utf8) override { return utf8; }
    std::string FromFile(const std::string& bytes) override { return bytes; }
};

void ReadSettings(const IniFile& ini, SettingsControls& controls, KeyNameSource& names, FileTextCodec& codec);
// Stops at the first write that fails, with its exception.
void WriteSettings(IniFile& ini, SettingsControls& controls, KeyNameSource& names, FileTextCodec& codec);

}  // namespace quorvelle
