// The form's window on Win32: its messages, from the controls, the lock's
// tick and hooks, the free key and the DPI, handed to the form.
#include <optional>

#include "hotkeys/HotKeyEditRule.h"
#include "win32/FaceChoice.h"
#include "win32/Handles.h"
#include "win32/MainWindow.h"
#include "win32/TextCodec.h"
#include "win32/Win32.h"
#include "win32/Win32Lock.h"
#include "win32/Win32Tray.h"

namespace quorvelle::win32 {
namespace {

// The slot a hot-key edit sets; none for any other control.
std::optional<HotKeySlot> SlotOfEdit(FormControl control) {
    switch (control) {
        case FormControl::hkShow:
            return HotKeySlot::Show;
        case FormControl::hkLock:
            return HotKeySlot::Lock;
        case FormControl::hkFree:
            return HotKeySlot::Free;
        default:
            return std::nullopt;
    }
}

RECT ToRect(const FormRect& r) {
    return RECT{r.left, r.top, r.left + r.width, r.top + r.height};
}

constexpr COLORREF kGrey = RGB(kShadowColour[0], kShadowColour[1], kShadowColour[2]);

}  // namespace

void MainWindow::Forward(const FormEvent& event) {
    if (form_) form_->Dispatch(event);
}

void MainWindow::Forward(void (MainForm::*handler)()) {
    if (!form_) return;
    form_->Dispatch(form_event::Control{handler});
}

void MainWindow::ReleaseFreeKey() {
    freeKeyWatch_.Stop();
    if (!form_) return;
    form_->Dispatch(form_event::HotKeyReleased{HotKeySlot::Free});
}

void MainWindow::PressFreeKey(std::uint8_t key) {
    if (!form_) return;
    form_->Dispatch(form_event::HotKeyPressed{HotKeySlot::Free});
    if (!freeKeyWatch_.Start(hwnd_, key)) ReleaseFreeKey();
}

void MainWindow::PollFreeKey() {
    freeKeyWatch_.Poll(hwnd_, lockTickOn_ && hotKeys_ ? hotKeys_->PolledFreeKey() : 0);
}

void MainWindow::ForwardLockEvent(LockEvent event, WindowId window) {
    if (!form_) return;
    form_->Dispatch(form_event::Lock{event, window});
}

void MainWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int index = LOWORD(wParam) - kFirstControlId;
    const UINT code = HIWORD(wParam);
    if (index < 0 || index >= static_cast<int>(kFormControlCount) ||
        reinterpret_cast<HWND>(lParam) != controls_[static_cast<std::size_t>(index)]) {
        return;
    }
    const auto id = static_cast<FormControl>(index);
    if (code == BN_CLICKED && id == FormControl::btnSetKey) Forward(&MainForm::ToggleSettingsArea);
    if (code == BN_CLICKED && id == FormControl::btnExit) Forward(&MainForm::Exit);
    if (code == EN_CHANGE && LayoutOf(id).kind == ControlKind::Edit) FontFollowsText(id);
    if (code == EN_CHANGE && !settingHotKey_) {
        if (const auto slot = SlotOfEdit(id)) Forward(form_event::KeyEdited{*slot});
    }
}

void MainWindow::HotKeyMayHaveChanged(HWND edit) {
    if (settingHotKey_) return;
    for (const FormControl control : {FormControl::hkShow, FormControl::hkLock, FormControl::hkFree}) {
        if (edit != ControlHwnd(control)) continue;
        FontFollowsText(control);
        Forward(form_event::KeyMayHaveChanged{*SlotOfEdit(control)});
    }
}

namespace {

EditModifiers ModifiersHeld() {
    EditModifiers held = 0;
    if (GetKeyState(VK_SHIFT) < 0) held |= kEditShift;
    if (GetKeyState(VK_CONTROL) < 0) held |= kEditCtrl;
    if (GetKeyState(VK_MENU) < 0) held |= kEditAlt;
    return held;
}

}  // namespace

bool MainWindow::TypeInFreeKeyEdit(UINT msg, WPARAM wParam, LPARAM lParam) {
    const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    const bool up = msg == WM_KEYUP || msg == WM_SYSKEYUP;
    if (!down && !up) return false;
    const auto vk = static_cast<std::uint8_t>(wParam);
    const std::uint8_t modifier = ModifierKeyOf(vk);
    const EditModifiers held = ModifiersHeld();
    if (modifier != 0) {
        const bool repeat = (lParam & (1L << 30)) != 0;
        if (down && !repeat) {
            // Down with no other modifier: it may be let go alone.
            const EditModifiers others = static_cast<EditModifiers>(held & ~ModifierFlagOfKey(modifier));
            freeEditModifier_ = others == 0 ? modifier : 0;
        } else if (up && freeEditModifier_ == modifier &&
                   (held & static_cast<EditModifiers>(~ModifierFlagOfKey(modifier))) == 0) {
            // Let go alone: the edit holds it, once the control has drawn
            // the release.
            freeEditModifier_ = 0;
            IgnoreResult(DefSubclassProc(ControlHwnd(FormControl::hkFree), msg, wParam, lParam));
            SetHotKeyOf(FormControl::hkFree, TypedCode(EditRule::FreeKey, modifier, 0));
            Forward(form_event::KeyEdited{HotKeySlot::Free});
            return true;
        }
        return false;
    }
    if (!down) return false;
    freeEditModifier_ = 0;
    // The control applies the show and lock keys' rule; only where the free
    // key's differs (a function key) is the key taken here.
    const HotKeyCode code = TypedCode(EditRule::FreeKey, vk, held);
    if (code == TypedCode(EditRule::ShowAndLock, vk, held)) return false;
    SetHotKeyOf(FormControl::hkFree, code);
    Forward(form_event::KeyEdited{HotKeySlot::Free});
    return true;
}

