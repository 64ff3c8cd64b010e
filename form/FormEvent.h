// Everything a system tells the form, as one value: the programs hand each
// to MainForm::Dispatch, the one place where events enter the form, which
// runs its handler and shows the failure it reports in the exception box.
// No platform callback calls a handler of the form any other way.
#pragma once

#include <variant>
#include <vector>

#include "form/CommandLine.h"
#include "hotkeys/HotKeyRegistration.h"
#include "lock/CursorLock.h"
#include "tray/TrayIcon.h"
#include "tray/TrayMenu.h"

namespace quorvelle {

class MainForm;

namespace form_event {

struct Create {};
struct Destroy {};
struct Exit {};        // the Exit button
struct SessionEnd {};  // the session is ending: failures logged, no box
struct HotKeyPressed {
    HotKeySlot Slot;
};
struct HotKeyReleased {
    HotKeySlot Slot;
};
struct HotKeysRefused {  // keys the system took at first and refused later
    std::vector<HotKeySlot> Slots;
};
struct LockTick {};  // the lock's tick
struct Lock {        // a foreground change, the locked window's moves and end, a display change
    LockEvent Event;
    WindowId Window;
};
struct KeyEdited {  // a hot-key edit's change notice
    HotKeySlot Slot;
};
struct KeyMayHaveChanged {  // an edit that may have changed unannounced
    HotKeySlot Slot;
};
struct TrayClicked {
    TrayClick Click;
};
struct TrayMenuChosen {
    TrayMenuId Id;
};
struct TrayMenuWanted {  // a tray that draws the menu itself asks for it
    TrayMenu* Into;
};
struct TrayHostRestarted {};
struct Command {  // a command from outside, answered through Answer
    ControlCommand Which;
    const CommandAnswer* Answer;
};
struct Control {  // a control of the window: a button, an edit
    void (MainForm::*Handler)();
};

}  // namespace form_event

using FormEvent =
    std::variant<form_event::Create, form_event::Destroy, form_event::Exit, form_event::SessionEnd,
                 form_event::HotKeyPressed, form_event::HotKeyReleased, form_event::HotKeysRefused,
                 form_event::KeyEdited, form_event::KeyMayHaveChanged, form_event::LockTick, form_event::Lock,
                 form_event::TrayClicked, form_event::TrayMenuChosen, form_event::TrayMenuWanted,
                 form_event::TrayHostRestarted, form_event::Command, form_event::Control>;

}  // namespace quorvelle
