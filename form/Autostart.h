// Starting with the user's session: the entry each system keeps for it, and
// its texts. The platform reads, writes and removes the entry; what it says
// and what counts as "starts us" is decided here.
#pragma once

#include <string>

namespace quorvelle {

// Where the system keeps the entry that starts Quorvelle with the session.
class AutostartOs {
public:
    virtual ~AutostartOs() = default;
    // Whether an entry that starts Quorvelle is there now, whoever wrote it.
    virtual bool Enabled() = 0;
    // Writes the entry that starts this program, tray-only.
    virtual void Enable() = 0;
    virtual void Disable() = 0;
};

// Windows: a value under the user's Run key.
constexpr const char* kRunKeyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunValueName = "Quorvelle";
// The Run value for the exe at `exePath` (UTF-8): "<exe>" --minimized.
std::string RunValueText(const std::string& exePath);

// Linux: a desktop entry in the user's XDG autostart folder.
constexpr const char* kAutostartFolder = "autostart";
constexpr const char* kAutostartFileName = "quorvelle.desktop";
// One argument of an Exec line, quoted where the Desktop Entry rules ask for
// it and escaped as the value of a string key.
std::string DesktopExecArgument(const std::string& argument);
// The entry that starts the program at `binaryPath` with --minimized.
std::string DesktopEntryText(const std::string& binaryPath);
// Whether a desktop entry's text starts its program: a [Desktop Entry] group
// that neither says Hidden=true nor turns itself off for GNOME.
bool DesktopEntryStarts(const std::string& text);

}  // namespace quorvelle
