// What a hot-key edit holds and shows while the user types, without Qt: a
// modifier alone changes nothing until a key comes, and the edit shows the
// modifiers held meanwhile, as the Windows control does.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "hotkeys/HotKeyEditRule.h"
#include "hotkeys/HotKeyText.h"

namespace quorvelle::keys {

class HotKeyTyping {
public:
    explicit HotKeyTyping(EditRule rule = EditRule::ShowAndLock) : rule_(rule) {}

    // The combination held: what the edit's code is.
    std::uint8_t Key() const { return key_; }
    EditModifiers Modifiers() const { return mods_; }
    HotKeyCode Code() const { return EditStateToCode(key_, mods_); }

    // The program sets the code; no typing is under way after it.
    void Set(HotKeyCode code);
    // A modifier key went down (`pressed`) or up, leaving `held`. True when
    // the edit reports a change: the free key's edit takes a modifier let go
    // with nothing typed or held beside it.
    bool ModifierKey(bool pressed, EditModifiers held);
    // A key that is no modifier was typed with `held`; `vk` is its virtual
    // key, 0 for one without. True when the edit reports a change: every
    // typed key with a virtual key is one, even one that repeats the
    // combination held.
    bool KeyTyped(std::uint8_t vk, EditModifiers held);
    // Backspace or Delete alone: the edit holds no key. True when it held one.
    bool Clear();
    // The focus left: a combination under way is given up.
    void FocusLost() {
        typing_ = false;
        alone_ = 0;
    }

    // What the edit shows: the modifiers held while a combination is under
    // way, else the combination held, the no-key text ("无") for none.
    std::string Text(KeyNameSource& names) const;
    // The word for no key, in the interface's language.
    void SetNoKeyText(std::string text) { noKeyText_ = std::move(text); }

private:
    EditRule rule_;
    std::uint8_t key_ = 0;
    EditModifiers mods_ = 0;
    EditModifiers alone_ = 0;  // the one modifier down with nothing else since
    bool typing_ = false;      // modifiers down and no key typed since
    EditModifiers shown_ = 0;  // the modifiers shown while typing
    std::string noKeyText_ = "无";
};

}  // namespace quorvelle::keys
