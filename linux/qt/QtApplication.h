// The application object on Qt and X11: the title, the icon, showing, hiding
// and activating the window, the minimize event and the exception box.
#pragma once

#include <QIcon>
#include <functional>

#include "form/MainForm.h"
#include "linux/qt/MainWindow.h"
#include "linux/x11/X11Connection.h"

namespace quorvelle::qt {

QIcon MainIcon();
// A message box that keeps the program running under it: timer ticks, hot
// keys and tray clicks go on being handled while it is up.
void ShowMessageBox(QWidget* owner, bool stopIcon, const QString& text);

class QtApplication final : public ProgramWindow {
public:
    QtApplication(MainWindow& window, x11::X11Connection& x) : window_(window), x_(x) {}

    std::string Title() override { return kAppTitle; }
    void Show() override;
    void Hide() override;
    void Restore() override;
    void Activate() override;
    void SetOnMinimize(std::function<void()> handler) override;
    void ShowExceptionBox(const std::string& text) override;

private:
    MainWindow& window_;
    x11::X11Connection& x_;
};

}  // namespace quorvelle::qt
