// Our application object: the zero-size top-level window that owns the main
// form and carries the program's taskbar button, its minimize and restore,
// and the default exception box.
#pragma once

#include <functional>
#include <string>

#include "form/MainForm.h"
#include "win32/Win32.h"
#include "win32/Window.h"

namespace quorvelle::win32 {

class AppWindow final : public ProgramWindow, public Window {
public:
    AppWindow(HINSTANCE instance, std::string title);
    ~AppWindow() override;
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    HICON MainIcon() const { return icon_; }
    void SetMainForm(HWND form) { mainForm_ = form; }
    // Minimizes the program: the application window and with it the form.
    void Minimize();
    // A message box under the title, owned by the form (the application
    // window before there is one), so that the form never comes over it.
    void ShowMessage(const std::string& text, UINT flags);
    // With a box of ours up, it comes in front instead of `owner`, which it
    // disables: true when it did.
    static bool ActivateBoxOver(HWND owner);

    std::string Title() override { return title_; }
    void Show() override;
    void Hide() override;
    void Restore() override;
    void Activate() override;
    void SetOnMinimize(std::function<void()> handler) override { onMinimize_ = std::move(handler); }
    void ShowExceptionBox(const std::string& text) override;

private:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    HWND mainForm_ = nullptr;
    HICON icon_ = nullptr;
    std::string title_;
    std::function<void()> onMinimize_;
};

}  // namespace quorvelle::win32
