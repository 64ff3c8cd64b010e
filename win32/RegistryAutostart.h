// Starting with the session on Windows: the value "Quorvelle" under
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run.
#pragma once

#include "form/Autostart.h"

namespace quorvelle::win32 {

class RegistryAutostart final : public AutostartOs {
public:
    bool Enabled() override;
    void Enable() override;
    void Disable() override;
};

}  // namespace quorvelle::win32
