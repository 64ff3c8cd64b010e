// Global hot keys on Win32: RegisterHotKey under atoms of the slots' names.
#pragma once

#include <cstdint>
#include <optional>

#include "hotkeys/HotKeyRegistration.h"
#include "win32/Win32.h"

namespace quorvelle::win32 {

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
    // The free key when it is a modifier alone (Shift, Ctrl, Alt), which no
    // hot key can report: its state is read while a lock is in force; 0
    // for none.
    std::uint8_t PolledFreeKey() const { return polledFreeKey_; }

private:
    struct Held {
        const wchar_t* AtomName;
        ATOM Atom = 0;
        std::uint8_t Key = 0;
    };
    Held& HeldOf(HotKeySlot slot) {
        return slot == HotKeySlot::Show ? show_ : slot == HotKeySlot::Lock ? lock_ : free_;
    }

    HWND window_ = nullptr;
    Held show_{L"ShowKey"};
    Held lock_{L"LockKey"};
    Held free_{L"FreeKey"};
    std::uint8_t polledFreeKey_ = 0;
};

}  // namespace quorvelle::win32
