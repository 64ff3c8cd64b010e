// Starting with the session on Linux desktops: the user's XDG autostart
// entry, $XDG_CONFIG_HOME/autostart/quorvelle.desktop (~/.config by default).
#pragma once

#include <filesystem>

#include "form/Autostart.h"

namespace quorvelle::qt {

class XdgAutostart final : public AutostartOs {
public:
    XdgAutostart();

    bool Enabled() override;
    void Enable() override;
    void Disable() override;

    const std::filesystem::path& EntryPath() const { return entry_; }

private:
    std::filesystem::path entry_;
};

}  // namespace quorvelle::qt
