#include "settings/LockSettings.h"

#include "core/AsciiCase.h"
#include "settings/FoldedNames.h"
#include "settings/Utf16Text.h"

namespace quorvelle {

namespace {

// The programs of a list by name, ASCII case aside, the first of a name
// deciding: one look-up a name, however long the list (the exit compares
// lists of many thousand programs).
class ProgramIndex {
public:
    explicit ProgramIndex(const std::vector<AutoLockProgram>& list) : list_(list), names_(list.size()) {
        for (std::size_t i = 0; i < list_.size(); ++i) names_.Insert(list_[i].Name, i, NameAt{list_});
    }

    const AutoLockProgram* Find(std::string_view name) const {
        const std::optional<std::size_t> at = names_.Find(name, list_.size(), NameAt{list_});
        return at ? &list_[*at] : nullptr;
    }

private:
    struct NameAt {
        const std::vector<AutoLockProgram>& List;
        std::string_view operator()(std::size_t i) const { return List[i].Name; }
    };
    const std::vector<AutoLockProgram>& list_;
    FoldedNames names_;
};

// The key of a program as the file spells it: as read, else in the file's
// encoding; nullopt when no key can hold it.
std::optional<std::string> KeyFor(IniDocument& document, FileTextCodec& fileCodec, const SettingsRead& read,
                                  const std::string& program) {
    for (const AutoLockLine& key : read.AutoLockKeys) {
        if (EqualsIgnoringAsciiCase(key.Program, program)) return key.Value;
    }
    if (auto bytes = CodecFor(document, fileCodec).ToFileExactly(program)) return bytes;
    if (document.ConvertToUtf16()) return program;
    return std::nullopt;
}

// The list as the file gives it, in one pass: the same program spelt twice
// (ASCII case aside) is listed once, the first line deciding, as for any
// key. A name stays a view of its line until it is listed.
class ListReader {
public:
    // For at most `most` programs, into `programs` and, for a key that is
    // not ASCII, `keys`.
    ListReader(std::vector<AutoLockProgram>& programs, std::vector<AutoLockLine>& keys, std::size_t most)
        : programs_(programs), keys_(keys), listed_(most) {
        programs_.reserve(most);
    }

    void Add(std::string_view program, std::string_view key, ClipMode mode) {
        const auto nameAt = [this](std::size_t i) { return std::string_view(programs_[i].Name); };
        if (program.empty() || !listed_.Insert(program, programs_.size(), nameAt)) return;
        programs_.push_back({std::string(program), mode});
        if (!IsAscii(key)) keys_.push_back({std::string(program), std::string(key)});
    }

private:
    std::vector<AutoLockProgram>& programs_;
    std::vector<AutoLockLine>& keys_;
    FoldedNames listed_;
};

}  // namespace

ClipMode ClipModeSetting(const std::optional<std::string>& value) {
    if (!value) return ClipMode::Window;
    return ParseClipMode(*value).value_or(ClipMode::Window);
}

std::vector<AutoLockProgram> ReadAutoLockList(const std::vector<AutoLockLine>& lines) {
    std::vector<AutoLockProgram> programs;
    std::vector<AutoLockLine> keys;
    ListReader list(programs, keys, lines.size());
    for (const AutoLockLine& line : lines) list.Add(line.Program, line.Program, ClipModeSetting(line.Value));
    return programs;
}

AutoLockChanges ChangedAutoLocks(const std::vector<AutoLockProgram>& read, const std::vector<AutoLockProgram>& now) {
    AutoLockChanges changes;
    const ProgramIndex before(read);
    for (const AutoLockProgram& entry : now) {
        const AutoLockProgram* was = before.Find(entry.Name);
        if (was == nullptr || was->Mode != entry.Mode) changes.Set.push_back(entry);
    }
    const ProgramIndex after(now);
    for (const AutoLockProgram& entry : read) {
        if (after.Find(entry.Name) == nullptr) changes.Removed.push_back(entry.Name);
    }
    return changes;
}

void ReadLockSettings(const IniDocument& document, FileTextCodec& fileCodec, SettingsRead& read) {
    FileTextCodec& codec = CodecFor(document, fileCodec);
    const std::optional<std::string> clipTo = document.Get(kSectionOption, kKeyClipTo);
    if (clipTo) read.Values.ClipTo = ClipModeSetting(codec.FromFile(*clipTo));
    // Every code page reads ASCII as ASCII: most names and every mode go
    // from the line to the list without a conversion.
    const auto fromFile = [&codec](std::string_view bytes) {
        return IsAscii(bytes) ? std::string(bytes) : codec.FromFile(std::string(bytes));
    };
    // One line may list two programs.
    read.Values.AutoLock.clear();
    read.AutoLockKeys.clear();
    ListReader list(read.Values.AutoLock, read.AutoLockKeys, 2 * document.KeyLinesAtMost(kSectionAutoLock));
    // A long list repeats a few modes line after line.
    std::string_view lastValue;
    ClipMode lastMode = ClipMode::Window;
    bool anyValue = false;
    document.VisitKeyLines(kSectionAutoLock, [&](std::string_view key, std::string_view value) {
        if (!anyValue || value != lastValue) {
            const std::optional<ClipMode> asIs = ParseClipMode(value);
            lastMode = asIs || IsAscii(value) ? asIs.value_or(ClipMode::Window) : ClipModeSetting(fromFile(value));
            lastValue = value;
            anyValue = true;
        }
        const ClipMode mode = lastMode;
        if (IsAscii(key)) {
            list.Add(key, key, mode);
            return;
        }
        const std::string program = codec.FromFile(std::string(key));
        list.Add(program, key, mode);
        if (!document.IsUtf16() && IsUtf8(key) && program != key) list.Add(key, key, mode);
    });
}

bool CanListProgram(const IniDocument& document, FileTextCodec& codec, const std::string& program) {
    return document.IsUtf16() || document.HoldsOnlyAscii() || CodecFor(document, codec).ToFileExactly(program);
}

void WriteLockSettings(IniDocument& document, FileTextCodec& fileCodec, const SettingsRead& read, const Settings& now) {
    if (now.ClipTo != read.Values.ClipTo) document.Set(kSectionOption, kKeyClipTo, ClipModeName(now.ClipTo));
    const AutoLockChanges changes = ChangedAutoLocks(read.Values.AutoLock, now.AutoLock);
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
