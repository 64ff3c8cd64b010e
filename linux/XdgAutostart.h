// Starting with the session on Linux desktops: the user's XDG autostart
// entry, $XDG_CONFIG_HOME/autostart/quorvelle.desktop (~/.config by default).
#pragma once

#include <filesystem>
#include <string>

#include "form/Autostart.h"

namespace quorvelle::qt {

// The program's own file for the entry's Exec line, from what
// /proc/self/exe reads (`exeLink`) and the path it was started by
// (`startedAs`, argv[0], made absolute against `startFolder` when it is
// relative). A file replaced while we run, as an upgrade does, reads
// "<path> (deleted)": then the path without the suffix when a file is there
// now, else the path we were started by.
std::string ProgramPathOf(const std::string& exeLink, const std::string& startedAs, const std::string& startFolder);

class XdgAutostart final : public AutostartOs {
public:
    XdgAutostart();

    bool Enabled() override;
    void Enable() override;
    void Disable() override;

    // Empty when the user has no config folder: no entry is read or written.
    const std::filesystem::path& EntryPath() const { return entry_; }

private:
    std::filesystem::path entry_;
};

}  // namespace quorvelle::qt
