#include "HotKeyEdit.h"

#include <QKeyEvent>

namespace quorvelle::qt {

namespace {
constexpr const char* kNoKeyText = "无";  // what the control shows holding no key
}

HotKeyEdit::HotKeyEdit(KeyNameSource& names, KeycodeToVk keycodeToVk, QWidget* parent)
    : QLineEdit(parent), names_(names), keycodeToVk_(std::move(keycodeToVk)) {
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    Redisplay();
}

void HotKeyEdit::SetHotKey(HotKeyCode code) {
    CodeToEditState(code, key_, mods_);
    Redisplay();
}

EditModifiers HotKeyEdit::ModsOf(Qt::KeyboardModifiers m) {
    EditModifiers mods = 0;
    if (m & Qt::ShiftModifier) mods |= kEditShift;
    if (m & Qt::ControlModifier) mods |= kEditCtrl;
    if (m & Qt::AltModifier) mods |= kEditAlt;
    return mods;
}

void HotKeyEdit::SetState(std::uint8_t key, EditModifiers mods, bool typed) {
    const bool differs = key != key_ || mods != mods_;
    key_ = key;
    mods_ = mods;
    Redisplay();
    // Each typed key is a change, even one that repeats the combination held.
    if (typed && (differs || key != 0)) emit changed();
}

void HotKeyEdit::Redisplay() {
    QString text;
    const HotKeyCode code = HotKey();
    if (key_ != 0) {
        text = QString::fromStdString(HotKeyCodeToText(code, names_));
    } else {
        // Modifiers held while a combination is being typed.
        if (mods_ & kEditShift) text += QLatin1String(kShiftPrefix);
        if (mods_ & kEditCtrl) text += QLatin1String(kCtrlPrefix);
        if (mods_ & kEditAlt) text += QLatin1String(kAltPrefix);
    }
    if (text.isEmpty()) text = QString::fromUtf8(kNoKeyText);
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
    EditModifiers typed = ModsOf(e->modifiers());
    switch (k) {
        case Qt::Key_Shift:
            typed |= kEditShift;
            break;
        case Qt::Key_Control:
            typed |= kEditCtrl;
            break;
        case Qt::Key_Alt:
            typed |= kEditAlt;
            break;
        default:
            break;
    }
    if (k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta || k == Qt::Key_AltGr ||
        k == Qt::Key_Super_L || k == Qt::Key_Super_R) {
        // Modifiers alone: shown while held, a state with no key.
        if (!e->isAutoRepeat() && (key_ != 0 || typed != mods_)) SetState(0, typed, true);
        return;
    }
    if ((k == Qt::Key_Backspace || k == Qt::Key_Delete) && typed == 0) {
        SetState(0, 0, true);  // clears the edit
        return;
    }
    const std::uint8_t vk = keycodeToVk_ ? keycodeToVk_(e->nativeScanCode()) : 0;
    if (vk == 0) return;
    SetState(vk, ApplyTypingRule(typed), true);
}

void HotKeyEdit::keyReleaseEvent(QKeyEvent* e) {
    if (e->isAutoRepeat() || key_ != 0) return;
    // A combination left without a key falls back as the modifiers go.
    EditModifiers held = ModsOf(e->modifiers());
    switch (e->key()) {
        case Qt::Key_Shift:
            held &= static_cast<EditModifiers>(~kEditShift);
            break;
        case Qt::Key_Control:
            held &= static_cast<EditModifiers>(~kEditCtrl);
            break;
        case Qt::Key_Alt:
            held &= static_cast<EditModifiers>(~kEditAlt);
            break;
        default:
            break;
    }
    if (held != mods_) SetState(0, held, true);
}

}  // namespace quorvelle::qt
