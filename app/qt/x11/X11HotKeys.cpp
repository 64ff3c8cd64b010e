/*
 * Grabs global hot keys on the X root window and maps key events back to their slots. ReadKeyboard
 * caches the server's keysym table and modifier masks, and grabbing, ungrabbing and lookup all
 * depend on that cache. X grabs match modifiers exactly, so each key is grabbed once for every
 * combination of Caps, Num and Scroll Lock, while only the mask without locks is stored. When the
 * keyboard mapping changes, the old grabs must be released before the cache is read again.
 */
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

// A key taken again after a mapping change that another client now holds
// stays ours in name: it comes back at the next change.
void IgnoreRefusal(bool) {}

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
    // Stays zero if the reply fails; GrabKey and VirtualKeyOfKeycode then do nothing, and the
    // division by it is never reached.
    symsPerKeycode_ = 0;
    if (auto* m = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, minKeycode_, count), nullptr)) {
        symsPerKeycode_ = m->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(m);
        // A flat table with one row per keycode. With a lowest keycode of 8 and 7 keysyms per row,
        // keycode 38 starts at (38 - 8) * 7 = 210.
        keysyms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(m));
        std::free(m);
    }
    // Which ModN holds Num Lock, Scroll Lock and Alt is the server's to say.
    altMask_ = 0;
    numLockMask_ = scrollLockMask_ = 0;
    if (auto* mm = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr)) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mm);
        const int perModifier = mm->keycodes_per_modifier;
        // The eight rows are Shift, Lock, Control and Mod1 to Mod5, in the order of their mask
        // bits: Num Lock on Mod2 is found at index 4 and gives 1 << 4 = 0x10.
        for (int mod = 0; mod < 8; ++mod) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[mod * perModifier + i];
                // Unused places in the modifier map hold keycode 0, which would make the row index
                // negative.
                if (code < minKeycode_ || symsPerKeycode_ == 0) continue;
                const std::size_t base = static_cast<std::size_t>(code - minKeycode_) * symsPerKeycode_;
                for (std::size_t s = base; s < base + symsPerKeycode_ && s < keysyms_.size(); ++s) {
                    const auto bit = static_cast<std::uint16_t>(1u << mod);
                    if (keysyms_[s] == kNumLock) numLockMask_ |= bit;
                    if (keysyms_[s] == kScrollLock) scrollLockMask_ |= bit;
                    // Index 3 is Mod1. An Alt or Meta key mapped to Shift, Lock or Control is left
                    // out, as its bit would turn Alt into that modifier.
                    if (mod >= 3 && (keysyms_[s] == kAltL || keysyms_[s] == kAltR || keysyms_[s] == kMetaL ||
                                     keysyms_[s] == kMetaR)) {
                        altMask_ |= bit;
                    }
                }
            }
        }
        std::free(mm);
    }
    // Without a fallback, Alt+K would be grabbed as plain K and taken from every other program.
    if (altMask_ == 0) altMask_ = XCB_MOD_MASK_1;
}

std::vector<std::uint16_t> X11HotKeys::LockCombinations() const {
    std::vector<std::uint16_t> locks;
    std::vector<std::uint16_t> masks{XCB_MOD_MASK_LOCK};
    if (numLockMask_) masks.push_back(numLockMask_);
    if (scrollLockMask_) masks.push_back(scrollLockMask_);
    // Each bit of subset picks one mask. With Lock = 0x02 and Num Lock = 0x10 the results are 0,
    // 0x02, 0x10 and 0x12; a third mask makes eight. The empty subset covers the case of no lock
    // being on.
    for (unsigned subset = 0; subset < (1u << masks.size()); ++subset) {
        std::uint16_t m = 0;
        for (std::size_t i = 0; i < masks.size(); ++i) {
            if (subset & (1u << i)) m |= masks[i];
        }
        locks.push_back(m);
    }
    return locks;
}

bool X11HotKeys::Register(HotKeySlot slot, HotKeyCode code) {
    // The slot should be free by now: storing the new key replaces the old entry without releasing
    // its grabs.
    const SplitCode split = SplitHotKeyCode(code);
    // As Windows does, a combination already registered is refused.
    for (const auto& [other, k] : keys_) {
        if (k.Code.Key == split.Key && k.Code.Modifiers == split.Modifiers) return false;
    }
    HotKey hk{split, {}};
    if (!GrabKey(hk)) {
        // Some of the combinations may have been granted before one was refused, so all are given
        // back.
        UngrabKey(hk);
        return false;
    }
    keys_[slot] = std::move(hk);
    return true;
}

void X11HotKeys::Unregister(HotKeySlot slot) {
    auto it = keys_.find(slot);
    if (it == keys_.end()) return;
    UngrabKey(it->second);
    keys_.erase(it);
}

