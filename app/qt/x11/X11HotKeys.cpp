#include "x11/X11HotKeys.h"

#include <algorithm>
#include <cstdlib>

#include "hotkeys/HotKeyText.h"

namespace quorvelle::x11 {

namespace {

constexpr KeySym kNumLock = 0xff7f;
constexpr KeySym kScrollLock = 0xff14;
constexpr KeySym kAltL = 0xffe9, kAltR = 0xffea, kMetaL = 0xffe7, kMetaR = 0xffe8;
constexpr std::uint16_t kModifierBits = 0xff;  // Shift .. Mod5; buttons above

}  // namespace

X11HotKeys::X11HotKeys(X11Connection& x) : x_(x) {
    ReadKeyboard();
}

void X11HotKeys::ReadKeyboard() {
    xcb_connection_t* c = x_.Conn();
    const xcb_setup_t* setup = xcb_get_setup(c);
    minKeycode_ = setup->min_keycode;
    const std::uint8_t count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    keysyms_.clear();
    symsPerKeycode_ = 0;
    if (auto* m = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, minKeycode_, count), nullptr)) {
        symsPerKeycode_ = m->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(m);
        keysyms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(m));
        std::free(m);
    }
    // Which ModN holds Num Lock, Scroll Lock and Alt is the server's to say.
    altMask_ = 0;
    numLockMask_ = scrollLockMask_ = 0;
    if (auto* mm = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr)) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mm);
        const int perModifier = mm->keycodes_per_modifier;
        for (int mod = 0; mod < 8; ++mod) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[mod * perModifier + i];
                if (code < minKeycode_ || symsPerKeycode_ == 0) continue;
                const std::size_t base = static_cast<std::size_t>(code - minKeycode_) * symsPerKeycode_;
                for (std::size_t s = base; s < base + symsPerKeycode_ && s < keysyms_.size(); ++s) {
                    const auto bit = static_cast<std::uint16_t>(1u << mod);
                    if (keysyms_[s] == kNumLock) numLockMask_ |= bit;
                    if (keysyms_[s] == kScrollLock) scrollLockMask_ |= bit;
                    if (mod >= 3 && (keysyms_[s] == kAltL || keysyms_[s] == kAltR || keysyms_[s] == kMetaL ||
                                     keysyms_[s] == kMetaR)) {
                        altMask_ |= bit;
                    }
                }
            }
        }
        std::free(mm);
    }
    if (altMask_ == 0) altMask_ = XCB_MOD_MASK_1;
}

std::vector<std::uint16_t> X11HotKeys::LockCombinations() const {
    std::vector<std::uint16_t> locks;
    std::vector<std::uint16_t> masks{XCB_MOD_MASK_LOCK};
    if (numLockMask_) masks.push_back(numLockMask_);
    if (scrollLockMask_) masks.push_back(scrollLockMask_);
    for (unsigned subset = 0; subset < (1u << masks.size()); ++subset) {
        std::uint16_t m = 0;
        for (std::size_t i = 0; i < masks.size(); ++i) {
            if (subset & (1u << i)) m |= masks[i];
        }
        locks.push_back(m);
    }
    return locks;
}

Atom X11HotKeys::GlobalFindAtom(const std::string& name) {
    auto it = atoms_.find(name);
    return it == atoms_.end() ? 0 : it->second.Value;
}

Atom X11HotKeys::GlobalAddAtom(const std::string& name) {
    auto [it, added] = atoms_.try_emplace(name, AtomEntry{0, 0});
    if (added) it->second.Value = nextAtom_++;
    ++it->second.References;
    return it->second.Value;
}

void X11HotKeys::GlobalDeleteAtom(Atom atom) {
    for (auto it = atoms_.begin(); it != atoms_.end(); ++it) {
        if (it->second.Value == atom) {
            if (--it->second.References <= 0) atoms_.erase(it);
            return;
        }
    }
}

void X11HotKeys::RegisterHotKey(std::uint32_t id, std::uint32_t modifiers, std::uint32_t key) {
    // Windows refuses an identifier in use and a combination already
    // registered; so do we, silently.
    if (keys_.count(id) != 0) return;
    for (const auto& [other, k] : keys_) {
        if (k.Modifiers == modifiers && k.Key == key) return;
    }
    HotKey& hk = keys_[id];
    hk.Modifiers = modifiers;
    hk.Key = key;
    GrabKey(hk);
}

