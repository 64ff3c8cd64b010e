// frmMain on Win32: the window, its controls at the layout's places (scaled
// with the window's DPI), and the window procedure that hands every event to
// TfrmMain.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "app/MainForm.h"
#include "app/win32/AppWindow.h"
#include "app/win32/Win32.h"

namespace quorvelle::win32 {

class MainWindow final : public FormControls {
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

    HWND Hwnd() const { return hwnd_; }
    // From here on the window's events reach the form's handlers.
    void Attach(TfrmMain& form) { form_ = &form; }
    // After FormDestroy: whatever still arrives goes to default processing.
    void Detach() { form_ = nullptr; }
    void SetOnTaskbarCreated(std::function<void()> handler) { onTaskbarCreated_ = std::move(handler); }
    void CenterOnScreen();
    // The first show: normal, or straight to the tray when started minimized.
    void ShowFirst(int showCommand);

    // FormControls
    std::string Caption() override;
    void SetCaption(const std::string& caption) override;
    int ClientHeight() override { return clientHeight_; }
    void SetClientHeight(int height) override;
    void SetTitleText(const std::string& text) override { SetText(lblTitle, text); }
    void SetIntroText(const std::string& text) override { SetText(memShow, text); }
    void SetAuthorText(const std::string& text) override { SetText(lblAuthor, text); }
    void SetEMailText(const std::string& text) override { SetText(lblEMail, text); }
    void Close() override;
    WindowId Handle() override { return reinterpret_cast<std::uintptr_t>(hwnd_); }

    // LockControls and SettingsControls
    std::string TitleHeightText() override { return Text(edtTH); }
    std::string BorderWidthText() override { return Text(edtBW); }
    void SetLockCaption(const std::string& caption) override;
    void SetTimerEnabled(bool enabled) override;
    TShortCut ShowKey() override { return HotKeyOf(hkShow); }
    void SetShowKey(TShortCut code) override { SetHotKeyOf(hkShow, code); }
    TShortCut LockKey() override { return HotKeyOf(hkLock); }
    void SetLockKey(TShortCut code) override { SetHotKeyOf(hkLock, code); }
    void SetTitleHeightText(const std::string& text) override { SetText(edtTH, text); }
    void SetBorderWidthText(const std::string& text) override { SetText(edtBW, text); }

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void Forward(void (TfrmMain::*handler)());
    void ForwardLockEvent(LockEvent event, WindowId window);
    void OnCommand(WPARAM wParam, LPARAM lParam);
    void OnPaint();

    int Scale(int value) const;
    void CreateFonts();
    void CreateControls(HINSTANCE instance);
    void ApplyLayout();
    void FitLockCaption();
    void ResizeToClient();

    std::string Text(Control c) const;
    void SetText(Control c, const std::string& text);
    TShortCut HotKeyOf(Control c) const;
    void SetHotKeyOf(Control c, TShortCut code);

    AppWindow& app_;
    TfrmMain* form_ = nullptr;
    HWND hwnd_ = nullptr;
    std::array<HWND, ControlCount> controls_{};
    HFONT formFont_ = nullptr;
    HFONT titleFont_ = nullptr;
    UINT dpi_ = 96;
    int clientHeight_ = kClientHeightOpen;
    bool timerEnabled_ = false;
    bool settingHotKey_ = false;
    HWND lastFocus_ = nullptr;
    std::function<void()> onTaskbarCreated_;
};

}  // namespace quorvelle::win32
