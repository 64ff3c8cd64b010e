#include "settings/Settings.h"

namespace quorvelle {

void ReadSettings(const IniFile& ini, SettingsControls& controls, KeyNameSource& names, FileTextCodec& codec) {
    // Each default is what the control holds now, so a missing value keeps it.
    const auto read = [&](const char* section, const char* key, const std::string& current) {
        return codec.FromFile(ini.ReadString(section, key, codec.ToFile(current)));
    };
    controls.SetShowKey(
        TextToHotKeyCode(read(kSectionHotKey, kKeyShowKey, HotKeyCodeToText(controls.ShowKey(), names)), names));
    controls.SetLockKey(
        TextToHotKeyCode(read(kSectionHotKey, kKeyLockKey, HotKeyCodeToText(controls.LockKey(), names)), names));
    controls.SetTitleHeightText(read(kSectionOption, kKeyTitleHeight, controls.TitleHeightText()));
    controls.SetBorderWidthText(read(kSectionOption, kKeyBorderWidth, controls.BorderWidthText()));
}

void WriteSettings(IniFile& ini, SettingsControls& controls, KeyNameSource& names, FileTextCodec& codec) {
    // Every value at every exit, changed or not; the first failure ends it.
    ini.WriteString(kSectionHotKey, kKeyShowKey, codec.ToFile(HotKeyCodeToText(controls.ShowKey(), names)));
    ini.WriteString(kSectionHotKey, kKeyLockKey, codec.ToFile(HotKeyCodeToText(controls.LockKey(), names)));
    ini.WriteString(kSectionOption, kKeyTitleHeight, codec.ToFile(controls.TitleHeightText()));
    ini.WriteString(kSectionOption, kKeyBorderWidth, codec.ToFile(controls.BorderWidthText()));
}

}  // namespace quorvelle
