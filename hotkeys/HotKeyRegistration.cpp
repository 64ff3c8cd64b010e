#include "hotkeys/HotKeyRegistration.h"

namespace quorvelle {

void HotKeyRegistration::Register(TShortCut code) {
    // An atom of this name means an earlier registration may be in force.
    // When another program owns the name and we hold nothing, this releases
    // nothing (the stored value is 0) and registration goes on.
    if (os_.GlobalFindAtom(atomName_) != 0) Unregister();
    atom_ = os_.GlobalAddAtom(atomName_);
    std::uint16_t key = 0;
    TShiftState shift;
    SplitHotKeyCode(code, key, shift);
    os_.RegisterHotKey(atom_, ModifierFlags(shift), key);
}

void HotKeyRegistration::Unregister() {
    if (atom_ == 0) return;  // nothing held: no key to release, no atom to lower
    os_.UnregisterHotKey(atom_);
    os_.GlobalDeleteAtom(static_cast<Atom>(atom_));
    atom_ = 0;
}

}  // namespace quorvelle
