#include "app/MainForm.h"

#include "core/Exception.h"

namespace quorvelle {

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

    SaveSettings();
}

void MainForm::SaveSettings() {
    if (settingsSaved_) return;
    settingsSaved_ = true;
    if (!settings_.IsOpen()) settings_.Open(services_.SettingsPath, services_.SettingsNewline);
    settings_.Write(controls_, services_.KeyNames, services_.SettingsCodec);
}

void MainForm::ToggleSettingsArea() {
    controls_.SetClientHeight(controls_.ClientHeight() == kClientHeightClosed ? kClientHeightOpen
                                                                              : kClientHeightClosed);
}

void MainForm::Exit() {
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
        case TrayClick::Right:
            services_.Tray.PopupMenu(services_.Tray.CursorPos());
            break;
        case TrayClick::Left:
            ShowMainWindow();
            break;
    }
}

void MainForm::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        app_.ShowExceptionBox(ExceptionBoxText(e.what()));
    }
}

}  // namespace quorvelle
