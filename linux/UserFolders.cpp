#include "linux/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace quorvelle::qt {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
        return entry->pw_dir;
    }
    return "";
}

std::string ConfigHome() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') return config;
    const std::string home = HomeFolder();
    return home.empty() ? ".config" : home + "/.config";
}

}  // namespace quorvelle::qt
