#include "settings/Settings.h"

#include "core/AsciiCase.h"
#include "settings/FileReplace.h"

namespace quorvelle {

namespace {

// A UTF-16 file's values need no conversion: the document gives UTF-8.
FileTextCodec& CodecFor(const IniDocument& document, FileTextCodec& codec, Utf8FileCodec& utf8) {
    return document.IsUtf16() ? static_cast<FileTextCodec&>(utf8) : codec;
}

}  // namespace

SettingsRead ReadSettings(const IniDocument& document, SettingsControls& controls, KeyNameSource& names,
                          FileTextCodec& fileCodec) {
    Utf8FileCodec utf8;
    FileTextCodec& codec = CodecFor(document, fileCodec, utf8);
    // Each default is what the control holds now, so a missing value keeps it.
    const auto read = [&](const char* section, const char* key, const std::string& current,
                          std::optional<std::string>* file = nullptr) {
        const std::optional<std::string> value = document.Get(section, key);
        if (file) *file = value;
        return value ? codec.FromFile(*value) : document.Cut(current);
    };
    controls.SetShowKey(
        TextToHotKeyCode(read(kSectionHotKey, kKeyShowKey, HotKeyCodeToText(controls.ShowKey(), names)), names));
    controls.SetLockKey(
        TextToHotKeyCode(read(kSectionHotKey, kKeyLockKey, HotKeyCodeToText(controls.LockKey(), names)), names));

    SettingsRead result;
    controls.SetTitleHeightText(
        read(kSectionOption, kKeyTitleHeight, controls.TitleHeightText(), &result.TitleHeight.File));
    result.TitleHeight.Shown = controls.TitleHeightText();
    controls.SetBorderWidthText(
        read(kSectionOption, kKeyBorderWidth, controls.BorderWidthText(), &result.BorderWidth.File));
    result.BorderWidth.Shown = controls.BorderWidthText();
    return result;
}

void WriteSettings(IniDocument& document, SettingsControls& controls, KeyNameSource& names, FileTextCodec& fileCodec,
                   const SettingsRead& read) {
    Utf8FileCodec utf8;
    FileTextCodec& codec = CodecFor(document, fileCodec, utf8);
    // A text the user left as it was shown keeps its line as it is, bytes
    // the edit could not show and a tail beyond the 2047 read included.
    const auto setText = [&](const char* key, const SettingsRead::Text& was, const std::string& now) {
        if (!was.File || now != was.Shown) document.Set(kSectionOption, key, codec.ToFile(now));
    };
    document.Set(kSectionHotKey, kKeyShowKey, codec.ToFile(HotKeyCodeToText(controls.ShowKey(), names)));
    document.Set(kSectionHotKey, kKeyLockKey, codec.ToFile(HotKeyCodeToText(controls.LockKey(), names)));
    setText(kKeyTitleHeight, read.TitleHeight, controls.TitleHeightText());
    setText(kKeyBorderWidth, read.BorderWidth, controls.BorderWidthText());
}

HoldAndLanguageSettings ReadHoldAndLanguage(const IniDocument& document, KeyNameSource& names,
                                            FileTextCodec& fileCodec) {
    Utf8FileCodec utf8;
    FileTextCodec& codec = CodecFor(document, fileCodec, utf8);
    HoldAndLanguageSettings read;
    if (const auto key = document.Get(kSectionHotKey, kKeyFreeKey)) {
        read.FreeKey = TextToHotKeyCode(codec.FromFile(*key), names);
    }
    if (const auto language = document.Get(kSectionOption, kKeyLanguage)) {
        const std::string value = codec.FromFile(*language);
        for (const char* known : {"zh", "en"}) {
            if (EqualsIgnoringAsciiCase(value, known)) read.Language = known;
        }
    }
    return read;
}

void WriteHoldAndLanguage(IniDocument& document, KeyNameSource& names, FileTextCodec& fileCodec,
                          const HoldAndLanguageSettings& read, const HoldAndLanguageSettings& now) {
    Utf8FileCodec utf8;
    FileTextCodec& codec = CodecFor(document, fileCodec, utf8);
    if (document.Get(kSectionHotKey, kKeyFreeKey) || now.FreeKey != 0) {
        document.Set(kSectionHotKey, kKeyFreeKey, codec.ToFile(HotKeyCodeToText(now.FreeKey, names)));
    }
    if (now.Language && now.Language != read.Language) document.Set(kSectionOption, kKeyLanguage, *now.Language);
}

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

void SettingsStore::Open(const std::string& path, const std::string& newline) {
    RemoveStaleReplacements(path);
    file_ = std::make_unique<IniFile>(IniFile::Load(path, newline));
    read_ = SettingsRead{};
}

void SettingsStore::Read(SettingsControls& controls, KeyNameSource& names, FileTextCodec& codec) {
    read_ = ReadSettings(file_->Document(), controls, names, codec);
}

void SettingsStore::Write(SettingsControls& controls, KeyNameSource& names, FileTextCodec& codec,
                          const std::function<void(IniDocument&)>& more) {
    WriteSettings(file_->Document(), controls, names, codec, read_);
    if (more) more(file_->Document());
    file_->Save();
}

}  // namespace quorvelle
