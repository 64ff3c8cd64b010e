// System-wide hot keys on X11: passive key grabs on the root window, for the
// key codes that give the key in the active group and every combination of
// the lock modifiers. The keymap is XKB's; a change of keymap or of group
// moves the grabs, taking the new ones before releasing the old.
#pragma once

#include <xcb/xcb.h>

#include <map>
#include <optional>
#include <vector>

#include "hotkeys/HoldTracker.h"
#include "hotkeys/HotKeyRegistration.h"
#include "linux/keys/Keymap.h"
#include "linux/x11/X11Connection.h"

struct xkb_context;

namespace quorvelle::x11 {

class X11HotKeys final : public HotKeyOs {
public:
    // `x`: Qt's connection, which the key events come on; `ask`: where the
    // keymap, the modifiers and the locked group are read (the lock's own,
    // whose answers come to this thread without a pass through Qt's reader
    // thread), `x` too when null or when XKB does not answer there.
    explicit X11HotKeys(X11Connection& x, X11Connection* ask = nullptr);
    ~X11HotKeys() override;
    X11HotKeys(const X11HotKeys&) = delete;
    X11HotKeys& operator=(const X11HotKeys&) = delete;

    bool Register(HotKeySlot slot, HotKeyCode code) override;
    void Unregister(HotKeySlot slot) override;

    // The slot a key press on the root window stands for.
    std::optional<HotKeySlot> SlotOf(xcb_keycode_t keycode, std::uint16_t state) const;

    // The free key's hold: its press started one (false for a repeat), a
    // release of its key code (any modifiers: they may be let go first) may
    // end it, and after the events at hand Settle says whether it did.
    bool FreeKeyPressed(xcb_keycode_t keycode) { return freeKey_.Press(keycode); }
    bool FreeKeyReleased(xcb_keycode_t keycode) { return freeKey_.Release(keycode); }
    bool SettleFreeKey() { return freeKey_.Settle(); }
    bool FreeKeyHeldAs(xcb_keycode_t keycode) const { return freeKey_.Held() && freeKey_.HeldKey() == keycode; }

    // A modifier alone as the free key (Shift, Ctrl, Alt) is grabbed by no
    // key grab: a grab takes the whole keyboard while its key is held, so a
    // game would lose every key pressed with Shift down. Its key codes are
    // read from XInput 2's raw key events instead, which take nothing from
    // anyone, and only while a lock is in force.
    void SetLockInForce(bool inForce);
    // A raw key event of Qt's connection; the free key's press or release
    // when it is one (the keycode then counts as the free key's).
    enum class RawKey { None, Press, Release };
    RawKey OnRawKeyEvent(const xcb_generic_event_t* event) const;

    // XKB's first event number on the connection; 0 without XKB.
    std::uint8_t XkbFirstEvent() const { return xkbFirstEvent_; }
    // An XKB event: whether it changes what the keys are (the keymap, a new
    // keyboard) or which group is active.
    enum class XkbChange { None, Keymap, Group };
    XkbChange ClassifyXkbEvent(const xcb_generic_event_t* event) const;
    // The keymap changed: read it again and move the grabs to what it gives.
    void MappingChanged();
    // The active group may have changed: move the grabs if it did.
    void GroupChanged();

    // The virtual key of a key code in the group of a key event's state (for
    // the hot-key edits), by the same rules the grabs follow; 0 for none.
    std::uint8_t VirtualKeyOfKeycode(xcb_keycode_t keycode, std::uint32_t state) const;

private:
    struct HotKey {
        SplitCode Code;
        keys::KeyGrabs Grabs;
    };
    void SetUpXkb();
    void ReadKeyboard();
    unsigned ReadLockedGroup() const;
    // The locked group asked (the request's sequence number, 0 when nothing
    // was asked, with no keyboard), and its answer read.
    unsigned AskLockedGroup() const;
    unsigned LockedGroupOf(unsigned asked) const;
    // The grabs `code` needs under the keymap, group and masks in force.
    keys::KeyGrabs GrabsFor(const SplitCode& code) const;
    // Takes the grabs; false when another client holds one of them.
    bool Take(const keys::KeyGrabs& grabs);
    void Release(const keys::KeyGrabs& grabs);
    void MoveGrabs();
    // Raw key events selected while a modifier alone is the free key and a
    // lock is in force; none otherwise.
    void SelectRawKeys();

    X11Connection& x_;
    X11Connection* ask_;
    std::map<HotKeySlot, HotKey> keys_;

    xkb_context* xkb_ = nullptr;
    std::int32_t keyboardId_ = -1;
    std::uint8_t xkbFirstEvent_ = 0;
    keys::Keymap keymap_;
    unsigned group_ = 0;
    keys::ModifierMasks masks_;
    HoldTracker freeKey_;
    std::vector<keys::Keycode> rawFreeKeycodes_;  // a modifier alone's key codes
    bool lockInForce_ = false;
    bool rawSelected_ = false;
    std::uint8_t xiOpcode_ = 0;
};

}  // namespace quorvelle::x11
