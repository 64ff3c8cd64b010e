// The user's folders as the XDG base directories name them, and the private
// folder that holds the instance's socket.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace quorvelle::qt {

// $HOME, or the password database's home when HOME is unset or not absolute
// (a service, a bare `env -i`); empty when neither knows one.
std::string HomeFolder();

// $XDG_CONFIG_HOME when absolute, else ~/.config; empty when there is no
// home at all: then the program has no settings folder, rather than one
// under whatever folder it happened to start in.
std::string ConfigHome();
std::string ConfigHomeOf(const char* xdgConfigHome, const std::string& home);

// Makes `folder` and any missing parent; the ones made are for the user
// alone (0700), as XDG asks of its folders. False when it is not there after.
bool MakeUserFolder(const std::string& folder);

// Whether a folder, as lstat saw it, is one only `user` can reach: a real
// folder (no link), owned by `user`, closed to the group and to others.
bool PrivateToUser(const struct stat& seen, uid_t user);

// $XDG_STATE_HOME/quorvelle when that is absolute, else ~/.cache/quorvelle;
// empty with no home.
std::string StateFolder();
std::string StateFolderOf(const char* xdgStateHome, const std::string& home);

// The folder for the instance's socket: <runRoot>/<uid> (/run/user/<uid>,
// made by the login manager) when it is there and private; else
// <tmpRoot>/quorvelle-<uid>, made 0700 when missing; else, when that one is
// not private to the user (another user put a folder, link, FIFO or file
// there first, or it was opened up), a folder in the user's own home that
// no other user can make: `stateFolder` (StateFolder()), made 0700 when
// missing. Empty when none of them is private: then no socket is put there.
// The program and its commands ask in the same way and find the same one.
std::string InstanceFolder(uid_t user, const std::string& runRoot = "/run/user", const std::string& tmpRoot = "/tmp",
                           const std::string& stateFolder = StateFolder());

}  // namespace quorvelle::qt
