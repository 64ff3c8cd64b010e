#include "linux/x11/X11HotKeys.h"

#include <xcb/xinput.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "hotkeys/HotKeyEditRule.h"
#include "linux/x11/XInputMask.h"
#include "linux/x11/XcbReply.h"

// xcb's XKB header names a member `explicit`.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#ifdef __clang__
#pragma clang diagnostic pop
#endif

namespace quorvelle::x11 {

using keys::GrabChange;
using keys::Keycode;
using keys::KeyGrab;
using keys::KeyGrabs;
using keys::KeymapKey;
using keys::KeySym;
using keys::ModifierMasks;

namespace {

constexpr std::uint16_t kModifierBits = 0xff;  // Shift .. Mod5; buttons above
constexpr unsigned kGroupShift = 13;           // XKB puts the group in bits 13-14 of a key event's state

// A grab taken again after a keymap change that another client now holds
// stays ours in name: it comes back at the next change.
void IgnoreRefusal(bool) {}

}  // namespace

X11HotKeys::X11HotKeys(X11Connection& x, X11Connection* ask) : x_(x), ask_(ask != nullptr ? ask : &x) {
    // Qt has said which XInput 2 it speaks on this connection.
    if (const xcb_query_extension_reply_t* xi = xcb_get_extension_data(x_.Conn(), &xcb_input_id); xi && xi->present) {
        xiOpcode_ = xi->major_opcode;
    }
    SetUpXkb();
    // Asked before the keymap, read after it: its answer comes with the keymap's.
    const auto state = AskLockedGroup();
    ReadKeyboard();
    group_ = LockedGroupOf(state);
}

X11HotKeys::~X11HotKeys() {
    if (xkb_ != nullptr) xkb_context_unref(xkb_);
}

void X11HotKeys::SetUpXkb() {
    xcb_connection_t* c = x_.Conn();
    // Qt has set XKB up on this connection already (its event number is
    // known without asking); it is asked again, with the keyboard and the
    // flags below, in one round trip: every request names the core keyboard,
    // whose number comes with the answers.
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
    if (xkb == nullptr || xkb->present == 0) return;
    const auto use = xcb_xkb_use_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION);
    const auto device = xcb_xkb_get_device_info(c, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 0, 0, 0, 0);
    // A key held down then repeats as presses alone, so the free key's
    // release is its real one. (Qt asks for this too; asking again is free.)
    constexpr std::uint32_t kDetectableRepeat = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_discard_reply(
        c,
        xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, kDetectableRepeat, kDetectableRepeat, 0, 0, 0).sequence);
    // Added to what Qt selected on the same connection, which the affect
    // masks leave as it is: a new keyboard, new symbols or modifiers, and a
    // change of the locked group.
    constexpr std::uint16_t kEvents =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    constexpr std::uint16_t kMapParts =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = details.stateDetails = XCB_XKB_STATE_PART_GROUP_LOCK;
    xcb_xkb_select_events_aux(c, XCB_XKB_ID_USE_CORE_KBD, kEvents, 0, 0, kMapParts, kMapParts, &details);
    xcb_flush(c);
    // XKB set up on the other connection meanwhile, its answer read with Qt's.
    xcb_connection_t* a = ask_->Conn();
    const xcb_query_extension_reply_t* askXkb = a != c ? xcb_get_extension_data(a, &xcb_xkb_id) : nullptr;
    const bool askUsable = askXkb != nullptr && askXkb->present != 0;
    const auto askUse = askUsable
                            ? xcb_xkb_use_extension(a, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION)
                            : xcb_xkb_use_extension_cookie_t{};
    if (askUsable) xcb_flush(a);
    const auto used = TakeReply(xcb_xkb_use_extension_reply(c, use, nullptr));
    xcb_generic_error_t* error = nullptr;
    const auto info = TakeReply(xcb_xkb_get_device_info_reply(c, device, &error));
    const Reply<xcb_generic_error_t> refused(error);
    if (a != c) {
        const auto askUsed = askUsable ? TakeReply(xcb_xkb_use_extension_reply(a, askUse, nullptr)) : nullptr;
        if (!askUsed || askUsed->supported == 0) ask_ = &x_;
    }
    if (!used || used->supported == 0 || !info) return;
    xkbFirstEvent_ = xkb->first_event;
    keyboardId_ = info->deviceID;
    xkb_ = xkb_context_new(
        static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
}