LRESULT CALLBACK MainWindow::HotKeyEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR self) {
    auto* window = reinterpret_cast<MainWindow*>(self);
    if (hwnd == window->ControlHwnd(FormControl::hkFree) && window->TypeInFreeKeyEdit(msg, wParam, lParam)) {
        window->HotKeyMayHaveChanged(hwnd);
        return 0;
    }
    const LRESULT result = DefSubclassProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_KILLFOCUS:
            window->HotKeyMayHaveChanged(hwnd);
            break;
        case WM_NCDESTROY:
            IgnoreResult(RemoveWindowSubclass(hwnd, HotKeyEditProc, 0));
            break;
        default:
            break;
    }
    return result;
}

void MainWindow::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    auto scaled = [this](const RECT& r) { return RECT{Scale(r.left), Scale(r.top), Scale(r.right), Scale(r.bottom)}; };

    const RECT shape = scaled(ToRect(kShadowRect));
    const Brush brush(CreateSolidBrush(kGrey));
    FillRect(dc, &shape, brush.get());

    // A lowered line: shadow above, highlight below.
    RECT bevel = scaled(ToRect(fitted_.bevel));
    const int mid = bevel.top + (bevel.bottom - bevel.top) / 2;
    RECT upper{bevel.left, bevel.top, bevel.right, mid};
    RECT lower{bevel.left, mid, bevel.right, bevel.bottom};
    FillRect(dc, &upper, GetSysColorBrush(COLOR_BTNSHADOW));
    FillRect(dc, &lower, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    EndPaint(hwnd_, &ps);
}

LRESULT MainWindow::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    static const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    switch (msg) {
        case WM_COMMAND:
            OnCommand(wParam, lParam);
            return 0;
        case WM_TIMER:
            if (wParam == kLockTick) {
                Forward(form_event::LockTick{});
                // The free key may have become a modifier alone, or stopped being one.
                PollFreeKey();
            }
            if (wParam == FreeKeyWatch::kPollTimerId) {
                if (const std::uint8_t key = freeKeyWatch_.PolledKeyWentDown()) PressFreeKey(key);
            }
            if (wParam == FreeKeyWatch::kTimerId && freeKeyWatch_.KeyWentUp()) ReleaseFreeKey();
            return 0;
        case kLockEventMessage:
            ForwardLockEvent(static_cast<LockEvent>(wParam), ToWindowId(reinterpret_cast<HWND>(lParam)));
            return 0;
        case WM_DISPLAYCHANGE:
            ForwardLockEvent(LockEvent::DisplayChanged, 0);
            break;
        case WM_HOTKEY:
            if (form_ && hotKeys_) {
                if (const auto slot = hotKeys_->SlotOf(wParam)) {
                    if (*slot == HotKeySlot::Free) {
                        PressFreeKey(hotKeys_->KeyOf(*slot));
                    } else {
                        form_->Dispatch(form_event::HotKeyPressed{*slot});
                    }
                }
            }
            return 0;
        case Win32Tray::kCallbackMessage:
            if (form_) {
                if (const auto click = Win32Tray::ClickOf(lParam)) {
                    form_->Dispatch(form_event::TrayClicked{*click});
                }
            }
            return 0;
        case WM_CONTEXTMENU:
            // On the form or a label (the edits keep menus of their own, which
            // never reach here): the tray's menu, at the cursor.
            Forward(&MainForm::OnContextMenu);
            return 0;
        case WM_SYSCOMMAND:
            // Minimizing the form minimizes the program.
            if ((wParam & 0xFFF0) == SC_MINIMIZE) {
                app_.Minimize();
                return 0;
            }
            break;
        case WM_CLOSE:
            // The title bar's close closes the form as the Exit button does.
            if (form_) {
                Forward(&MainForm::Exit);
            } else {
                Close();
            }
            return 0;
        case WM_ENDSESSION:
            // Log-off or shut-down: the process may be ended as soon as this
            // returns, and no message loop runs again, so the exit sequence
            // (lock released, icon removed, settings written) runs here.
            // WM_QUERYENDSESSION needs nothing: default processing agrees.
            // No box may hold the session up: a failure goes to the log.
            if (wParam) Forward(&MainForm::EndSession);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
            } else if (AppWindow::ActivateBoxOver(hwnd_)) {
                // The form brought in front under a box of ours (a click on
                // it, the task list) hands the front to the box: the form
                // takes no input while the box is up.
            } else {
                IgnoreResult(SetFocus(TakesFocus(lastFocus_) ? lastFocus_ : ControlHwnd(FormControl::btnExit)));
            }
            return 0;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_DPICHANGED:
            ChangeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            ForwardLockEvent(LockEvent::DisplayChanged, 0);
            return 0;
        default:
            if (msg == taskbarCreated && taskbarCreated != 0) {
                // The shell came back: our icon went with the old one.
                if (form_) form_->Dispatch(form_event::TrayHostRestarted{});
                return 0;
            }
            break;
    }
    return Window::OnMessage(msg, wParam, lParam);
}

}  // namespace quorvelle::win32
