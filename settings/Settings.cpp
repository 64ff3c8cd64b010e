#include "settings/Settings.h"

#include "core/AsciiCase.h"
#include "settings/FileReplace.h"
#include "settings/LockSettings.h"

namespace quorvelle {

FileTextCodec& CodecFor(const IniDocument& document, FileTextCodec& fileCodec) {
    static Utf8FileCodec utf8;  // no state: one serves every caller
    return document.IsUtf16() ? static_cast<FileTextCodec&>(utf8) : fileCodec;
}

SettingsRead ReadSettings(const IniDocument& document, const Settings& defaults, KeyNameSource& names,
                          FileTextCodec& fileCodec) {
    FileTextCodec& codec = CodecFor(document, fileCodec);
    SettingsRead read;
    read.Values = defaults;
    // A missing value is its default, cut as a value read is.
    const auto text = [&](const char* section, const char* key, const std::string& def,
                          std::optional<std::string>& inFile) {
        inFile = document.Get(section, key);
        return inFile ? codec.FromFile(*inFile) : document.Cut(def);
    };
    const auto hotKey = [&](const char* key, HotKeyCode def, std::optional<std::string>& inFile) {
        return TextToHotKeyCode(text(kSectionHotKey, key, HotKeyCodeToText(def, names), inFile), names);
    };
    read.Values.ShowKey = hotKey(kKeyShowKey, defaults.ShowKey, read.ShowKeyInFile);
    read.Values.LockKey = hotKey(kKeyLockKey, defaults.LockKey, read.LockKeyInFile);
    read.Values.TitleHeight = text(kSectionOption, kKeyTitleHeight, defaults.TitleHeight, read.TitleHeightInFile);
    read.Values.BorderWidth = text(kSectionOption, kKeyBorderWidth, defaults.BorderWidth, read.BorderWidthInFile);
    ReadLockSettings(document, fileCodec, read);
    if (const auto key = document.Get(kSectionHotKey, kKeyFreeKey)) {
        read.FreeKeyInFile = key;
        const std::string value = codec.FromFile(*key);
        read.Values.FreeKey = TextToHotKeyCode(value, names);
        if (read.Values.FreeKey == 0 && !value.empty()) read.UnreadFreeKey = value;
    }
    if (const auto language = document.Get(kSectionOption, kKeyLanguage)) {
        const std::string value = codec.FromFile(*language);
        for (const char* known : {"zh", "en"}) {
            if (EqualsIgnoringAsciiCase(value, known)) read.Values.Language = known;
        }
    }
    return read;
}

void WriteSettings(IniDocument& document, KeyNameSource& names, FileTextCodec& fileCodec, const SettingsRead& read,
                   const Settings& now) {
    FileTextCodec& codec = CodecFor(document, fileCodec);
    const auto asRead = [&](const char* section, const char* key, const std::optional<std::string>& inFile) {
        return document.Get(section, key) == inFile;
    };
    // A hot key goes in the form this program writes it unless another
    // program changed the line meanwhile.
    const auto setKey = [&](const char* key, HotKeyCode was, const std::optional<std::string>& inFile,
                            HotKeyCode code) {
        const std::string text = HotKeyCodeToText(code, names);
        if (text != HotKeyCodeToText(was, names) || asRead(kSectionHotKey, key, inFile)) {
            document.Set(kSectionHotKey, key, codec.ToFile(text));
        }
    };
    // A text the user left as it was shown keeps its line as it is, bytes
    // the edit could not show and a tail beyond the 2047 read included.
    const auto setText = [&](const char* key, const std::string& shown, const std::optional<std::string>& inFile,
                             const std::string& text) {
        if (text != shown || (!inFile && asRead(kSectionOption, key, inFile))) {
            document.Set(kSectionOption, key, codec.ToFile(text));
        }
    };
    const Settings& was = read.Values;
    setKey(kKeyShowKey, was.ShowKey, read.ShowKeyInFile, now.ShowKey);
    setKey(kKeyLockKey, was.LockKey, read.LockKeyInFile, now.LockKey);
    setText(kKeyTitleHeight, was.TitleHeight, read.TitleHeightInFile, now.TitleHeight);
    setText(kKeyBorderWidth, was.BorderWidth, read.BorderWidthInFile, now.BorderWidth);
    // The lock's choices after the four values, so that a new file lists
    // them in the order the program writes its sections.
    WriteLockSettings(document, fileCodec, read, now);
    // A program's name may have made the file UTF-16 just now.
    FileTextCodec& laterCodec = CodecFor(document, fileCodec);
    // A free key that names no key stays as the file has it.
    const auto freeKey = document.Get(kSectionHotKey, kKeyFreeKey);
    const bool freeKeyAsRead = freeKey && freeKey == read.FreeKeyInFile && read.UnreadFreeKey.empty();
    if (now.FreeKey != was.FreeKey || freeKeyAsRead) {
        document.Set(kSectionHotKey, kKeyFreeKey, laterCodec.ToFile(HotKeyCodeToText(now.FreeKey, names)));
    }
    if (now.Language && now.Language != was.Language) document.Set(kSectionOption, kKeyLanguage, *now.Language);
}

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

void SettingsStore::Open(const std::string& path, const std::string& newline) {
    if (!path.empty()) RemoveStaleReplacements(path);  // none: no file, the defaults only
    file_ = std::make_unique<IniFile>(IniFile::Load(path, newline));
}

SettingsRead SettingsStore::Read(const Settings& defaults, KeyNameSource& names, FileTextCodec& codec) const {
    return ReadSettings(file_->Document(), defaults, names, codec);
}

Failure SettingsStore::Write(KeyNameSource& names, FileTextCodec& codec, const SettingsRead& read,
                             const Settings& now) {
    return file_->SaveChanges([&](IniDocument& document) { WriteSettings(document, names, codec, read, now); });
}

}  // namespace quorvelle