void X11HotKeys::ReadKeyboard() {
    keymap_.clear();
    masks_ = ModifierMasks{};
    xcb_connection_t* c = ask_->Conn();
    // Asked before the keymap, read after it: its answer comes with the keymap's.
    const auto modifiers = xcb_get_modifier_mapping(c);
    if (xkb_ != nullptr) {
        if (xkb_keymap* km = xkb_x11_keymap_new_from_device(xkb_, c, keyboardId_, XKB_KEYMAP_COMPILE_NO_FLAGS)) {
            const xkb_layout_index_t groups = xkb_keymap_num_layouts(km);
            // A key with fewer groups than the keymap has its own rule for the
            // others (wrap, clamp, redirect); the state applies it.
            xkb_state* state = xkb_state_new(km);
            const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(km), 255);
            for (xkb_keycode_t code = xkb_keymap_min_keycode(km); state != nullptr && code <= last; ++code) {
                const char* name = xkb_keymap_key_get_name(km, code);
                if (name == nullptr) continue;
                KeymapKey key{static_cast<Keycode>(code), name, {}};
                if (xkb_keymap_num_layouts_for_key(km, code) > 0) {
                    for (xkb_layout_index_t g = 0; g < groups; ++g) {
                        xkb_state_update_mask(state, 0, 0, 0, 0, 0, g);
                        const xkb_layout_index_t layout = xkb_state_key_get_layout(state, code);
                        std::array<KeySym, 2> levels{};
                        for (xkb_level_index_t level = 0; layout != XKB_LAYOUT_INVALID && level < 2; ++level) {
                            const xkb_keysym_t* syms = nullptr;
                            if (xkb_keymap_key_get_syms_by_level(km, code, layout, level, &syms) > 0) {
                                levels[level] = syms[0];
                            }
                        }
                        key.Groups.push_back(levels);
                    }
                }
                keymap_.push_back(std::move(key));
            }
            if (state != nullptr) xkb_state_unref(state);
            xkb_keymap_unref(km);
        }
    }
    // Which ModN holds Alt, Num Lock and Scroll Lock is the server's to say.
    std::array<std::vector<KeySym>, 8> symsOfModifier;
    if (const auto mm = TakeReply(xcb_get_modifier_mapping_reply(c, modifiers, nullptr))) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mm.get());
        const int perModifier = mm->keycodes_per_modifier;
        for (int mod = 0; mod < 8; ++mod) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[mod * perModifier + i];
                for (const KeymapKey& key : keymap_) {
                    if (key.Code != code || code == 0) continue;
                    for (const auto& levels : key.Groups) {
                        for (KeySym sym : levels) symsOfModifier[static_cast<std::size_t>(mod)].push_back(sym);
                    }
                }
            }
        }
    }
    masks_ = keys::MasksOfModifierMap(symsOfModifier);
}

unsigned X11HotKeys::AskLockedGroup() const {
    if (keyboardId_ < 0) return 0;
    xcb_connection_t* c = ask_->Conn();
    return xcb_xkb_get_state(c, static_cast<xcb_xkb_device_spec_t>(keyboardId_)).sequence;
}

unsigned X11HotKeys::ReadLockedGroup() const {
    return LockedGroupOf(AskLockedGroup());
}

unsigned X11HotKeys::LockedGroupOf(unsigned asked) const {
    if (keyboardId_ < 0 || asked == 0) return 0;
    xcb_connection_t* c = ask_->Conn();
    unsigned group = 0;
    if (const auto s = TakeReply(xcb_xkb_get_state_reply(c, xcb_xkb_get_state_cookie_t{asked}, nullptr))) {
        group = s->lockedGroup;
    }
    // The server keeps the locked group across a new keymap with fewer
    // groups; it wraps, as the keymap's keys do.
    std::size_t groups = 0;
    for (const KeymapKey& key : keymap_) groups = std::max(groups, key.Groups.size());
    return groups == 0 ? 0 : group % static_cast<unsigned>(groups);
}

