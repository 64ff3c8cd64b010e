// System-wide hot keys on X11: passive key grabs on the root window for every
// key code of the key and every combination of the lock modifiers, and the
// in-process atom table whose values serve as hot-key identifiers.
#pragma once

#include <xcb/xcb.h>

#include <map>
#include <string>
#include <vector>

#include "hotkeys/HotKeyRegistration.h"
#include "x11/KeyTable.h"
#include "x11/X11Connection.h"

namespace quorvelle::x11 {

class X11HotKeys final : public HotKeyOs {
public:
    explicit X11HotKeys(X11Connection& x);

    Atom GlobalFindAtom(const std::string& name) override;
    Atom GlobalAddAtom(const std::string& name) override;
    void GlobalDeleteAtom(Atom atom) override;
    void RegisterHotKey(std::uint32_t id, std::uint32_t modifiers, std::uint32_t key) override;
    void UnregisterHotKey(std::uint32_t id) override;

    // The identifier a key press on the root window stands for; 0 for none.
    std::uint32_t HotKeyOf(xcb_keycode_t keycode, std::uint16_t state) const;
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
        std::uint32_t Modifiers;  // MOD_ALT / MOD_CONTROL / MOD_SHIFT
        std::uint32_t Key;
        std::vector<Grab> Grabs;
    };
    void ReadKeyboard();
    void GrabKey(HotKey& key);
    void UngrabKey(const HotKey& key);
    std::vector<std::uint16_t> LockCombinations() const;

    X11Connection& x_;
    struct AtomEntry {
        Atom Value;
        int References;
    };
    std::map<std::string, AtomEntry> atoms_;
    Atom nextAtom_ = 0xC000;  // where Windows' string atoms begin
    std::map<std::uint32_t, HotKey> keys_;

    xcb_keycode_t minKeycode_ = 8;
    std::uint8_t symsPerKeycode_ = 0;
    std::vector<xcb_keysym_t> keysyms_;
    std::uint16_t altMask_ = XCB_MOD_MASK_1;
    std::uint16_t numLockMask_ = 0;
    std::uint16_t scrollLockMask_ = 0;
};

}  // namespace quorvelle::x11
