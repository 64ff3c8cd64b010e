#include "settings/LockSettings.h"

#include <algorithm>
#include <unordered_set>

#include "core/AsciiCase.h"
#include "settings/Utf16Text.h"

namespace quorvelle {

namespace {

const AutoLockProgram* Find(const std::vector<AutoLockProgram>& list, std::string_view name) {
    const auto it = std::find_if(list.begin(), list.end(), [name](const AutoLockProgram& entry) {
        return EqualsIgnoringAsciiCase(entry.Name, name);
    });
    return it == list.end() ? nullptr : &*it;
}

// The key of a program as the file spells it: as read, else in the file's
// encoding; nullopt when no key can hold it.
std::optional<std::string> KeyFor(IniDocument& document, FileTextCodec& fileCodec, const LockSettings& read,
                                  const std::string& program) {
    for (const AutoLockLine& key : read.Keys) {
        if (EqualsIgnoringAsciiCase(key.Program, program)) return key.Value;
    }
    if (auto bytes = CodecFor(document, fileCodec).ToFileExactly(program)) return bytes;
    if (document.ConvertToUtf16()) return program;
    return std::nullopt;
}

}  // namespace

ClipMode ClipModeSetting(const std::optional<std::string>& value) {
    if (!value) return ClipMode::Window;
    return ParseClipMode(*value).value_or(ClipMode::Window);
}

std::vector<AutoLockProgram> ReadAutoLockList(const std::vector<AutoLockLine>& lines) {
    std::vector<AutoLockProgram> list;
    std::unordered_set<std::string> seen;  // names folded to ASCII lower case
    for (const AutoLockLine& line : lines) {
        std::string folded = line.Program;
        for (char& c : folded) c = AsciiLower(c);
        // The same program spelt twice: the first line decides, as for any key.
        if (line.Program.empty() || !seen.insert(std::move(folded)).second) continue;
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
    FileTextCodec& codec = CodecFor(document, fileCodec);
    LockSettings read;
    const std::optional<std::string> clipTo = document.Get(kSectionOption, kKeyClipTo);
    read.ClipTo = ClipModeSetting(clipTo ? std::optional<std::string>(codec.FromFile(*clipTo)) : std::nullopt);
    std::vector<AutoLockLine> lines;
    for (const auto& [key, fileValue] : document.Entries(kSectionAutoLock)) {
        const std::string value = codec.FromFile(fileValue);
        std::string program = codec.FromFile(key);
        const bool otherReading = !document.IsUtf16() && !IsAscii(key) && IsUtf8(key) && program != key;
        read.Keys.push_back({program, key});
        lines.push_back({std::move(program), value});
        if (otherReading) {
            read.Keys.push_back({key, key});
            lines.push_back({key, value});
        }
    }
    read.Programs = ReadAutoLockList(lines);
    return read;
}

bool CanListProgram(const IniDocument& document, FileTextCodec& codec, const std::string& program) {
    return document.IsUtf16() || document.HoldsOnlyAscii() || CodecFor(document, codec).ToFileExactly(program);
}

void WriteLockSettings(IniDocument& document, FileTextCodec& fileCodec, const LockSettings& read,
                       const LockSettings& now) {
    if (now.ClipTo != read.ClipTo) document.Set(kSectionOption, kKeyClipTo, ClipModeName(now.ClipTo));
    const AutoLockChanges changes = ChangedAutoLocks(read.Programs, now.Programs);
    for (const std::string& program : changes.Removed) {
        if (const auto key = KeyFor(document, fileCodec, read, program)) document.Remove(kSectionAutoLock, *key);
    }
    for (const AutoLockProgram& entry : changes.Set) {
        // A name no key line can hold ("=" in it, say) is not written: the
        // program stays listed for this run only.
        if (const auto key = KeyFor(document, fileCodec, read, entry.Name)) {
            document.Set(kSectionAutoLock, *key, ClipModeName(entry.Mode));
        }
    }
}

}  // namespace quorvelle
