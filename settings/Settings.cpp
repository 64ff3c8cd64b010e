#include "settings/Settings.h"

#include "core/AsciiCase.h"
#include "settings/FileReplace.h"

namespace quorvelle {

FileTextCodec& CodecFor(const IniDocument& document, FileTextCodec& fileCodec) {
    static Utf8FileCodec utf8;  // no state: one serves every caller
    return document.IsUtf16() ? static_cast<FileTextCodec&>(utf8) : fileCodec;
}

SettingsRead ReadSettings(const IniDocument& document, SettingsControls& controls, KeyNameSource& names,
                          FileTextCodec& fileCodec) {
    FileTextCodec& codec = CodecFor(document, fileCodec);
    // Each default is what the control holds now, so a missing value keeps it.
    const auto read = [&](const char* section, const char* key, const std::string& current,
                          std::optional<std::string>* file = nullptr) {
        const std::optional<std::string> value = document.Get(section, key);
        if (file) *file = value;
        return value ? codec.FromFile(*value) : document.Cut(current);
    };
    SettingsRead result;
    const auto readKey = [&](const char* key, HotKeyCode current, SettingsRead::Text& text) {
        const HotKeyCode code =
            TextToHotKeyCode(read(kSectionHotKey, key, HotKeyCodeToText(current, names), &text.File), names);
        text.Shown = HotKeyCodeToText(code, names);
        return code;
    };
    controls.SetShowKey(readKey(kKeyShowKey, controls.ShowKey(), result.ShowKey));
    controls.SetLockKey(readKey(kKeyLockKey, controls.LockKey(), result.LockKey));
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
    FileTextCodec& codec = CodecFor(document, fileCodec);
    const auto asRead = [&](const char* section, const char* key, const SettingsRead::Text& was) {
        return document.Get(section, key) == was.File;
    };
    // A hot key goes in the form this program writes it unless another
    // program changed the line meanwhile.
    const auto setKey = [&](const char* key, const SettingsRead::Text& was, const std::string& now) {
        if (now != was.Shown || asRead(kSectionHotKey, key, was)) document.Set(kSectionHotKey, key, codec.ToFile(now));
    };
    // A text the user left as it was shown keeps its line as it is, bytes
    // the edit could not show and a tail beyond the 2047 read included.
    const auto setText = [&](const char* key, const SettingsRead::Text& was, const std::string& now) {
        if (now != was.Shown || (!was.File && asRead(kSectionOption, key, was))) {
            document.Set(kSectionOption, key, codec.ToFile(now));
        }
    };
    setKey(kKeyShowKey, read.ShowKey, HotKeyCodeToText(controls.ShowKey(), names));
    setKey(kKeyLockKey, read.LockKey, HotKeyCodeToText(controls.LockKey(), names));
    setText(kKeyTitleHeight, read.TitleHeight, controls.TitleHeightText());
    setText(kKeyBorderWidth, read.BorderWidth, controls.BorderWidthText());
}

HoldAndLanguageSettings ReadHoldAndLanguage(const IniDocument& document, KeyNameSource& names,
                                            FileTextCodec& fileCodec) {
    FileTextCodec& codec = CodecFor(document, fileCodec);
    HoldAndLanguageSettings read;
    if (const auto key = document.Get(kSectionHotKey, kKeyFreeKey)) {
        read.FreeKeyInFile = key;
        const std::string text = codec.FromFile(*key);
        read.FreeKey = TextToHotKeyCode(text, names);
        if (read.FreeKey == 0 && !text.empty()) read.UnreadFreeKey = text;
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
    FileTextCodec& codec = CodecFor(document, fileCodec);
    const auto inFile = document.Get(kSectionHotKey, kKeyFreeKey);
    const bool asRead = inFile && inFile == read.FreeKeyInFile && read.UnreadFreeKey.empty();
    if (now.FreeKey != read.FreeKey || asRead) {
        document.Set(kSectionHotKey, kKeyFreeKey, codec.ToFile(HotKeyCodeToText(now.FreeKey, names)));
    }
    if (now.Language && now.Language != read.Language) document.Set(kSectionOption, kKeyLanguage, *now.Language);
}

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

void SettingsStore::Open(const std::string& path, const std::string& newline) {
    if (!path.empty()) RemoveStaleReplacements(path);  // none: no file, the defaults only
    file_ = std::make_unique<IniFile>(IniFile::Load(path, newline));
    read_ = SettingsRead{};
}

void SettingsStore::Read(SettingsControls& controls, KeyNameSource& names, FileTextCodec& codec) {
    read_ = ReadSettings(file_->Document(), controls, names, codec);
}

Failure SettingsStore::Write(SettingsControls& controls, KeyNameSource& names, FileTextCodec& codec,
                             const std::function<void(IniDocument&)>& more) {
    return file_->SaveChanges([&](IniDocument& document) {
        WriteSettings(document, controls, names, codec, read_);
        if (more) more(document);
    });
}

}  // namespace quorvelle
