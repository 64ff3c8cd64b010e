#include "lock/AutoLock.h"

#include <algorithm>
#include <utility>

#include "core/AsciiCase.h"

namespace quorvelle {

std::string ProgramBaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void AutoLock::SetPrograms(std::vector<AutoLockProgram> programs) {
    list_ = std::move(programs);
    programs_.SetProgramsListed(!list_.empty());
}

std::optional<ClipMode> AutoLock::ModeOf(std::string_view program) const {
    if (program.empty()) return std::nullopt;
    for (const AutoLockProgram& entry : list_) {
        if (EqualsIgnoringAsciiCase(entry.Name, program)) return entry.Mode;
    }
    return std::nullopt;
}

Failure AutoLock::LockIfListed(WindowId foreground) {
    if (list_.empty() || lock_.LockedWindow() != 0) return std::nullopt;
    // A freed window stays free until it closes; a closed one is forgotten,
    // so that its handle, when the system gives it out again, is locked.
    std::erase_if(freed_, [this](WindowId w) { return !os_.WindowExists(w); });
    if (foreground == 0 || freed_.count(foreground) != 0) return std::nullopt;
    const std::optional<ClipMode> mode = ModeOf(programs_.ProgramOf(foreground));
    if (!mode) return std::nullopt;
    // A lock that fails (a bad inset text, insets larger than the window)
    // is not tried again on every return of the window: its error shows once.
    freed_.insert(foreground);
    LockAttempt attempt = lock_.LockWindow(foreground, *mode);
    if (lock_.LockedWindow() == foreground) freed_.erase(foreground);
    return std::move(attempt.Failed);
}

void AutoLock::LockStarted(WindowId window) {
    lockedProgram_ = programs_.ProgramOf(window);
}

void AutoLock::LockEnded(WindowId window, LockEnd how) {
    // Whoever took the lock, the user ended it: no auto-lock takes it again.
    if (how == LockEnd::ByUser && LockedProgramListed()) freed_.insert(window);
    lockedProgram_.clear();
}

bool AutoLock::ToggleLockedProgram() {
    if (lock_.LockedWindow() == 0 || lockedProgram_.empty()) return false;
    if (LockedProgramListed()) {
        std::erase_if(list_, [this](const AutoLockProgram& entry) {
            return EqualsIgnoringAsciiCase(entry.Name, lockedProgram_);
        });
    } else {
        list_.push_back({lockedProgram_, lock_.LockedMode()});
    }
    programs_.SetProgramsListed(!list_.empty());
    return true;
}

}  // namespace quorvelle
