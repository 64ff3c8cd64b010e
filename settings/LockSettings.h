// What the settings file keeps for the lock's choices: [Option] ClipTo, the
// mode of the hot key's locks, and [AutoLock], a program per key with its
// mode as the value. Read at start; at exit only what the user changed is
// written, so a file nobody touched keeps its bytes (a value this version
// does not know included).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lock/AutoLock.h"
#include "lock/ClipMode.h"
#include "settings/IniDocument.h"
#include "settings/Settings.h"

namespace quorvelle {

constexpr const char* kKeyClipTo = "ClipTo";  // in [Option]
constexpr const char* kSectionAutoLock = "AutoLock";

// A value that names no mode (or none at all) reads as Window.
ClipMode ClipModeSetting(const std::optional<std::string>& value);

// [AutoLock] as the file has it: its keys in order, each with its value.
struct AutoLockLine {
    std::string Program;
    std::string Value;
};
std::vector<AutoLockProgram> ReadAutoLockList(const std::vector<AutoLockLine>& lines);

// What the exit writes into [AutoLock]: programs listed anew or with another
// mode, and the keys (as the file spells them) of programs taken off.
struct AutoLockChanges {
    std::vector<AutoLockProgram> Set;
    std::vector<std::string> Removed;
    bool Empty() const { return Set.empty() && Removed.empty(); }
};
AutoLockChanges ChangedAutoLocks(const std::vector<AutoLockProgram>& read, const std::vector<AutoLockProgram>& now);

// What the start read, the base of what the exit writes.
struct LockSettings {
    ClipMode ClipTo = ClipMode::Window;
    std::vector<AutoLockProgram> Programs;
};

// `codec` is the file's for an 8-bit file; a UTF-16 file's values are UTF-8.
LockSettings ReadLockSettings(const IniDocument& document, FileTextCodec& codec);
// Writes what differs from `read`: ClipTo only when another mode was chosen,
// [AutoLock] keys set for programs listed anew or in another mode and removed
// for programs taken off. Every other byte stays.
void WriteLockSettings(IniDocument& document, FileTextCodec& codec, const LockSettings& read, const LockSettings& now);

}  // namespace quorvelle
