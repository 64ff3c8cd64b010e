// Our hot-key control: shows the combination it holds, takes a typed one
// through the portable typing rule, and reports every typed change (a change
// to no key included) but never one the program makes.
#pragma once

#include <QLineEdit>
#include <functional>

#include "hotkeys/HotKeyEditRule.h"
#include "hotkeys/HotKeyText.h"

namespace quorvelle::qt {

class HotKeyEdit : public QLineEdit {
    Q_OBJECT
public:
    using KeycodeToVk = std::function<std::uint8_t(quint32 nativeScanCode)>;
    HotKeyEdit(KeyNameSource& names, KeycodeToVk keycodeToVk, QWidget* parent = nullptr);

    HotKeyCode HotKey() const { return EditStateToCode(key_, mods_); }
    void SetHotKey(HotKeyCode code);  // no change event

signals:
    void changed();  // OnChange

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent*) override {}
    void mousePressEvent(QMouseEvent*) override { setFocus(Qt::MouseFocusReason); }
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}

private:
    void SetState(std::uint8_t key, EditModifiers mods, bool typed);
    void Redisplay();
    static EditModifiers ModsOf(Qt::KeyboardModifiers m);

    KeyNameSource& names_;
    KeycodeToVk keycodeToVk_;
    std::uint8_t key_ = 0;
    EditModifiers mods_ = 0;
};

}  // namespace quorvelle::qt
