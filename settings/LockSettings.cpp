#include "settings/LockSettings.h"

#include <algorithm>

#include "core/AsciiCase.h"

namespace quorvelle {

namespace {

const AutoLockProgram* Find(const std::vector<AutoLockProgram>& list, std::string_view name) {
    const auto it = std::find_if(list.begin(), list.end(), [name](const AutoLockProgram& entry) {
        return EqualsIgnoringAsciiCase(entry.Name, name);
    });
    return it == list.end() ? nullptr : &*it;
}

FileTextCodec& CodecFor(const IniDocument& document, FileTextCodec& codec, Utf8FileCodec& utf8) {
    return document.IsUtf16() ? static_cast<FileTextCodec&>(utf8) : codec;
}

}  // namespace

ClipMode ClipModeSetting(const std::optional<std::string>& value) {
    if (!value) return ClipMode::Window;
    return ParseClipMode(*value).value_or(ClipMode::Window);
}

std::vector<AutoLockProgram> ReadAutoLockList(const std::vector<AutoLockLine>& lines) {
    std::vector<AutoLockProgram> list;
    for (const AutoLockLine& line : lines) {
        // The same program spelt twice: the first line decides, as for any key.
        if (line.Program.empty() || Find(list, line.Program) != nullptr) continue;
        list.push_back({line.Program, ClipModeSetting(line.Value)});
    }
    return list;
}

AutoLockChanges ChangedAutoLocks(const std::vector<AutoLockProgram>& read, const std::vector<AutoLockProgram>& now) {
    AutoLockChanges changes;
    for (const AutoLockProgram& entry : now) {
        const AutoLockProgram* before = Find(read, entry.Name);
        if (before == nullptr || before->Mode != entry.Mode) changes.Set.push_back(entry);
    }
    for (const AutoLockProgram& entry : read) {
        if (Find(now, entry.Name) == nullptr) changes.Removed.push_back(entry.Name);
    }
    return changes;
}

LockSettings ReadLockSettings(const IniDocument& document, FileTextCodec& fileCodec) {
    Utf8FileCodec utf8;
    FileTextCodec& codec = CodecFor(document, fileCodec, utf8);
    LockSettings read;
    const std::optional<std::string> clipTo = document.Get(kSectionOption, kKeyClipTo);
    read.ClipTo = ClipModeSetting(clipTo ? std::optional<std::string>(codec.FromFile(*clipTo)) : std::nullopt);
    std::vector<AutoLockLine> lines;
    for (const std::string& key : document.Keys(kSectionAutoLock)) {
        lines.push_back({codec.FromFile(key), codec.FromFile(document.Get(kSectionAutoLock, key).value_or(""))});
    }
    read.Programs = ReadAutoLockList(lines);
    return read;
}

void WriteLockSettings(IniDocument& document, FileTextCodec& fileCodec, const LockSettings& read,
                       const LockSettings& now) {
    Utf8FileCodec utf8;
    FileTextCodec& codec = CodecFor(document, fileCodec, utf8);
    if (now.ClipTo != read.ClipTo) document.Set(kSectionOption, kKeyClipTo, ClipModeName(now.ClipTo));
    const AutoLockChanges changes = ChangedAutoLocks(read.Programs, now.Programs);
    for (const std::string& program : changes.Removed) document.Remove(kSectionAutoLock, codec.ToFile(program));
    for (const AutoLockProgram& entry : changes.Set) {
        // A name no key line can hold ("=" in it, say) is not written: the
        // program stays listed for this run only.
        document.Set(kSectionAutoLock, codec.ToFile(entry.Name), ClipModeName(entry.Mode));
    }
}

}  // namespace quorvelle
