// The system operations the portable subsystems ask for, on Win32.
#pragma once

#include <functional>
#include <vector>

#include "app/win32/Win32.h"
#include "hotkeys/HotKeyRegistration.h"
#include "hotkeys/HotKeyText.h"
#include "lock/CursorLock.h"
#include "tray/TrayIcon.h"

namespace quorvelle::win32 {

inline HWND ToHwnd(WindowId id) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
}
inline WindowId ToWindowId(HWND hwnd) {
    return reinterpret_cast<std::uintptr_t>(hwnd);
}

// Marks a system call whose result the program ignores on purpose.
template <class T>
void IgnoreResult(T) {}

// What the lock's hooks post to the form's window: wParam a LockEvent,
// lParam the window the event is about.
constexpr UINT kLockEventMessage = WM_APP + 1;

// The lock's system side: foreground changes and the locked window's moves,
// minimizing and end come from WinEvent hooks, out of context, so they arrive
// through our own message loop on the GUI thread.
class Win32LockOs final : public LockOs {
public:
    Win32LockOs() = default;
    ~Win32LockOs() override;
    Win32LockOs(const Win32LockOs&) = delete;
    Win32LockOs& operator=(const Win32LockOs&) = delete;

    // Where the events go, as kLockEventMessage.
    void SetEventWindow(HWND window) { eventWindow_ = window; }

    WindowId ForegroundWindow() override;
    std::string WindowTitle(WindowId window) override;
    std::optional<Rect> WindowRect(WindowId window) override;
    bool IsMinimized(WindowId window) override;
    bool WindowExists(WindowId window) override;
    std::optional<Rect> CurrentClip() override;
    void Clip(const Rect& r) override;
    void Unclip() override;
    Rect DesktopRect() override;
    void StartWatching(WindowId window) override;
    void StopWatching() override;

private:
    static void CALLBACK OnWinEvent(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child, DWORD thread,
                                    DWORD time);

    HWND eventWindow_ = nullptr;
    HWND watched_ = nullptr;
    std::vector<HWINEVENTHOOK> hooks_;
};

// Hot keys belong to the main form's window, known once it exists.
class Win32HotKeyOs final : public HotKeyOs {
public:
    void SetWindow(HWND window) { window_ = window; }
    Atom GlobalFindAtom(const std::string& name) override;
    Atom GlobalAddAtom(const std::string& name) override;
    void GlobalDeleteAtom(Atom atom) override;
    void RegisterHotKey(std::uint32_t id, std::uint32_t modifiers, std::uint32_t key) override;
    void UnregisterHotKey(std::uint32_t id) override;

private:
    HWND window_ = nullptr;
};

class Win32KeyNames final : public KeyNameSource {
public:
    std::string SystemKeyName(std::uint8_t key) override;
    bool SameTextIgnoreCase(std::string_view a, std::string_view b) override;
};

// The notification-area icon and PopupMenu1, whose commands come back to a
// hidden window of ours (as a menu's always have) and from there to the form.
class Win32Tray final : public TrayOs {
public:
    enum class MenuCommand { ShowForm, Exit };

    explicit Win32Tray(HINSTANCE instance);
    ~Win32Tray() override;
    Win32Tray(const Win32Tray&) = delete;
    Win32Tray& operator=(const Win32Tray&) = delete;

    void SetOnCommand(std::function<void(MenuCommand)> handler) { onCommand_ = std::move(handler); }

    void AddIcon(const TrayData& data) override;
    void DeleteIcon(const TrayData& data) override;
    Point GetCursorPos() override;
    void PopupMenu(Point at) override;

    HWND MenuOwner() const { return owner_; }

private:
    static LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND owner_ = nullptr;
    HMENU menu_ = nullptr;
    std::function<void(MenuCommand)> onCommand_;
};

}  // namespace quorvelle::win32
