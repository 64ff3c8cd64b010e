// The tray icon, its notice balloon and its menu on Win32.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "tray/TrayIcon.h"
#include "win32/Win32.h"
#include "win32/Window.h"

namespace quorvelle::win32 {

// The notification-area icon and PopupMenu1, drawn from the core's menu each
// time it opens; the chosen item comes back to a hidden window of ours (as a
// menu's always have) and from there, by its id, to the form.
class Win32Tray final : public TrayOs, private Window {
public:
    using Window::CreationFailure;
    // The message the icon sends to its window, and what it means.
    static constexpr UINT kCallbackMessage = WM_USER + 1;
    static std::optional<TrayClick> ClickOf(LPARAM mouseMessage);
    // The tip as the record holds it: 127 units, never cut inside a character.
    static std::wstring TipText(const std::string& tip);

    Win32Tray(HINSTANCE instance, HICON icon);
    ~Win32Tray() override;
    Win32Tray(const Win32Tray&) = delete;
    Win32Tray& operator=(const Win32Tray&) = delete;

    // The window the icon's clicks go to.
    void SetWindow(HWND window) { window_ = window; }
    void SetOnMenuItem(std::function<void(TrayMenuId)> handler) { onMenuItem_ = std::move(handler); }

    void ShowIcon(const std::string& tip, TrayIconKind kind) override;
    void RemoveIcon() override;
    Point CursorPos() override;
    void ShowNotice(const std::string& title, const std::string& text) override;
    void PopupMenu(Point at, const TrayMenu& menu) override;

    // Ends the program's message loop, whatever loop runs now: a menu's own
    // loop may swallow the quit (Wine's does), so an open menu is closed and
    // the quit posted once it has returned.
    static void QuitMessageLoop();

private:
    // The hidden window's: the menu's commands.
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    NOTIFYICONDATAW Record() const;

    HICON icon_;
    HICON lockedIcon_;
    std::string tip_;
    TrayIconKind kind_ = TrayIconKind::Unlocked;
    HWND window_ = nullptr;
    bool added_ = false;
    std::function<void(TrayMenuId)> onMenuItem_;
};

}  // namespace quorvelle::win32
