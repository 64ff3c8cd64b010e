#include "win32/Win32HotKeys.h"

#include "hotkeys/HotKeyEditRule.h"

namespace quorvelle::win32 {

bool Win32HotKeys::Register(HotKeySlot slot, HotKeyCode code) {
    if (slot == HotKeySlot::Free) {
        polledFreeKey_ = 0;
        if (IsModifierAlone(code)) {
            Unregister(slot);
            polledFreeKey_ = static_cast<std::uint8_t>(code);
            return true;
        }
    }
    Held& held = HeldOf(slot);
    // An atom of this name means an earlier registration may be in force.
    // When another program owns the name and we hold nothing, this releases
    // nothing and registration goes on.
    if (GlobalFindAtomW(held.AtomName) != 0) Unregister(slot);
    held.Atom = GlobalAddAtomW(held.AtomName);
    const SplitCode split = SplitHotKeyCode(code);
    UINT modifiers = 0;
    if (split.Modifiers.Shift) modifiers |= MOD_SHIFT;
    if (split.Modifiers.Ctrl) modifiers |= MOD_CONTROL;
    if (split.Modifiers.Alt) modifiers |= MOD_ALT;
    if (RegisterHotKey(window_, held.Atom, modifiers, split.Key)) {
        held.Key = static_cast<std::uint8_t>(split.Key);
        return true;
    }
    // Refused: nothing of ours stays behind.
    IgnoreResult(GlobalDeleteAtom(held.Atom));
    held.Atom = 0;
    return false;
}

void Win32HotKeys::Unregister(HotKeySlot slot) {
    if (slot == HotKeySlot::Free) polledFreeKey_ = 0;
    Held& held = HeldOf(slot);
    if (held.Atom == 0) return;
    IgnoreResult(UnregisterHotKey(window_, held.Atom));
    IgnoreResult(GlobalDeleteAtom(held.Atom));
    held.Atom = 0;
    held.Key = 0;
}

std::optional<HotKeySlot> Win32HotKeys::SlotOf(WPARAM id) const {
    if (id == 0) return std::nullopt;
    if (id == show_.Atom) return HotKeySlot::Show;
    if (id == lock_.Atom) return HotKeySlot::Lock;
    if (id == free_.Atom) return HotKeySlot::Free;
    return std::nullopt;
}

std::uint8_t Win32HotKeys::KeyOf(HotKeySlot slot) const {
    const Held& held = slot == HotKeySlot::Show ? show_ : slot == HotKeySlot::Lock ? lock_ : free_;
    return held.Atom != 0 ? held.Key : 0;
}

}  // namespace quorvelle::win32
