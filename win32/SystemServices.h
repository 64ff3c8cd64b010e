// The system operations the portable subsystems ask for, on Win32.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win32/Win32.h"
#include "win32/Window.h"
#include "hotkeys/HotKeyRegistration.h"
#include "hotkeys/HotKeyText.h"
#include "lock/AutoLock.h"
#include "lock/CursorLock.h"
#include "tray/TrayIcon.h"

namespace quorvelle::win32 {

inline HWND ToHwnd(WindowId id) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
}
inline WindowId ToWindowId(HWND hwnd) {
    return reinterpret_cast<std::uintptr_t>(hwnd);
}

// This very exe's full path, wherever it was started from.
std::wstring ExePath();

// Marks a system call whose result the program ignores on purpose.
template <class T>
void IgnoreResult(T) {}

// What the lock's hooks post to the form's window: wParam a LockEvent,
// lParam the window the event is about.
constexpr UINT kLockEventMessage = WM_APP + 1;

// The lock's system side: foreground changes and the locked window's moves,
// minimizing and end come from WinEvent hooks, out of context, so they arrive
// through our own message loop on the GUI thread. Foreground changes are
// watched all the time, locked or not: a listed program coming in front is
// locked by them; a slow look at the window in front backs the hook up where
// it is not delivered (Wine sends no foreground events).
class Win32Lock final : public LockOs, public ProgramOs {
public:
    Win32Lock() = default;
    ~Win32Lock() override;
    Win32Lock(const Win32Lock&) = delete;
    Win32Lock& operator=(const Win32Lock&) = delete;

    // Where the events go, as kLockEventMessage; foreground changes are
    // reported from here on.
    void SetEventWindow(HWND window);

    WindowId ForegroundWindow() override;
    std::string WindowTitle(WindowId window) override;
    std::optional<Rect> WindowRect(WindowId window) override;
    std::optional<Rect> ClientRect(WindowId window) override;
    std::optional<Rect> MonitorRect(WindowId window) override;
    std::string ProgramOf(WindowId window) override;
    bool IsMinimized(WindowId window) override;
    bool WindowExists(WindowId window) override;
    std::optional<Rect> CurrentClip() override;
    Rect Clip(const Rect& r) override;
    void Unclip() override;
    Rect DesktopRect() override;
    void StartWatching(WindowId window) override;
    void StopWatching() override;

private:
    static void CALLBACK OnWinEvent(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child, DWORD thread,
                                    DWORD time);
    static void CALLBACK OnForegroundLook(HWND, UINT, UINT_PTR, DWORD);
    void ReportForeground(HWND window);

    HWND eventWindow_ = nullptr;
    HWINEVENTHOOK foregroundHook_ = nullptr;
    UINT_PTR foregroundLook_ = 0;
    HWND lastForeground_ = nullptr;  // as last reported
    HWND watched_ = nullptr;
    std::vector<HWINEVENTHOOK> hooks_;
};

// Hot keys belong to the main form's window, known once it exists. Each
// slot registers under the identifier of a global atom of its own name, as
// the program always has, so a second copy started from elsewhere finds it.
class Win32HotKeys final : public HotKeyOs {
public:
    void SetWindow(HWND window) { window_ = window; }
    bool Register(HotKeySlot slot, HotKeyCode code) override;
    void Unregister(HotKeySlot slot) override;
    // The slot a WM_HOTKEY identifier stands for.
    std::optional<HotKeySlot> SlotOf(WPARAM id) const;
    // The virtual key `slot` holds; 0 for none.
    std::uint8_t KeyOf(HotKeySlot slot) const;

private:
    struct Held {
        const wchar_t* AtomName;
        ATOM Atom = 0;
        std::uint8_t Key = 0;
    };
    Held& HeldOf(HotKeySlot slot) { return slot == HotKeySlot::Show ? show_ : slot == HotKeySlot::Lock ? lock_ : free_; }

    HWND window_ = nullptr;
    Held show_{L"ShowKey"};
    Held lock_{L"LockKey"};
    Held free_{L"FreeKey"};
};

class Win32KeyNames final : public KeyNameSource {
public:
    std::string SystemKeyName(std::uint8_t key) override;
    bool SameTextIgnoreCase(std::string_view a, std::string_view b) override;
};

// The notification-area icon and PopupMenu1, drawn from the core's menu each
// time it opens; the chosen item comes back to a hidden window of ours (as a
// menu's always have) and from there, by its id, to the form.
class Win32Tray final : public TrayOs, private Window {
public:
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
