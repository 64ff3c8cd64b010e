// Our hot-key control: shows the combination it holds, takes a typed one
// through the portable typing rule, and reports every typed change (a change
// to no key included: Backspace, Delete or Esc alone) but never one the
// program makes. Modifiers alone only show while held, but for the free
// key's edit, which takes one let go alone.
#pragma once

#include <QLineEdit>
#include <functional>

#include "hotkeys/HotKeyText.h"
#include "linux/keys/HotKeyTyping.h"

namespace quorvelle::qt {

class HotKeyEdit : public QLineEdit {
    Q_OBJECT
public:
    // The virtual key of a key event, from its key code and its X state (the
    // state carries the keyboard group).
    using KeycodeToVk = std::function<std::uint8_t(quint32 nativeScanCode, quint32 nativeModifiers)>;
    HotKeyEdit(KeyNameSource& names, KeycodeToVk keycodeToVk, EditRule rule = EditRule::ShowAndLock,
               QWidget* parent = nullptr);

    HotKeyCode HotKey() const { return typing_.Code(); }
    void SetHotKey(HotKeyCode code);  // no change event
    // What it shows holding no key ("无", "None").
    void SetNoKeyText(const std::string& text);

signals:
    void changed();  // OnChange
    // After each key it handled and when it loses the focus: what it holds
    // may differ from what was last reported.
    void mayHaveChanged();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool event(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent*) override {}
    void mousePressEvent(QMouseEvent*) override { setFocus(Qt::MouseFocusReason); }
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}

private:
    void Redisplay();
    static EditModifiers ModsOf(Qt::KeyboardModifiers m);
    static bool IsModifierKey(int key);
    static EditModifiers ModifierOfKey(int key);

    KeyNameSource& names_;
    KeycodeToVk keycodeToVk_;
    keys::HotKeyTyping typing_;
};

}  // namespace quorvelle::qt
