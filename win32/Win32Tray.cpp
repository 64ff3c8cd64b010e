#include "win32/Win32Tray.h"

#include <iterator>

#include "win32/Handles.h"
#include "win32/Resource.h"
#include "win32/TextCodec.h"

namespace quorvelle::win32 {

namespace {

constexpr const wchar_t* kMenuOwnerClass = L"QuorvelleMenuOwner";
constexpr UINT kNoticeMilliseconds = 10000;

// The menus open on this thread, and whether the loop is to end once the
// last has returned. One GUI thread, so no lock.
int menusOpen = 0;
bool quitAfterMenus = false;

// A menu of the system's own from the core's items; an item's command
// identifier is its id. Destroying the menu destroys its submenus with it.
HMENU BuildMenu(const TrayMenu& items) {
    HMENU menu = CreatePopupMenu();
    for (const TrayMenuItem& item : items) {
        using Kind = TrayMenuItem::Kind;
        std::wstring text = Widen(item.Text);
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        if (item.Type == Kind::Separator) {
            info.fMask = MIIM_FTYPE;
            info.fType = MFT_SEPARATOR;
        } else if (item.Type == Kind::Submenu) {
            info.fMask = MIIM_STRING | MIIM_SUBMENU;
            info.hSubMenu = BuildMenu(item.Items);
            info.dwTypeData = text.data();
        } else {
            info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID | MIIM_STATE;
            info.fType = MFT_STRING | (item.Type == Kind::Radio ? MFT_RADIOCHECK : 0);
            info.fState = item.Checked ? MFS_CHECKED : MFS_UNCHECKED;
            info.wID = static_cast<UINT>(item.Id);
            info.dwTypeData = text.data();
        }
        IgnoreResult(InsertMenuItemW(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &info));
    }
    return menu;
}

}  // namespace

std::optional<TrayClick> Win32Tray::ClickOf(LPARAM mouseMessage) {
    if (mouseMessage == WM_LBUTTONUP) return TrayClick::Left;
    if (mouseMessage == WM_RBUTTONUP) return TrayClick::Right;
    return std::nullopt;  // other mouse messages do nothing
}

Win32Tray::Win32Tray(HINSTANCE instance, HICON icon)
    : icon_(icon),
      lockedIcon_(static_cast<HICON>(
          LoadImageW(instance, MAKEINTRESOURCEW(IDI_LOCKEDICON), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED))) {
    // Without its own picture the lock still shows in the tip.
    if (lockedIcon_ == nullptr) lockedIcon_ = icon_;
    // Never shown: it only receives the menu's commands.
    IgnoreResult(CreateOrFail(instance, WindowClass{kMenuOwnerClass}, 0, L"", WS_POPUP, 0, 0, 0, 0,
                              nullptr));  // the failure is kept
}

Win32Tray::~Win32Tray() {
    Destroy();
}

NOTIFYICONDATAW Win32Tray::Record() const {
    NOTIFYICONDATAW record{};
    // The second record form (Windows 2000 on): a tip of 127 units and balloons.
    record.cbSize = NOTIFYICONDATAW_V2_SIZE;
    record.hWnd = window_;
    record.uID = 0;
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = kCallbackMessage;
    record.hIcon = kind_ == TrayIconKind::Locked ? lockedIcon_ : icon_;
    const std::wstring wide = TipText(tip_);
    wide.copy(record.szTip, wide.size());
    return record;
}

std::wstring Win32Tray::TipText(const std::string& tip) {
    return CutUtf16(Widen(tip), std::size(NOTIFYICONDATAW{}.szTip) - 1);
}

void Win32Tray::ShowIcon(const std::string& tip, TrayIconKind kind) {
    tip_ = tip;
    kind_ = kind;
    NOTIFYICONDATAW record = Record();
    // A modify fails when the shell lost the icon (it restarted): add it anew.
    if (added_ && Shell_NotifyIconW(NIM_MODIFY, &record)) return;
    added_ = Shell_NotifyIconW(NIM_ADD, &record) != FALSE;
}

void Win32Tray::RemoveIcon() {
    NOTIFYICONDATAW record = Record();
    IgnoreResult(Shell_NotifyIconW(NIM_DELETE, &record));
    added_ = false;
}

void Win32Tray::ShowNotice(const std::string& title, const std::string& text) {
    if (!added_) return;  // no icon, no balloon: the program carries on
    NOTIFYICONDATAW record = Record();
    record.uFlags |= NIF_INFO;
    record.dwInfoFlags = NIIF_WARNING;
    record.uTimeout = kNoticeMilliseconds;  // ignored since Vista, which takes the user's setting
    const std::wstring wideText = CutUtf16(Widen(text), std::size(record.szInfo) - 1);
    wideText.copy(record.szInfo, wideText.size());
    const std::wstring wideTitle = CutUtf16(Widen(title), std::size(record.szInfoTitle) - 1);
    wideTitle.copy(record.szInfoTitle, wideTitle.size());
    IgnoreResult(Shell_NotifyIconW(NIM_MODIFY, &record));
}

Point Win32Tray::CursorPos() {
    POINT p{};
    IgnoreResult(::GetCursorPos(&p));
    return Point{p.x, p.y};
}

void Win32Tray::PopupMenu(Point at, const TrayMenu& menu) {
    const Menu popup(BuildMenu(menu));
    // No SetForegroundWindow first: the menu has always opened without
    // taking the foreground, and the chosen item arrives as a posted command,
    // after the menu has closed and gone.
    ++menusOpen;
    // Left and top aligned at the point: TPM_LEFTALIGN and TPM_TOPALIGN are 0.
    IgnoreResult(TrackPopupMenu(popup.get(), TPM_RIGHTBUTTON, at.X, at.Y, 0, hwnd_, nullptr));
    --menusOpen;
    if (menusOpen == 0 && quitAfterMenus) {
        quitAfterMenus = false;
        PostQuitMessage(0);
    }
}

void Win32Tray::QuitMessageLoop() {
    if (menusOpen == 0) {
        PostQuitMessage(0);
        return;
    }
    quitAfterMenus = true;
    IgnoreResult(EndMenu());
}

LRESULT Win32Tray::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == 0) {
        // The core takes only ids of the menu it last opened.
        if (onMenuItem_) onMenuItem_(static_cast<TrayMenuId>(LOWORD(wParam)));
        return 0;
    }
    return Window::OnMessage(msg, wParam, lParam);
}

}  // namespace quorvelle::win32
