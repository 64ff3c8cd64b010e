#include "app/MainForm.h"

#include "core/Exception.h"

namespace quorvelle {

TfrmMain::TfrmMain(FormControls& controls, Application& app, FormServices services)
    : controls_(controls),
      app_(app),
      services_(std::move(services)),
      lock_(services_.Lock, controls),
      showKey_(services_.HotKeys, "ShowKey"),
      lockKey_(services_.HotKeys, "LockKey") {}

void TfrmMain::FormCreate() {
    controls_.SetCaption(app_.Title());
    controls_.SetClientHeight(kClientHeightClosed);
    controls_.SetTitleText(controls_.Caption() + " v" + kVersion);
    controls_.SetIntroText(kIntroText);
    controls_.SetAuthorText(kAuthorText);
    controls_.SetEMailText(kEMailText);

    TrayData_ = MakeTrayData(controls_.Handle(), app_.Icon(), controls_.Caption());
    services_.Tray.AddIcon(TrayData_);
    trayIconAdded_ = true;

    app_.SetOnMinimize([this] { AppMinimize(); });

    settings_ = SettingsStore::Open(services_.SettingsPath, services_.SettingsNewline);
    settings_->Read(controls_, services_.KeyNames, services_.SettingsCodec);

    RegisterShowKey();
    RegisterLockKey();
}

void TfrmMain::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    // Free the cursor first: the program is going, and the locked window
    // may be too.
    lock_.ReleaseAtExit();

    services_.Tray.DeleteIcon(TrayData_);
    trayIconAdded_ = false;
    UnregisterShowKey();
    UnregisterLockKey();

    SaveSettings();
}

void TfrmMain::SaveSettings() {
    if (settingsSaved_) return;
    settingsSaved_ = true;
    if (!settings_) settings_ = SettingsStore::Open(services_.SettingsPath, services_.SettingsNewline);
    settings_->Write(controls_, services_.KeyNames, services_.SettingsCodec);
}

void TfrmMain::btnSetKeyClick() {
    controls_.SetClientHeight(controls_.ClientHeight() == kClientHeightClosed ? kClientHeightOpen
                                                                              : kClientHeightClosed);
}

void TfrmMain::btnExitClick() {
    controls_.Close();
}

void TfrmMain::ShowMainWindow() {
    app_.ShowAppWindow();
    app_.Restore();
    app_.BringAppToFront();
}

void TfrmMain::AppMinimize() {
    app_.HideAppWindow();
}

void TfrmMain::hkShowChange() {
    // The text decides: a code whose key byte has no name is no key.
    if (!HotKeyCodeToText(controls_.ShowKey(), services_.KeyNames).empty()) {
        RegisterShowKey();
    } else {
        UnregisterShowKey();
    }
}

void TfrmMain::hkLockChange() {
    if (!HotKeyCodeToText(controls_.LockKey(), services_.KeyNames).empty()) {
        RegisterLockKey();
    } else {
        UnregisterLockKey();
    }
}

void TfrmMain::WMHotKey(std::uintptr_t wParam) {
    // Two independent tests; the atoms differ, so at most one action runs.
    if (wParam == showKey_.AtomValue()) ShowMainWindow();
    if (wParam == lockKey_.AtomValue()) ToggleLock();
}

std::intptr_t TfrmMain::WMTrayNotify(std::uintptr_t lParam) {
    if (lParam == kTrayMouseRightUp) {
        services_.Tray.PopupMenu(services_.Tray.GetCursorPos());
    } else if (lParam == kTrayMouseLeftUp) {
        ShowMainWindow();
    }
    return 0;
}

void TfrmMain::TaskbarCreated() {
    if (trayIconAdded_) services_.Tray.AddIcon(TrayData_);
}

void TfrmMain::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        app_.ShowExceptionBox(ExceptionBoxText(e.what()));
    }
}

}  // namespace quorvelle
