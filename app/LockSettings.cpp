/*
 * Turns stored auto-lock lines into a list with one entry per program, and compares two such lists
 * to find which entries have to be written or removed. Names match without regard to ASCII case
 * throughout.
 */
#include "app/LockSettings.h"

#include <algorithm>

#include "core/AsciiCase.h"

namespace quorvelle {

namespace {

// The pointer leads into the list, so it holds only until the list changes.
const AutoLockProgram* Find(const std::vector<AutoLockProgram>& list, std::string_view name) {
    const auto it = std::find_if(list.begin(), list.end(), [name](const AutoLockProgram& entry) {
        return EqualsIgnoringAsciiCase(entry.Name, name);
    });
    return it == list.end() ? nullptr : &*it;
}

}  // namespace

ClipMode ClipModeSetting(const std::optional<std::string>& value) {
    if (!value) return ClipMode::Window;
    // Text that does not parse counts the same as a missing value.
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

// With A and B read, and now a in another mode plus C, Set gets a and C, and Removed gets B. An
// entry whose mode is unchanged appears in neither.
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

}  // namespace quorvelle
