// Locks by program: a window of a listed program that comes in front while
// no lock is in force is locked as Ctrl+L would lock it, in the program's
// own mode. The user's way out: a lock the user ends on such a window leaves
// that window alone until it closes.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lock/ClipMode.h"
#include "lock/CursorLock.h"

namespace quorvelle {

// What the auto-lock asks of the system besides the lock's own questions.
class ProgramOs {
public:
    virtual ~ProgramOs() = default;
    // The base name of the program behind the window ("game.exe"); "" when it
    // cannot be known (the process is another user's, or elevated).
    virtual std::string ProgramOf(WindowId window) = 0;
    // Whether the list has a name now; told on every change of the list, so
    // that a system that must look for what comes in front looks only then.
    virtual void SetProgramsListed(bool /*listed*/) {}
};

struct AutoLockProgram {
    std::string Name;
    ClipMode Mode = ClipMode::Window;
    friend bool operator==(const AutoLockProgram&, const AutoLockProgram&) = default;
};

// The last part of a path, after its last "/" or "\" (both systems' forms).
std::string ProgramBaseName(std::string_view path);

class AutoLock {
public:
    AutoLock(CursorLock& lock, LockOs& os, ProgramOs& programs) : lock_(lock), os_(os), programs_(programs) {}

    void SetPrograms(std::vector<AutoLockProgram> programs);
    const std::vector<AutoLockProgram>& Programs() const { return list_; }
    // The mode `program` is listed with, names compared without regard to
    // ASCII case; nullopt when it is not listed (or unknown, "").
    std::optional<ClipMode> ModeOf(std::string_view program) const;

    // `foreground` is in front now (after a foreground change, or after an
    // event that may have ended the lock): takes a lock on it when no lock
    // is in force and it is a listed program's window the user did not free.
    // What failed in the lock it took (see CursorLock::LockWindow).
    Failure LockIfListed(WindowId foreground);

    // From the lock's listener.
    void LockStarted(WindowId window);
    void LockEnded(WindowId window, LockEnd how);

    // The program of the locked window ("" with no lock, or when unknown),
    // and whether it is listed: the tray's check item.
    const std::string& LockedProgram() const { return lockedProgram_; }
    bool LockedProgramListed() const { return ModeOf(lockedProgram_).has_value(); }
    // The check item chosen: lists the locked window's program with the mode
    // of the lock in force, or takes it off the list. False, changing
    // nothing, when no lock is in force or its program is unknown.
    bool ToggleLockedProgram();

    // Windows the user freed, kept until they close.
    const std::set<WindowId>& Freed() const { return freed_; }

private:
    CursorLock& lock_;
    LockOs& os_;
    ProgramOs& programs_;
    std::vector<AutoLockProgram> list_;
    std::set<WindowId> freed_;
    std::string lockedProgram_;
};

}  // namespace quorvelle
