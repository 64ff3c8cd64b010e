// System-wide hot keys on X11: passive key grabs on the root window for every
// key code of the key and every combination of the lock modifiers.
#pragma once

#include <xcb/xcb.h>

#include <map>
#include <optional>
#include <vector>

#include "hotkeys/HotKeyRegistration.h"
#include "x11/KeyTable.h"
#include "x11/X11Connection.h"

namespace quorvelle::x11 {

class X11HotKeys final : public HotKeyOs {
public:
    explicit X11HotKeys(X11Connection& x);

    bool Register(HotKeySlot slot, HotKeyCode code) override;
    void Unregister(HotKeySlot slot) override;

    // The slot a key press on the root window stands for.
    std::optional<HotKeySlot> SlotOf(xcb_keycode_t keycode, std::uint16_t state) const;
    // The keyboard mapping changed: read it again and grab anew.
    void MappingChanged();
    // The virtual key of a key code as the layout's base level has it (for the
    // hot-key edits); 0 for none.
    std::uint8_t VirtualKeyOfKeycode(xcb_keycode_t keycode) const;

private:
    struct Grab {
        xcb_keycode_t Keycode;
        std::uint16_t Mask;  // the modifiers without any lock
    };
    struct HotKey {
        SplitCode Code;
        std::vector<Grab> Grabs;
    };
    void ReadKeyboard();
    // False when another client holds one of the grabs.
    bool GrabKey(HotKey& key);
    void UngrabKey(const HotKey& key);
    std::vector<std::uint16_t> LockCombinations() const;

    X11Connection& x_;
    std::map<HotKeySlot, HotKey> keys_;

    xcb_keycode_t minKeycode_ = 8;
    std::uint8_t symsPerKeycode_ = 0;
    std::vector<xcb_keysym_t> keysyms_;
    std::uint16_t altMask_ = XCB_MOD_MASK_1;
    std::uint16_t numLockMask_ = 0;
    std::uint16_t scrollLockMask_ = 0;
};

}  // namespace quorvelle::x11
