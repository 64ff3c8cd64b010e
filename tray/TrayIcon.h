// The notification-area icon: whether it is shown and with which tip, and
// what a click on it asks for. How the system shows it is the platform's.
#pragma once

#include <string>

#include "core/Geometry.h"
#include "tray/TrayMenu.h"

namespace quorvelle {

enum class TrayClick { Left, Right };

class TrayOs {
public:
    virtual ~TrayOs() = default;
    // Shows the icon with `tip` (UTF-8; the platform cuts it to what its tray
    // allows, never inside a character), or updates the tip of the one shown.
    // A missing notification area is ignored: the hot key still brings the
    // window back.
    virtual void ShowIcon(const std::string& tip) = 0;
    virtual void RemoveIcon() = 0;
    virtual Point CursorPos() = 0;
    // Opens `menu` with its top-left corner at a screen point and returns;
    // the item chosen, if any, comes back later by its id (to the form's
    // OnTrayMenuItem).
    virtual void PopupMenu(Point at, const TrayMenu& menu) = 0;
};

class TrayIcon {
public:
    explicit TrayIcon(TrayOs& os) : os_(os) {}

    void Show(const std::string& tip);
    void Remove();
    // The notification area was made anew (the shell restarted): the icon,
    // while we hold one, is shown again, or a hidden program would have no
    // way back but the hot key.
    void HostRestarted();

    bool Shown() const { return shown_; }
    const std::string& Tip() const { return tip_; }

private:
    TrayOs& os_;
    bool shown_ = false;
    std::string tip_;
};

}  // namespace quorvelle
