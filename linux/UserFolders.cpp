#include "linux/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quorvelle::qt {

namespace {

constexpr mode_t kUserOnly = 0700;
constexpr mode_t kGroupAndOthers = 0077;

bool LstatPrivate(const std::string& folder, uid_t user) {
    struct stat seen {};
    return ::lstat(folder.c_str(), &seen) == 0 && PrivateToUser(seen, user);
}

}  // namespace

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
        return entry->pw_dir;
    }
    return "";
}

std::string ConfigHomeOf(const char* xdgConfigHome, const std::string& home) {
    if (xdgConfigHome && xdgConfigHome[0] == '/') return xdgConfigHome;
    return home.empty() ? "" : home + "/.config";
}

std::string ConfigHome() {
    return ConfigHomeOf(std::getenv("XDG_CONFIG_HOME"), HomeFolder());
}

bool MakeUserFolder(const std::string& folder) {
    // For "/a/b" this makes "/a", then "/a/b": starting at 1 skips the root slash, and substr up
    // to npos is the whole path.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        // An existing folder keeps its mode: it is the user's to set.
        if (::mkdir(folder.substr(0, slash).c_str(), kUserOnly) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    // EEXIST also comes back for a plain file, so the type is checked here; a link to a folder
    // passes.
    struct stat seen {};
    return ::stat(folder.c_str(), &seen) == 0 && S_ISDIR(seen.st_mode);
}

bool PrivateToUser(const struct stat& seen, uid_t user) {
    // Mode 0750 & 0077 leaves 0050, so group access alone refuses the folder.
    return S_ISDIR(seen.st_mode) && seen.st_uid == user && (seen.st_mode & kGroupAndOthers) == 0;
}

std::string StateFolderOf(const char* xdgStateHome, const std::string& home) {
    if (xdgStateHome && xdgStateHome[0] == '/') return std::string(xdgStateHome) + "/quorvelle";
    return home.empty() ? "" : home + "/.cache/quorvelle";
}

std::string StateFolder() {
    return StateFolderOf(std::getenv("XDG_STATE_HOME"), HomeFolder());
}

std::string InstanceFolder(uid_t user, const std::string& runRoot, const std::string& tmpRoot,
                           const std::string& stateFolder) {
    std::string run = runRoot + "/" + std::to_string(user);
    if (LstatPrivate(run, user)) return run;
    std::string tmp = tmpRoot + "/quorvelle-" + std::to_string(user);
    // Made with our mode when missing; one already there is taken only as
    // lstat finds it, never through a link someone planted.
    if ((::mkdir(tmp.c_str(), kUserOnly) == 0 || errno == EEXIST) && LstatPrivate(tmp, user)) return tmp;
    // Anyone may take that name in /tmp first; no one but the user makes a
    // folder in the user's home.
    if (stateFolder.empty() || !MakeUserFolder(stateFolder)) return "";
    return LstatPrivate(stateFolder, user) ? stateFolder : "";
}

}  // namespace quorvelle::qt
