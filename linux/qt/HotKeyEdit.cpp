/*
 * Feeds Qt's key events to the typing rule in typing_, which holds the combination, and redraws
 * the text from it afterwards. The rule's return value decides whether changed() goes out;
 * mayHaveChanged() follows on the same paths, but not when a modifier goes down.
 */
#include "linux/qt/HotKeyEdit.h"

#include <QKeyEvent>

namespace quorvelle::qt {

// The edit keeps a reference to `names`, which must outlive it. The input method is off so that
// keys arrive as key events and are not composed into text.
HotKeyEdit::HotKeyEdit(KeyNameSource& names, KeycodeToVk keycodeToVk, EditRule rule, QWidget* parent)
    : QLineEdit(parent), names_(names), keycodeToVk_(std::move(keycodeToVk)), typing_(rule) {
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    Redisplay();
}

void HotKeyEdit::SetHotKey(HotKeyCode code) {
    typing_.Set(code);
    Redisplay();
}

// Meta is dropped, so Super held with L is typed as L alone.
EditModifiers HotKeyEdit::ModsOf(Qt::KeyboardModifiers m) {
    EditModifiers mods = 0;
    if (m & Qt::ShiftModifier) mods |= kEditShift;
    if (m & Qt::ControlModifier) mods |= kEditCtrl;
    if (m & Qt::AltModifier) mods |= kEditAlt;
    return mods;
}

// AltGr, Meta and Super count as modifiers here although ModifierOfKey gives 0 for them; this
// keeps them from reaching KeyTyped as ordinary keys.
bool HotKeyEdit::IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

EditModifiers HotKeyEdit::ModifierOfKey(int key) {
    switch (key) {
        case Qt::Key_Shift:
            return kEditShift;
        case Qt::Key_Control:
            return kEditCtrl;
        case Qt::Key_Alt:
            return kEditAlt;
        default:
            return 0;
    }
}

void HotKeyEdit::SetNoKeyText(const std::string& text) {
    typing_.SetNoKeyText(text);
    Redisplay();
}

void HotKeyEdit::Redisplay() {
    const QString text = QString::fromStdString(typing_.Text(names_));
    setText(text);
    setCursorPosition(static_cast<int>(text.size()));
}

bool HotKeyEdit::event(QEvent* e) {
    // Every key belongs to the edit while it has the focus: no shortcut of the
    // window takes it. Tab alone still moves the focus.
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

void HotKeyEdit::keyPressEvent(QKeyEvent* e) {
    const int k = e->key();
    // The event's modifiers are those before this key went down.
    const EditModifiers held = ModsOf(e->modifiers()) | ModifierOfKey(k);
    if (IsModifierKey(k)) {
        if (!e->isAutoRepeat()) {
            typing_.ModifierKey(true, held);
            Redisplay();
        }
        return;
    }
    bool reported = false;
    // Esc clears as well, as it does in the Windows control.
    if ((k == Qt::Key_Backspace || k == Qt::Key_Delete || k == Qt::Key_Escape) && held == 0) {
        reported = typing_.Clear();
    } else {
        const std::uint8_t vk = keycodeToVk_ ? keycodeToVk_(e->nativeScanCode(), e->nativeModifiers()) : 0;
        reported = typing_.KeyTyped(vk, held);
    }
    // The text is redrawn before the signals, so a listener finds the edit up to date.
    Redisplay();
    if (reported) emit changed();
    emit mayHaveChanged();
}

void HotKeyEdit::keyReleaseEvent(QKeyEvent* e) {
    if (e->isAutoRepeat() || !IsModifierKey(e->key())) return;
    // The event may still count the key that went up, so its bit is cleared: Ctrl+Shift with Shift
    // let go leaves Ctrl.
    const EditModifiers held = ModsOf(e->modifiers()) & static_cast<EditModifiers>(~ModifierOfKey(e->key()));
    const bool reported = typing_.ModifierKey(false, held);
    Redisplay();
    if (reported) emit changed();
    emit mayHaveChanged();
}

void HotKeyEdit::focusOutEvent(QFocusEvent* e) {
    // Once the focus is gone, the release of a held modifier goes elsewhere, so the rule is told
    // now.
    typing_.FocusLost();
    Redisplay();
    QLineEdit::focusOutEvent(e);
    emit mayHaveChanged();
}

}  // namespace quorvelle::qt
