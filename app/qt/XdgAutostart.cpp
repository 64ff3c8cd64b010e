#include "XdgAutostart.h"

#include <cstdlib>
#include <system_error>

#include "settings/FileReplace.h"

namespace quorvelle::qt {

namespace {

// As the XDG base directories say: $XDG_CONFIG_HOME when absolute, else ~/.config.
std::filesystem::path ConfigHome() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') return config;
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
        return std::filesystem::path(home) / ".config";
    }
    return ".config";
}

// The program's own file, whatever name or folder it was started by.
std::string ProgramPath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("quorvelle") : self.string();
}

}  // namespace

XdgAutostart::XdgAutostart() : entry_(ConfigHome() / kAutostartFolder / kAutostartFileName) {}

bool XdgAutostart::Enabled() {
    const auto text = ReadWholeFile(entry_);
    return text && DesktopEntryStarts(*text);
}

void XdgAutostart::Enable() {
    // A failure leaves the entry as it was; the menu's mark shows it next time.
    std::error_code ignored;
    std::filesystem::create_directories(entry_.parent_path(), ignored);
    [[maybe_unused]] const bool written = ReplaceFileAtomically(entry_, DesktopEntryText(ProgramPath()));
}

void XdgAutostart::Disable() {
    std::error_code ignored;  // as with Enable: the mark shows what is there
    std::filesystem::remove(entry_, ignored);
}

}  // namespace quorvelle::qt
