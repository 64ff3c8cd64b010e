/*
 * Checks the rules that turn hot key codes and slots into the texts of the desktop portal, and the
 * portal's answers back into slots. Each test calls plain functions on values, so no portal or
 * display is needed. Triggers are tested twice: by a table of exact texts, then by a sweep over
 * the key bytes that compares them with the key table's symbols. The rest covers shortcut ids,
 * object paths and the slots an answer leaves unbound.
 */
#include <gtest/gtest.h>

#include <string>

#include "linux/keys/KeyTable.h"
#include "linux/portal/ShortcutRules.h"

namespace quorvelle::portal {
namespace {

TEST(ShortcutRules, TriggerOfEveryKindOfKey) {
    struct Case {
        HotKeyCode Code;
        const char* Trigger;
    };
    // A code is a key in the low byte with modifier bits added. For example 0x70 is F1, so 0x78
    // lies eight keys further and gives F9, and Shift and Alt put "SHIFT+ALT+" before it.
    const Case cases[] = {
        {kDefaultLockKey, "CTRL+l"},  // letters on the base level
        {kDefaultShowKey, "CTRL+q"},
        {kCodeCtrl | 'A', "CTRL+a"},
        {kCodeCtrl | 'Z', "CTRL+z"},
        {kCodeCtrl | '0', "CTRL+0"},  // digits
        {kCodeCtrl | '9', "CTRL+9"},
        {0x70, "F1"},  // function keys, alone as a free key may be
        {kCodeShift | kCodeAlt | 0x78, "SHIFT+ALT+F9"},
        {0x87, "F24"},
        {kCodeShift | kCodeCtrl | kCodeAlt | 0x2E, "SHIFT+CTRL+ALT+Delete"},  // every modifier, in the text's order
        {kCodeCtrl | kCodeAlt | 0x0D, "CTRL+ALT+Return"},
        {kCodeCtrl | 0x60, "CTRL+KP_0"},  // the numeric pad
        {kCodeCtrl | 0x65, "CTRL+KP_5"},
        {kCodeCtrl | 0x6A, "CTRL+KP_Multiply"},
        {kCodeCtrl | 0x6F, "CTRL+KP_Divide"},
        {kCodeCtrl | 0x20, "CTRL+space"},  // named keys of the table
        {kCodeCtrl | 0x08, "CTRL+BackSpace"},
        {kCodeCtrl | 0x1B, "CTRL+Escape"},
        {kCodeCtrl | 0x21, "CTRL+Prior"},
        {kCodeCtrl | 0x25, "CTRL+Left"},
        {kCodeAlt | 0x2C, "ALT+Print"},
        {kCodeCtrl | 0x13, "CTRL+Pause"},
        {kCodeCtrl | 0x91, "CTRL+Scroll_Lock"},
        {kCodeCtrl | 0xBA, "CTRL+semicolon"},  // punctuation by its symbol's name
        {kCodeCtrl | 0xBF, "CTRL+slash"},
        {kCodeCtrl | 0xC0, "CTRL+grave"},
        {kCodeCtrl | 0xDE, "CTRL+apostrophe"},
        {kCodeCtrl | 0xE2, "CTRL+less"},
        {kCodeCtrl | 0xAD, "CTRL+XF86AudioMute"},  // media keys
        {0x11, "Control_L"},                       // a modifier alone: the free key
        {0x10, "Shift_L"},
        {0x12, "Alt_L"},
        {0xA1, "Shift_R"},
        {0x5B, "Super_L"},
        {0, ""},                 // no key
        {kCodeCtrl, ""},         // modifiers and no key
        {kCodeCtrl | 0x07, ""},  // a key byte X has no symbol for
        {kCodeCtrl | 0xFF, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortcutTrigger(c.Code), c.Trigger) << std::hex << c.Code;
    }
}

TEST(ShortcutRules, EveryKeyOfTheTableHasATriggerOfLettersDigitsAndUnderscores) {
    // Starts at 1 because 0 stands for no key, and ends at 255, the last value a key byte can
    // hold.
    for (int vk = 1; vk < 256; ++vk) {
        const auto key = static_cast<std::uint8_t>(vk);
        const std::string trigger = ShortcutTrigger(static_cast<HotKeyCode>(kCodeCtrl | key));
        SCOPED_TRACE(vk);
        // A key without symbols must give an empty text, not a bare "CTRL+".
        if (keys::KeySymsOfVirtualKey(key).empty()) {
            EXPECT_EQ(trigger, "");
            continue;
        }
        // rfind from position 0 tests the start of the text only. It is an ASSERT because
        // substr(5) below throws on a text shorter than the prefix.
        ASSERT_EQ(trigger.rfind("CTRL+", 0), 0u) << trigger;
        const std::string name = trigger.substr(5);
        EXPECT_FALSE(name.empty());
        for (char ch : name) {
            // The cast matters: isalnum is undefined for negative values, which a plain char may
            // hold.
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_') << trigger;
        }
    }
}

TEST(ShortcutRules, IdsOfTheSlotsAndBack) {
    for (HotKeySlot slot : {HotKeySlot::Show, HotKeySlot::Lock, HotKeySlot::Free}) {
        // The round trip keeps both directions in step when a slot's id changes.
        EXPECT_EQ(SlotOfShortcutId(ShortcutId(slot)), slot);
    }
    EXPECT_EQ(ShortcutId(HotKeySlot::Lock), "lock");
    // Ids match by exact case, and an unknown id gives no slot rather than a default one.
    EXPECT_EQ(SlotOfShortcutId("Lock"), std::nullopt);
    EXPECT_EQ(SlotOfShortcutId(""), std::nullopt);
}

TEST(ShortcutRules, RequestAndSessionPathsFollowTheSendersName) {
    // The sender's unique bus name loses its leading colon and its dots become underscores, so
    // ":1.42" turns into "1_42". The last part is the token, taken as it is.
    EXPECT_EQ(PortalObjectPath("request", ":1.42", "quorvelle1"),
              "/org/freedesktop/portal/desktop/request/1_42/quorvelle1");
    EXPECT_EQ(PortalObjectPath("session", ":1.7.3", "t"), "/org/freedesktop/portal/desktop/session/1_7_3/t");
}

TEST(ShortcutRules, UnboundSlotsAreTheAskedOnesTheAnswerLeftOut) {
    using S = HotKeySlot;
    struct Case {
        std::vector<S> Asked;
        std::vector<std::string> Bound;
        std::vector<S> Unbound;
    };
    const Case cases[] = {
        {{S::Show, S::Lock, S::Free}, {"show", "lock", "free"}, {}},
        {{S::Show, S::Lock, S::Free}, {"free", "show"}, {S::Lock}},  // any order
        {{S::Show, S::Lock}, {}, {S::Show, S::Lock}},                // none bound
        {{S::Lock}, {"lock", "other"}, {}},                          // an id not ours is ignored
        {{}, {"lock"}, {}},
    };
    // The result keeps the order of Asked: with nothing bound, {Show, Lock} comes back as {Show,
    // Lock}.
    for (const Case& c : cases) EXPECT_EQ(UnboundSlots(c.Asked, c.Bound), c.Unbound);
}

}  // namespace
}  // namespace quorvelle::portal