KeyGrabs X11HotKeys::GrabsFor(const SplitCode& code) const {
    KeyGrabs grabs;
    if (code.Key == 0 || code.Key > 0xff) return grabs;  // no key: nothing to grab
    std::uint16_t mask = 0;
    if (code.Modifiers.Shift) mask |= XCB_MOD_MASK_SHIFT;
    if (code.Modifiers.Ctrl) mask |= XCB_MOD_MASK_CONTROL;
    if (code.Modifiers.Alt) mask |= masks_.Alt;
    for (Keycode keycode : keys::KeycodesOfVirtualKey(keymap_, static_cast<std::uint8_t>(code.Key), group_)) {
        for (std::uint16_t locks : keys::LockCombinations(masks_)) {
            grabs.emplace(keycode, static_cast<std::uint16_t>(mask | locks));
        }
    }
    return grabs;
}

bool X11HotKeys::Take(const KeyGrabs& grabs) {
    xcb_connection_t* c = x_.Conn();
    std::vector<xcb_void_cookie_t> cookies;
    cookies.reserve(grabs.size());
    for (const auto& [keycode, mods] : grabs) {
        cookies.push_back(
            xcb_grab_key_checked(c, 1, x_.Root(), mods, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    // A combination another client holds fails with BadAccess. Checking here
    // keeps the error away from Qt's error handler.
    bool granted = true;
    for (xcb_void_cookie_t cookie : cookies) {
        if (TakeReply(xcb_request_check(c, cookie))) granted = false;
    }
    return granted;
}

void X11HotKeys::Release(const KeyGrabs& grabs) {
    xcb_connection_t* c = x_.Conn();
    for (const auto& [keycode, mods] : grabs) {
        // Releasing a grab we do not hold does nothing; no answer is awaited.
        xcb_ungrab_key(c, keycode, x_.Root(), mods);
    }
    xcb_flush(c);
}

bool X11HotKeys::Register(HotKeySlot slot, HotKeyCode code) {
    const SplitCode split = SplitHotKeyCode(code);
    // As Windows does, a combination already registered is refused.
    for (const auto& [other, k] : keys_) {
        if (k.Code.Key == split.Key && k.Code.Modifiers == split.Modifiers) return false;
    }
    if (slot == HotKeySlot::Free && IsModifierAlone(code)) {
        rawFreeKeycodes_ =
            keys::KeycodesOfVirtualKey(keymap_, ModifierKeyOf(static_cast<std::uint8_t>(split.Key)), group_);
        if (rawFreeKeycodes_.empty() || xiOpcode_ == 0) return false;  // no key gives it, or no XInput 2
        keys_[slot] = HotKey{split, {}};
        SelectRawKeys();
        return true;
    }
    HotKey hk{split, GrabsFor(split)};
    if (!Take(hk.Grabs)) {
        // The keys never share a grab (a key code gives one key), so all
        // of these are this key's own.
        Release(hk.Grabs);
        return false;
    }
    keys_[slot] = std::move(hk);
    return true;
}

void X11HotKeys::Unregister(HotKeySlot slot) {
    auto it = keys_.find(slot);
    if (it == keys_.end()) return;
    Release(it->second.Grabs);
    keys_.erase(it);
    if (slot == HotKeySlot::Free && !rawFreeKeycodes_.empty()) {
        rawFreeKeycodes_.clear();
        SelectRawKeys();
    }
}

void X11HotKeys::SetLockInForce(bool inForce) {
    lockInForce_ = inForce;
    // A hold that ends with the lock is heard no more: the next lock's
    // first press starts a new one.
    if (!inForce && !rawFreeKeycodes_.empty()) freeKey_.Forget();
    SelectRawKeys();
}

void X11HotKeys::SelectRawKeys() {
    const bool wanted = lockInForce_ && !rawFreeKeycodes_.empty() && xiOpcode_ != 0;
    if (wanted == rawSelected_) return;
    rawSelected_ = wanted;
    // One mask per client, window and device: ours is added to, or taken
    // from, whatever Qt selected for the master devices on the root.
    xcb_connection_t* c = x_.Conn();
    const auto selected =
        TakeReply(xcb_input_xi_get_selected_events_reply(c, xcb_input_xi_get_selected_events(c, x_.Root()), nullptr));
    const std::uint32_t bits = SelectedEvents(selected.get(), XCB_INPUT_DEVICE_ALL_MASTER);
    constexpr std::uint32_t kRawKeys = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
    SelectDeviceEvents(c, x_.Root(), XCB_INPUT_DEVICE_ALL_MASTER, wanted ? bits | kRawKeys : bits & ~kRawKeys);
    x_.Flush();
}

X11HotKeys::RawKey X11HotKeys::OnRawKeyEvent(const xcb_generic_event_t* event) const {
    if (!rawSelected_ || (event->response_type & 0x7f) != XCB_GE_GENERIC) return RawKey::None;
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (ge->extension != xiOpcode_) return RawKey::None;
    if (ge->event_type != XCB_INPUT_RAW_KEY_PRESS && ge->event_type != XCB_INPUT_RAW_KEY_RELEASE) return RawKey::None;
    const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
    if (std::find(rawFreeKeycodes_.begin(), rawFreeKeycodes_.end(), raw->detail) == rawFreeKeycodes_.end()) {
        return RawKey::None;
    }
    return ge->event_type == XCB_INPUT_RAW_KEY_PRESS ? RawKey::Press : RawKey::Release;
}

std::optional<HotKeySlot> X11HotKeys::SlotOf(xcb_keycode_t keycode, std::uint16_t state) const {
    // Every lock combination is grabbed, so a press that fired a grab has
    // exactly the modifiers of one.
    const KeyGrab press{keycode, static_cast<std::uint16_t>(state & kModifierBits)};
    for (const auto& [slot, hk] : keys_) {
        if (hk.Grabs.count(press) != 0) return slot;
    }
    return std::nullopt;
}

void X11HotKeys::MoveGrabs() {
    // Over every key at once: a grab one key gives up may be another's new one.
    KeyGrabs before, after;
    std::map<HotKeySlot, KeyGrabs> next;
    for (const auto& [slot, hk] : keys_) {
        before.insert(hk.Grabs.begin(), hk.Grabs.end());
        if (slot == HotKeySlot::Free && !rawFreeKeycodes_.empty()) {
            // A modifier alone keeps no grab; its key codes may have moved.
            const std::vector<Keycode> codes =
                keys::KeycodesOfVirtualKey(keymap_, ModifierKeyOf(static_cast<std::uint8_t>(hk.Code.Key)), group_);
            if (!codes.empty()) rawFreeKeycodes_ = codes;
            next[slot] = {};
            continue;
        }
        next[slot] = GrabsFor(hk.Code);
        after.insert(next[slot].begin(), next[slot].end());
    }
    const GrabChange change = keys::ChangeOfGrabs(before, after);
    IgnoreRefusal(Take(change.Take));
    Release(change.Release);
    for (auto& [slot, hk] : keys_) hk.Grabs = std::move(next[slot]);
}

void X11HotKeys::MappingChanged() {
    const auto state = AskLockedGroup();
    ReadKeyboard();
    group_ = LockedGroupOf(state);
    MoveGrabs();
}

void X11HotKeys::GroupChanged() {
    const unsigned group = ReadLockedGroup();
    if (group == group_) return;
    group_ = group;
    MoveGrabs();
}

X11HotKeys::XkbChange X11HotKeys::ClassifyXkbEvent(const xcb_generic_event_t* event) const {
    if (xkbFirstEvent_ == 0 || (event->response_type & 0x7f) != xkbFirstEvent_) return XkbChange::None;
    const auto* any = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
    if (keyboardId_ >= 0 && any->deviceID != keyboardId_) return XkbChange::None;
    switch (any->xkbType) {
        case XCB_XKB_NEW_KEYBOARD_NOTIFY:
        case XCB_XKB_MAP_NOTIFY:
            return XkbChange::Keymap;
        case XCB_XKB_STATE_NOTIFY:
            return (any->changed & XCB_XKB_STATE_PART_GROUP_LOCK) ? XkbChange::Group : XkbChange::None;
        default:
            return XkbChange::None;
    }
}

std::uint8_t X11HotKeys::VirtualKeyOfKeycode(xcb_keycode_t keycode, std::uint32_t state) const {
    return keys::VirtualKeyOfKeycode(keymap_, keycode, (state >> kGroupShift) & 3u);
}

}  // namespace quorvelle::x11
