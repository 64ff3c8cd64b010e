// frmMain on Win32: the window, its controls at the layout's places (scaled
// with the window's DPI), and the window procedure that hands every event to
// MainForm.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "form/MainForm.h"
#include "win32/AppWindow.h"
#include "win32/FreeKeyWatch.h"
#include "win32/Win32HotKeys.h"
#include "win32/Win32.h"
#include "win32/Window.h"

namespace quorvelle::win32 {

class MainWindow final : public MainFormView, public Window {
public:
    // The components that are windows, in creation (and so tab) order.
    enum Control : int {
        btnExit,
        pnlClient,
        lblTitle,
        pnlShow,
        memShow,
        lblAuthor,
        lblEMail,
        btnSetKey,
        Label3,
        lblLockCaption,
        Label1,
        hkShow,
        Label2,
        hkLock,
        Label4,
        edtTH,
        Label5,
        edtBW,
        ControlCount
    };

    MainWindow(HINSTANCE instance, AppWindow& app);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // From here on the window's events reach the form's handlers.
    void Attach(MainForm& form, const Win32HotKeys& hotKeys) {
        form_ = &form;
        hotKeys_ = &hotKeys;
    }
    // After Destroy: whatever still arrives goes to default processing.
    void Detach() { form_ = nullptr; }
    void CenterOnScreen();
    // The first show: normal, or straight to the tray when started minimized.
    void ShowFirst(int showCommand);

    // MainFormView
    std::string Caption() override;
    void SetCaption(const std::string& caption) override;
    int ClientHeight() override { return clientHeight_; }
    void SetClientHeight(int height) override;
    void SetTitleText(const std::string& text) override { SetText(lblTitle, text); }
    void SetIntroText(const std::string& text) override { SetText(memShow, text); }
    void SetAuthorText(const std::string& text) override { SetText(lblAuthor, text); }
    void SetEMailText(const std::string& text) override { SetText(lblEMail, text); }
    void Close() override;

    // LockView and SettingsControls
    std::string TitleHeightText() override { return Text(edtTH); }
    std::string BorderWidthText() override { return Text(edtBW); }
    void SetLockCaption(const std::string& caption) override;
    void SetTimerEnabled(bool enabled) override;
    HotKeyCode ShowKey() override { return HotKeyOf(hkShow); }
    void SetShowKey(HotKeyCode code) override { SetHotKeyOf(hkShow, code); }
    HotKeyCode LockKey() override { return HotKeyOf(hkLock); }
    void SetLockKey(HotKeyCode code) override { SetHotKeyOf(hkLock, code); }
    void SetTitleHeightText(const std::string& text) override { SetText(edtTH, text); }
    void SetBorderWidthText(const std::string& text) override { SetText(edtBW, text); }

private:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Forward(void (MainForm::*handler)());
    void ForwardLockEvent(LockEvent event, WindowId window);
    // The free key is up, or cannot be watched: the lock clips again.
    void ReleaseFreeKey();
    void OnCommand(WPARAM wParam, LPARAM lParam);
    void OnPaint();

    int Scale(int value) const;
    void CreateFonts();
    void ChangeDpi(UINT dpi, const RECT& suggested);
    void CreateControls(HINSTANCE instance);
    void ApplyLayout();
    void FitLockCaption();
    void ResizeToClient();

    std::string Text(Control c) const;
    void SetText(Control c, const std::string& text);
    HotKeyCode HotKeyOf(Control c) const;
    void SetHotKeyOf(Control c, HotKeyCode code);

    AppWindow& app_;
    MainForm* form_ = nullptr;
    const Win32HotKeys* hotKeys_ = nullptr;
    std::array<HWND, ControlCount> controls_{};
    HFONT formFont_ = nullptr;
    HFONT titleFont_ = nullptr;
    UINT dpi_ = 96;
    int clientHeight_ = kClientHeightOpen;
    bool settingHotKey_ = false;
    HWND lastFocus_ = nullptr;
    FreeKeyWatch freeKeyWatch_;
};

}  // namespace quorvelle::win32