bool X11HotKeys::GrabKey(HotKey& hk) {
    hk.Grabs.clear();
    // Success here keeps the slot in keys_, so a key that could not be looked up is tried again at
    // the next mapping change.
    if (hk.Code.Key == 0 || hk.Code.Key > 0xff || symsPerKeycode_ == 0) return true;  // no key: nothing to grab
    std::uint16_t mask = 0;
    if (hk.Code.Modifiers.Shift) mask |= XCB_MOD_MASK_SHIFT;
    if (hk.Code.Modifiers.Ctrl) mask |= XCB_MOD_MASK_CONTROL;
    if (hk.Code.Modifiers.Alt) mask |= altMask_;
    const std::vector<KeySym> wanted = KeySymsOfVirtualKey(static_cast<std::uint8_t>(hk.Code.Key));
    std::vector<xcb_keycode_t> codes;
    for (std::size_t i = 0; i < keysyms_.size(); ++i) {
        if (std::find(wanted.begin(), wanted.end(), keysyms_[i]) == wanted.end()) continue;
        // The reverse of the row calculation: with 7 keysyms per row and a lowest keycode of 8,
        // index 212 gives 8 + 212 / 7 = 38.
        const auto code = static_cast<xcb_keycode_t>(minKeycode_ + i / symsPerKeycode_);
        // A key may carry a wanted keysym on several levels, but its keycode needs grabbing only
        // once.
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    xcb_connection_t* c = x_.Conn();
    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_keycode_t code : codes) {
        for (std::uint16_t locks : LockCombinations()) {
            cookies.push_back(xcb_grab_key_checked(c, 1, x_.Root(), static_cast<std::uint16_t>(mask | locks), code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
        // Stored without the lock bits: UngrabKey adds them again and SlotOf compares without
        // them. It is recorded before the outcome is known, so a refused key can still be cleaned
        // up.
        hk.Grabs.push_back({code, mask});
    }
    // A combination another client holds fails with BadAccess. Checking here
    // keeps the error away from Qt's error handler.
    bool granted = true;
    // The loop goes on after a refusal, since an error left unchecked would not be freed here.
    for (xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            granted = false;
            std::free(error);
        }
    }
    return granted;
}

// The lock combinations are worked out afresh, so the masks must still be those the grabs were
// made with.
void X11HotKeys::UngrabKey(const HotKey& hk) {
    xcb_connection_t* c = x_.Conn();
    std::vector<xcb_void_cookie_t> cookies;
    for (const Grab& g : hk.Grabs) {
        for (std::uint16_t locks : LockCombinations()) {
            cookies.push_back(
                xcb_ungrab_key_checked(c, g.Keycode, x_.Root(), static_cast<std::uint16_t>(g.Mask | locks)));
        }
    }
    // Discarding drops any error without waiting for the server. As nothing here waits, the flush
    // is what sends the requests.
    for (xcb_void_cookie_t cookie : cookies) xcb_discard_reply(c, cookie.sequence);
    xcb_flush(c);
}

std::optional<HotKeySlot> X11HotKeys::SlotOf(xcb_keycode_t keycode, std::uint16_t state) const {
    const std::uint16_t locks = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLockMask_ | scrollLockMask_);
    // Shift with Num Lock on arrives as 0x11; with Num Lock on 0x10 removed, 0x01 is left, which
    // equals the stored mask.
    const std::uint16_t mods = static_cast<std::uint16_t>(state & kModifierBits & ~locks);
    for (const auto& [slot, hk] : keys_) {
        for (const Grab& g : hk.Grabs) {
            if (g.Keycode == keycode && g.Mask == mods) return slot;
        }
    }
    return std::nullopt;
}

void X11HotKeys::MappingChanged() {
    for (const auto& [slot, hk] : keys_) UngrabKey(hk);  // with the old lock masks
    ReadKeyboard();
    // GrabKey starts by clearing the old keycodes, as the same key may now sit on another one.
    for (auto& [slot, hk] : keys_) IgnoreRefusal(GrabKey(hk));
}

std::uint8_t X11HotKeys::VirtualKeyOfKeycode(xcb_keycode_t keycode) const {
    if (keycode < minKeycode_ || symsPerKeycode_ == 0) return 0;
    const std::size_t base = static_cast<std::size_t>(keycode - minKeycode_) * symsPerKeycode_;
    // The base level first; the numeric pad's digits sit on the second.
    for (std::size_t level = 0; level < 2 && level < symsPerKeycode_; ++level) {
        if (base + level >= keysyms_.size()) break;
        // A keysym without a virtual key gives 0, which moves the search on to the next level.
        if (std::uint8_t vk = VirtualKeyOfKeySym(keysyms_[base + level])) return vk;
    }
    return 0;
}

}  // namespace quorvelle::x11
