// The notification-area icon: whether it is shown, with which tip and which
// picture (the lock's state), its balloons, and showing it again when the
// notification area is made anew. The clicks the platform reports are named
// here; what each asks for is the form's to decide, and the menu is
// TrayMenu's. How the system shows the icon is the platform's.
#pragma once

#include <string>

#include "core/Geometry.h"
#include "text/Language.h"
#include "tray/TrayMenu.h"

namespace quorvelle {

enum class TrayClick { Left, Right };

// Our icon while no lock is in force; the same with a padlock while one is.
enum class TrayIconKind { Unlocked, Locked };

// "Quorvelle - 已锁定: <window title>", or "Quorvelle - locked: <window title>".
std::string LockedTip(const std::string& appTitle, const std::string& windowTitle,
                      Language language = Language::Chinese);

class TrayOs {
public:
    virtual ~TrayOs() = default;
    // Shows the icon of that kind with `tip` (UTF-8; the platform cuts it to
    // what its tray allows, never inside a character), or updates the one
    // shown. A missing notification area is ignored: the hot key still brings
    // the window back.
    virtual void ShowIcon(const std::string& tip, TrayIconKind kind) = 0;
    virtual void RemoveIcon() = 0;
    virtual Point CursorPos() = 0;
    // A balloon (a desktop notification) from the icon shown, which goes by
    // itself; where the tray cannot show one, nothing.
    virtual void ShowNotice(const std::string& title, const std::string& text) = 0;
    // Opens `menu` with its top-left corner at a screen point and returns;
    // the item chosen, if any, comes back later by its id (to the form's
    // OnTrayMenuItem).
    virtual void PopupMenu(Point at, const TrayMenu& menu) = 0;
};

class TrayIcon {
public:
    explicit TrayIcon(TrayOs& os) : os_(os) {}

    // Shows the icon with `appTitle` as its tip while no lock is in force.
    void Show(const std::string& appTitle);
    void Remove();
    // The lock's state: the locked picture and the window's title in the
    // tip, or back to the plain icon.
    void ShowLocked(const std::string& windowTitle);
    void ShowUnlocked();
    // The tip's language; a tip shown changes at once.
    void SetLanguage(Language language);
    // A balloon from the icon, while it is shown.
    void Notify(const std::string& text);
    // The notification area was made anew (the shell restarted): the icon,
    // while we hold one, is shown again, or a hidden program would have no
    // way back but the hot key.
    void HostRestarted();

    bool Shown() const { return shown_; }
    std::string Tip() const;
    TrayIconKind Kind() const { return locked_ ? TrayIconKind::Locked : TrayIconKind::Unlocked; }

private:
    void Update();

    TrayOs& os_;
    bool shown_ = false;
    std::string appTitle_;
    bool locked_ = false;
    std::string windowTitle_;
    Language language_ = Language::Chinese;
};

}  // namespace quorvelle
