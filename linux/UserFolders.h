// The user's folders as the XDG base directories name them.
#pragma once

#include <string>

namespace quorvelle::qt {

// $HOME, or the password database's home when HOME is unset or not absolute
// (a service, a bare `env -i`); empty when neither knows one.
std::string HomeFolder();

// $XDG_CONFIG_HOME when absolute, else ~/.config; ".config" under the working
// directory when there is no home at all.
std::string ConfigHome();

}  // namespace quorvelle::qt
