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
    // Each program read from a key that is not ASCII, with the key's bytes
    // as the file spells them, so that the exit changes or removes that very
    // line; an ASCII key is its program's name in any code page.
    std::vector<AutoLockLine> Keys;  // {program, key bytes}
};

// `codec` is the file's for an 8-bit file; a UTF-16 file's values are UTF-8.
// A key of an 8-bit file that is valid UTF-8 (and not ASCII) also lists the
// program its UTF-8 reading names, where the code page reads another name:
// Notepad saves UTF-8 without a mark.
LockSettings ReadLockSettings(const IniDocument& document, FileTextCodec& codec);

// The notice when a program is not listed because the file cannot hold its
// name: "The program cannot be added to the auto-lock list: the settings
// file's encoding cannot hold its name."
constexpr const char* kProgramNotListedNotice = "无法将此程序加入自动锁定列表：设置文件的编码不能保存它的名称。";
// Whether `program` can be listed in the file: a UTF-16 file, or an 8-bit
// one whose code page holds the name, or one of ASCII alone (or none), which
// the exit then writes as UTF-16.
bool CanListProgram(const IniDocument& document, FileTextCodec& codec, const std::string& program);
// Writes what differs from `read`: ClipTo only when another mode was chosen,
// [AutoLock] keys set for programs listed anew or in another mode and removed
// for programs taken off. Every other byte stays. A program whose name the
// file's code page cannot hold turns a file of ASCII alone into UTF-16, and
// is left out of any other file: never written as "??.exe".
void WriteLockSettings(IniDocument& document, FileTextCodec& codec, const LockSettings& read, const LockSettings& now);

}  // namespace quorvelle