void X11HotKeys::UnregisterHotKey(std::uint32_t id) {
    auto it = keys_.find(id);
    if (it == keys_.end()) return;
    UngrabKey(it->second);
    keys_.erase(it);
}

void X11HotKeys::GrabKey(HotKey& hk) {
    hk.Grabs.clear();
    if (hk.Key == 0 || hk.Key > 0xff || symsPerKeycode_ == 0) return;  // no key: nothing to grab
    std::uint16_t mask = 0;
    if (hk.Modifiers & MOD_SHIFT_FLAG) mask |= XCB_MOD_MASK_SHIFT;
    if (hk.Modifiers & MOD_CONTROL_FLAG) mask |= XCB_MOD_MASK_CONTROL;
    if (hk.Modifiers & MOD_ALT_FLAG) mask |= altMask_;
    const std::vector<KeySym> wanted = KeySymsOfVirtualKey(static_cast<std::uint8_t>(hk.Key));
    std::vector<xcb_keycode_t> codes;
    for (std::size_t i = 0; i < keysyms_.size(); ++i) {
        if (std::find(wanted.begin(), wanted.end(), keysyms_[i]) == wanted.end()) continue;
        const auto code = static_cast<xcb_keycode_t>(minKeycode_ + i / symsPerKeycode_);
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    xcb_connection_t* c = x_.Conn();
    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_keycode_t code : codes) {
        for (std::uint16_t locks : LockCombinations()) {
            cookies.push_back(xcb_grab_key_checked(c, 1, x_.Root(), static_cast<std::uint16_t>(mask | locks), code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
        hk.Grabs.push_back({code, mask});
    }
    // A combination another client holds fails with BadAccess: ignored on
    // purpose, the key is simply not delivered. Checking here keeps the error
    // away from Qt's error handler.
    for (xcb_void_cookie_t cookie : cookies) std::free(xcb_request_check(c, cookie));
}

void X11HotKeys::UngrabKey(const HotKey& hk) {
    xcb_connection_t* c = x_.Conn();
    std::vector<xcb_void_cookie_t> cookies;
    for (const Grab& g : hk.Grabs) {
        for (std::uint16_t locks : LockCombinations()) {
            cookies.push_back(
                xcb_ungrab_key_checked(c, g.Keycode, x_.Root(), static_cast<std::uint16_t>(g.Mask | locks)));
        }
    }
    for (xcb_void_cookie_t cookie : cookies) xcb_discard_reply(c, cookie.sequence);
    xcb_flush(c);
}

std::uint32_t X11HotKeys::HotKeyOf(xcb_keycode_t keycode, std::uint16_t state) const {
    const std::uint16_t locks = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLockMask_ | scrollLockMask_);
    const std::uint16_t mods = static_cast<std::uint16_t>(state & kModifierBits & ~locks);
    for (const auto& [id, hk] : keys_) {
        for (const Grab& g : hk.Grabs) {
            if (g.Keycode == keycode && g.Mask == mods) return id;
        }
    }
    return 0;
}

void X11HotKeys::MappingChanged() {
    for (const auto& [id, hk] : keys_) UngrabKey(hk);  // with the old lock masks
    ReadKeyboard();
    for (auto& [id, hk] : keys_) GrabKey(hk);
}

std::uint8_t X11HotKeys::VirtualKeyOfKeycode(xcb_keycode_t keycode) const {
    if (keycode < minKeycode_ || symsPerKeycode_ == 0) return 0;
    const std::size_t base = static_cast<std::size_t>(keycode - minKeycode_) * symsPerKeycode_;
    // The base level first; the numeric pad's digits sit on the second.
    for (std::size_t level = 0; level < 2 && level < symsPerKeycode_; ++level) {
        if (base + level >= keysyms_.size()) break;
        if (std::uint8_t vk = VirtualKeyOfKeySym(keysyms_[base + level])) return vk;
    }
    return 0;
}

}  // namespace quorvelle::x11
