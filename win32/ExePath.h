// Where this program is: the exe's own path, for the autostart value.
#pragma once

#include <string>

namespace quorvelle::win32 {

// This very exe's full path, wherever it was started from.
std::wstring ExePath();

}  // namespace quorvelle::win32
