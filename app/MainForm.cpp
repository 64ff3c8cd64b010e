/*
 * Ties the window, the tray icon, two global hot keys and the cursor lock together. Create fills
 * the controls from the settings and then registers the keys; Destroy undoes this and writes the
 * settings back. In between, hot keys, tray clicks, menu choices and control commands all end in
 * the same few actions: show the window, toggle the lock, or close. Event sources run their
 * handlers through Guarded, which turns an exception into a message box.
 */
#include "app/MainForm.h"

#include "core/Exception.h"

namespace quorvelle {

// The lock, keys and tray are built from services_, not from the moved-from parameter, so
// services_ must be declared ahead of them in the class.
MainForm::MainForm(FormControls& controls, Application& app, FormServices services)
    : controls_(controls),
      app_(app),
      services_(std::move(services)),
      lock_(services_.Lock, controls),
      showKey_(services_.HotKeys, HotKeySlot::Show),
      lockKey_(services_.HotKeys, HotKeySlot::Lock),
      tray_(services_.Tray) {}

void MainForm::Create() {
    controls_.SetCaption(app_.Title());
    controls_.SetClientHeight(kClientHeightClosed);
    controls_.SetTitleText(controls_.Caption() + " v" + kVersion);
    controls_.SetIntroText(kIntroText);
    controls_.SetAuthorText(kAuthorText);
    controls_.SetEMailText(kEMailText);

    tray_.Show(controls_.Caption());

    app_.SetOnMinimize([this] { OnMinimized(); });

    settings_.Open(services_.SettingsPath, services_.SettingsNewline);
    settings_.Read(controls_, services_.KeyNames, services_.SettingsCodec);

    // The keys are taken from the controls, so this has to follow the reading of the settings.
    showKey_.Register(controls_.ShowKey());
    lockKey_.Register(controls_.LockKey());
}

void MainForm::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    // Free the cursor first: the program is going, and the locked window
    // may be too.
    lock_.ReleaseAtExit();

    tray_.Remove();
    showKey_.Unregister();
    lockKey_.Unregister();

    // Saving comes last: if the write throws, the cursor, icon and keys have already been let go.
    SaveSettings();
}

void MainForm::SaveSettings() {
    if (settingsSaved_) return;
    // Set before the write, so a failed attempt is not repeated when Destroy and an exit handler
    // both come here.
    settingsSaved_ = true;
    // Still closed if Create stopped before it opened the settings.
    if (!settings_.IsOpen()) settings_.Open(services_.SettingsPath, services_.SettingsNewline);
    settings_.Write(controls_, services_.KeyNames, services_.SettingsCodec);
}

void MainForm::ToggleSettingsArea() {
    // Any height other than the closed one counts as open and is closed.
    controls_.SetClientHeight(controls_.ClientHeight() == kClientHeightClosed ? kClientHeightOpen
                                                                              : kClientHeightClosed);
}

void MainForm::Exit() {
    // Only asks the window to close; the teardown is left to Destroy, after the event loop has
    // ended.
    controls_.Close();
}

void MainForm::ShowMainWindow() {
    app_.ShowAppWindow();
    app_.Restore();
    app_.BringAppToFront();
}

void MainForm::OnMinimized() {
    app_.HideAppWindow();
}

void MainForm::ApplyEditedKey(HotKeyRegistration& registration, HotKeyCode code) {
    // A code without a text, such as that of a cleared edit, means no key, so the old registration
    // is dropped.
    if (!HotKeyCodeToText(code, services_.KeyNames).empty()) {
        registration.Register(code);
    } else {
        registration.Unregister();
    }
}

void MainForm::OnShowKeyEdited() {
    ApplyEditedKey(showKey_, controls_.ShowKey());
}

void MainForm::OnLockKeyEdited() {
    ApplyEditedKey(lockKey_, controls_.LockKey());
}

void MainForm::OnHotKey(HotKeySlot slot) {
    switch (slot) {
        case HotKeySlot::Show:
            ShowMainWindow();
            break;
        case HotKeySlot::Lock:
            ToggleLock();
            break;
    }
}

void MainForm::OnTrayClick(TrayClick click) {
    switch (click) {
        case TrayClick::Right: {
            const Point at = services_.Tray.CursorPos();
            // Kept before the menu opens, so that a choice made while PopupMenu is still running
            // is checked against the right menu.
            shownMenu_ = CurrentTrayMenu();
            services_.Tray.PopupMenu(at, shownMenu_);
            break;
        }
        case TrayClick::Left:
            ShowMainWindow();
            break;
    }
}

TrayMenu MainForm::CurrentTrayMenu() {
    TrayMenuState state;
    state.Autostart = services_.Autostart.Enabled();
    return BuildTrayMenu(state);
}

void MainForm::OnTrayMenuItem(TrayMenuId id) {
    if (!MenuOffers(shownMenu_, id)) return;
    switch (id) {
        case TrayMenuId::ShowForm:
            ShowMainWindow();
            break;
        case TrayMenuId::Autostart:
            // What is there now decides, not the mark the menu showed.
            if (services_.Autostart.Enabled()) {
                services_.Autostart.Disable();
            } else {
                services_.Autostart.Enable();
            }
            break;
        case TrayMenuId::Exit:
            Exit();
            break;
        case TrayMenuId::None:
            break;
    }
}

void MainForm::TakeLock() {
    // A repeated Lock command must not undo the first, so the toggle runs only when no window is
    // locked; ReleaseLock mirrors this.
    if (lock_.LockedWindow() == 0) ToggleLock();
}

void MainForm::ReleaseLock() {
    if (lock_.LockedWindow() != 0) ToggleLock();
}

void MainForm::OnControlCommand(ControlCommand command) {
    switch (command) {
        case ControlCommand::Toggle:
            ToggleLock();
            break;
        case ControlCommand::Lock:
            TakeLock();
            break;
        case ControlCommand::Unlock:
            ReleaseLock();
            break;
        case ControlCommand::Show:
            ShowMainWindow();
            break;
        case ControlCommand::Exit:
            Exit();
            break;
    }
}

// Only exceptions derived from std::exception are caught; others pass through to the caller.
void MainForm::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        app_.ShowExceptionBox(ExceptionBoxText(e.what()));
    }
}

}  // namespace quorvelle
