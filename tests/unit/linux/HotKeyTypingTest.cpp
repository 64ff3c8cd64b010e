/*
 * Plays typing into a HotKeyTyping edit, step by step, and checks the text shown, the code held
 * and whether a change was reported. While modifiers are down the text shows them as a beginning
 * such as Ctrl+, but the code stays at the last key taken. A key completes the combination, and
 * letting go of the modifiers without one brings the old text back. The rule given to the edit
 * decides whether a function key or a single modifier may stand alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux/keys/HotKeyTyping.h"
#include "tests/support/AsciiKeyNames.h"

namespace quorvelle::keys {
namespace {

// One step of typing in an edit that holds Ctrl+L, and what the edit then
// shows, holds and reports.
struct Step {
    enum Kind { Down, Up, Key, Clear, FocusOut } What;
    std::uint8_t Vk;     // Key
    EditModifiers Held;  // the modifiers held after the step
    std::string Shown;
    HotKeyCode Code;
    bool Reported;
};

// Each call plays its steps on a fresh edit that holds Ctrl+L, under the show and lock keys' rule
// unless another is given. The three names let a modifier held as a key of its own be shown, as in
// Shift.
void Type(const char* name, const std::vector<Step>& steps, EditRule rule = EditRule::ShowAndLock) {
    test::AsciiKeyNames names({{0x10, "Shift"}, {0x11, "Ctrl"}, {0x12, "Alt"}});
    HotKeyTyping edit(rule);
    edit.Set(kDefaultLockKey);
    int i = 0;
    for (const Step& s : steps) {
        // FocusLost gives no answer to compare, so a FocusOut row must expect false.
        bool reported = false;
        switch (s.What) {
            case Step::Down:
                reported = edit.ModifierKey(true, s.Held);
                break;
            case Step::Up:
                reported = edit.ModifierKey(false, s.Held);
                break;
            case Step::Key:
                reported = edit.KeyTyped(s.Vk, s.Held);
                break;
            case Step::Clear:
                reported = edit.Clear();
                break;
            case Step::FocusOut:
                edit.FocusLost();
                break;
        }
        EXPECT_EQ(edit.Text(names), s.Shown) << name << " step " << i;
        EXPECT_EQ(edit.Code(), s.Code) << name << " step " << i;
        EXPECT_EQ(reported, s.Reported) << name << " step " << i;
        ++i;
    }
}

// The low byte is the virtual key and the high byte the modifiers: 0x20 Shift, 0x40 Ctrl, 0x80
// Alt. So 0x604B is 0x20 and 0x40 together over 0x4B, the letter K.
constexpr HotKeyCode kCtrlL = kDefaultLockKey, kCtrlK = 0x404B, kAltK = 0x804B, kShiftCtrlK = 0x604B;

TEST(HotKeyTyping, AModifierAloneChangesNothingUntilAKeyComes) {
    Type("Ctrl pressed and released",
         {{Step::Down, 0, kEditCtrl, "Ctrl+", kCtrlL, false}, {Step::Up, 0, 0, "Ctrl+L", kCtrlL, false}});
    Type("Shift, then Ctrl, then both up", {{Step::Down, 0, kEditShift, "Shift+", kCtrlL, false},
                                            {Step::Down, 0, kEditShift | kEditCtrl, "Shift+Ctrl+", kCtrlL, false},
                                            {Step::Up, 0, kEditCtrl, "Ctrl+", kCtrlL, false},
                                            {Step::Up, 0, 0, "Ctrl+L", kCtrlL, false}});
    Type("the focus leaves with Alt down",
         {{Step::Down, 0, kEditAlt, "Alt+", kCtrlL, false}, {Step::FocusOut, 0, 0, "Ctrl+L", kCtrlL, false}});
}

TEST(HotKeyTyping, TheFreeKeysEditTakesAFunctionKeyOrAModifierAlone) {
    // A modifier alone is held as its bare virtual key with a high byte of zero, so 0x10 is Shift
    // as a key while 0x2078 is F9 with Shift.
    constexpr HotKeyCode kF9 = 0x78, kShiftF9 = 0x2078, kShift = 0x10, kCtrl = 0x11, kAlt = 0x12;
    const EditRule free = EditRule::FreeKey;
    Type("F9 alone stays F9", {{Step::Key, 0x78, 0, "F9", kF9, true}}, free);
    Type("Shift+F9 as typed",
         {{Step::Down, 0, kEditShift, "Shift+", kCtrlL, false},
          {Step::Key, 0x78, kEditShift, "Shift+F9", kShiftF9, true}},
         free);
    Type("a letter alone still gets Ctrl", {{Step::Key, 'K', 0, "Ctrl+K", kCtrlK, true}}, free);
    // A lone modifier is taken when it is let go, not when it goes down, because until then a key
    // may still follow.
    Type("Shift pressed and let go alone",
         {{Step::Down, 0, kEditShift, "Shift+", kCtrlL, false}, {Step::Up, 0, 0, "Shift", kShift, true}}, free);
    Type("Ctrl alone", {{Step::Down, 0, kEditCtrl, "Ctrl+", kCtrlL, false}, {Step::Up, 0, 0, "Ctrl", kCtrl, true}},
         free);
    Type("Alt alone", {{Step::Down, 0, kEditAlt, "Alt+", kCtrlL, false}, {Step::Up, 0, 0, "Alt", kAlt, true}}, free);
    // The last step looks just like a single Shift let go, yet the edit goes back to Ctrl+L. It
    // has to remember that a second modifier was down in between.
    Type("two modifiers are no modifier alone",
         {{Step::Down, 0, kEditShift, "Shift+", kCtrlL, false},
          {Step::Down, 0, kEditShift | kEditCtrl, "Shift+Ctrl+", kCtrlL, false},
          {Step::Up, 0, kEditShift, "Shift+", kCtrlL, false},
          {Step::Up, 0, 0, "Ctrl+L", kCtrlL, false}},
         free);
    Type("a modifier let go after a key keeps the key",
         {{Step::Down, 0, kEditAlt, "Alt+", kCtrlL, false},
          {Step::Key, 'K', kEditAlt, "Alt+K", kAltK, true},
          {Step::Up, 0, 0, "Alt+K", kAltK, false}},
         free);
    // The release that arrives after the focus has gone must not count as Shift pressed alone.
    Type("the focus leaves with Shift down",
         {{Step::Down, 0, kEditShift, "Shift+", kCtrlL, false},
          {Step::FocusOut, 0, 0, "Ctrl+L", kCtrlL, false},
          {Step::Up, 0, 0, "Ctrl+L", kCtrlL, false}},
         free);
    // The show and lock keys' edits take neither.
    Type("F9 gets Ctrl in the lock key's edit", {{Step::Key, 0x78, 0, "Ctrl+F9", 0x4078, true}});
}

// Outside the free key's edit, a key with neither Ctrl nor Alt gets Ctrl added and keeps its
// Shift: K gives 0x404B and Shift+K gives 0x604B, while Alt+K stays 0x804B.
TEST(HotKeyTyping, AKeyTakesTheCombinationThroughTheTypingRule) {
    Type("Alt+K", {{Step::Down, 0, kEditAlt, "Alt+", kCtrlL, false},
                   {Step::Key, 'K', kEditAlt, "Alt+K", kAltK, true},
                   {Step::Up, 0, 0, "Alt+K", kAltK, false}});
    Type("K alone becomes Ctrl+K", {{Step::Key, 'K', 0, "Ctrl+K", kCtrlK, true}});
    Type("Shift+K becomes Shift+Ctrl+K", {{Step::Down, 0, kEditShift, "Shift+", kCtrlL, false},
                                          {Step::Key, 'K', kEditShift, "Shift+Ctrl+K", kShiftCtrlK, true}});
    Type("a repeated key is reported again",
         {{Step::Key, 'K', kEditCtrl, "Ctrl+K", kCtrlK, true}, {Step::Key, 'K', kEditCtrl, "Ctrl+K", kCtrlK, true}});
    // What comes back after the modifiers are let go is the key taken last, Ctrl+K, not the Ctrl+L
    // the edit began with.
    Type("after a key, a further modifier starts anew; letting go keeps the key",
         {{Step::Key, 'K', kEditCtrl, "Ctrl+K", kCtrlK, true},
          {Step::Down, 0, kEditCtrl | kEditShift, "Shift+Ctrl+", kCtrlK, false},
          {Step::Up, 0, kEditCtrl, "Ctrl+", kCtrlK, false},
          {Step::Up, 0, 0, "Ctrl+K", kCtrlK, false}});
    Type("a key without a virtual key changes nothing",
         {{Step::Down, 0, kEditCtrl, "Ctrl+", kCtrlL, false}, {Step::Key, 0, kEditCtrl, "Ctrl+", kCtrlL, false}});
}

TEST(HotKeyTyping, ClearingHoldsNoKeyAndReportsOnlyAChange) {
    // The second Clear finds no key held and reports nothing. A modifier let go afterwards falls
    // back to the word for no key.
    Type("Backspace twice", {{Step::Clear, 0, 0, "无", 0, true},
                             {Step::Clear, 0, 0, "无", 0, false},
                             {Step::Down, 0, kEditCtrl, "Ctrl+", 0, false},
                             {Step::Up, 0, 0, "无", 0, false}});
}

// The word for no key is the interface's; a key held shows as before.
TEST(HotKeyTyping, NoKeyShowsInTheLanguageInUse) {
    test::AsciiKeyNames names;
    HotKeyTyping edit;
    EXPECT_EQ(edit.Text(names), "无");
    // The new word shows at the next call of Text, with no key event needed in between.
    edit.SetNoKeyText("None");
    EXPECT_EQ(edit.Text(names), "None");
    edit.Set(0x404C);  // Ctrl+L
    EXPECT_EQ(edit.Text(names), "Ctrl+L");
    EXPECT_TRUE(edit.Clear());
    EXPECT_EQ(edit.Text(names), "None");
}

}  // namespace
}  // namespace quorvelle::keys
