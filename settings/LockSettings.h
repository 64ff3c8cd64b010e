// The lock's part of the settings: [Option] ClipTo, the mode of the hot
// key's locks, and [AutoLock], a program per key with its mode as the value.
// ReadSettings and WriteSettings run it; at exit only what the user changed
// is written, so a file nobody touched keeps its bytes (a value this version
// does not know included).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lock/AutoLock.h"
#include "lock/ClipMode.h"
#include "settings/FileTextCodec.h"
#include "settings/IniDocument.h"
#include "settings/Settings.h"

namespace quorvelle {

// A value that names no mode (or none at all) reads as Window.
ClipMode ClipModeSetting(const std::optional<std::string>& value);

// [AutoLock] as the file has it, each line's program and value in order.
std::vector<AutoLockProgram> ReadAutoLockList(const std::vector<AutoLockLine>& lines);

// What the exit writes into [AutoLock]: programs listed anew or with another
// mode, and the keys (as the file spells them) of programs taken off.
struct AutoLockChanges {
    std::vector<AutoLockProgram> Set;
    std::vector<std::string> Removed;
    bool Empty() const { return Set.empty() && Removed.empty(); }
};
AutoLockChanges ChangedAutoLocks(const std::vector<AutoLockProgram>& read, const std::vector<AutoLockProgram>& now);

// Reads ClipTo (when the file holds it) and the [AutoLock] list (the file's
// programs alone) into `read`: Values.ClipTo, Values.AutoLock, AutoLockKeys. A key of an 8-bit file that is valid UTF-8
// (and not ASCII) also lists the program its UTF-8 reading names, where the
// code page reads another name: Notepad saves UTF-8 without a mark.
void ReadLockSettings(const IniDocument& document, FileTextCodec& codec, SettingsRead& read);

// Whether `program` can be listed in the file: a UTF-16 file, or an 8-bit
// one whose code page holds the name, or one of ASCII alone (or none), which
// the exit then writes as UTF-16.
bool CanListProgram(const IniDocument& document, FileTextCodec& codec, const std::string& program);
// Writes what of ClipTo and [AutoLock] differs from `read`: ClipTo only when
// another mode was chosen, [AutoLock] keys set for programs listed anew or in
// another mode and removed for programs taken off. Every other byte stays. A
// program whose name the file's code page cannot hold turns a file of ASCII
// alone into UTF-16, and is left out of any other file: never written as
// "??.exe".
void WriteLockSettings(IniDocument& document, FileTextCodec& codec, const SettingsRead& read, const Settings& now);

}  // namespace quorvelle
