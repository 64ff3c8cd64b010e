#include "tray/TrayIcon.h"

#include "text/Texts.h"

namespace quorvelle {

std::string LockedTip(const std::string& appTitle, const std::string& windowTitle, Language language) {
    return appTitle + Text(TextId::LockedTip, language) + windowTitle;
}

std::string TrayIcon::Tip() const {
    return locked_ ? LockedTip(appTitle_, windowTitle_, language_) : appTitle_;
}

void TrayIcon::SetLanguage(Language language) {
    if (language == language_) return;
    language_ = language;
    // The plain tip is the bare title, so a new language changes nothing visible until a lock is
    // shown.
    if (locked_) Update();
}

void TrayIcon::Update() {
    if (shown_) os_.ShowIcon(Tip(), Kind());
}

void TrayIcon::Show(const std::string& appTitle) {
    appTitle_ = appTitle;
    shown_ = true;
    os_.ShowIcon(Tip(), Kind());
}

void TrayIcon::Remove() {
    if (!shown_) return;
    os_.RemoveIcon();
    shown_ = false;
}

void TrayIcon::HostRestarted() {
    Update();
}

void TrayIcon::ShowLocked(const std::string& windowTitle) {
    locked_ = true;
    windowTitle_ = windowTitle;
    Update();
}

void TrayIcon::ShowUnlocked() {
    if (!locked_) return;
    locked_ = false;
    windowTitle_.clear();
    Update();
}

void TrayIcon::Notify(const std::string& text) {
    if (shown_) os_.ShowNotice(appTitle_, text);
}

}  // namespace quorvelle
