#include "tray/TrayIcon.h"

namespace quorvelle {

void TrayIcon::Show(const std::string& tip) {
    tip_ = tip;
    shown_ = true;
    os_.ShowIcon(tip_);
}

void TrayIcon::Remove() {
    if (!shown_) return;
    os_.RemoveIcon();
    shown_ = false;
}

void TrayIcon::HostRestarted() {
    if (shown_) os_.ShowIcon(tip_);
}

}  // namespace quorvelle
