// The two system-wide hot keys: each registered under the identifier of a
// global atom of its own name, released with it.
#pragma once

#include <cstdint>
#include <string>

#include "hotkeys/HotKeyText.h"

namespace quorvelle {

using Atom = std::uint16_t;

// What registration asks of the system. The window the keys belong to is the
// platform's main window; the portable code never sees it.
class HotKeyOs {
public:
    virtual ~HotKeyOs() = default;
    virtual Atom GlobalFindAtom(const std::string& name) = 0;  // 0 when none
    virtual Atom GlobalAddAtom(const std::string& name) = 0;
    virtual void GlobalDeleteAtom(Atom atom) = 0;
    // Results are ignored by design: a combination held elsewhere is simply
    // not delivered.
    virtual void RegisterHotKey(std::uint32_t id, std::uint32_t modifiers, std::uint32_t key) = 0;
    virtual void UnregisterHotKey(std::uint32_t id) = 0;
};

// One key: "ShowKey" or "LockKey" and its atom (ShowKeyAtom / LockKeyAtom).
class HotKeyRegistration {
public:
    HotKeyRegistration(HotKeyOs& os, std::string atomName) : os_(os), atomName_(std::move(atomName)) {}

    // Drops an earlier registration found by the atom's name, then registers
    // `code` under a fresh reference to the atom.
    void Register(TShortCut code);
    // Releases the key and the atom; with no atom held, releases nothing.
    void Unregister();

    std::uint32_t AtomValue() const { return atom_; }
    const std::string& AtomName() const { return atomName_; }

private:
    HotKeyOs& os_;
    std::string atomName_;
    std::uint32_t atom_ = 0;
};

}  // namespace quorvelle
