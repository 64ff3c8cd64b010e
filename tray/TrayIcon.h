// What the notification-area icon holds, and what a click on it does.
#pragma once

#include <cstdint>

#include <string>

#include "core/Geometry.h"

namespace quorvelle {

constexpr std::uint32_t WM_TRAYNOTIFY = 0x0401;   // WM_USER + 1
constexpr std::uint32_t kTrayMouseLeftUp = 514;   // WM_LBUTTONUP
constexpr std::uint32_t kTrayMouseRightUp = 517;  // WM_RBUTTONUP

constexpr std::uint32_t NIF_MESSAGE_FLAG = 1;
constexpr std::uint32_t NIF_ICON_FLAG = 2;
constexpr std::uint32_t NIF_TIP_FLAG = 4;

using IconId = std::uint64_t;

// The shell's first notification-icon record (88 bytes in its 32-bit form).
// A platform copies these fields into its own record; on 64-bit Windows the
// same first form measures NOTIFYICONDATAA_V1_SIZE.
struct TrayData {
    static constexpr std::uint32_t kRecordSize = 88;
    std::uint32_t cbSize = kRecordSize;
    WindowId hWnd = 0;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = NIF_MESSAGE_FLAG | NIF_ICON_FLAG | NIF_TIP_FLAG;
    std::uint32_t uCallbackMessage = WM_TRAYNOTIFY;
    IconId hIcon = 0;
    char szTip[64] = {};  // at most 63 bytes and a NUL
};

TrayData MakeTrayData(WindowId window, IconId icon, const std::string& caption);

class TrayOs {
public:
    virtual ~TrayOs() = default;
    virtual void AddIcon(const TrayData& data) = 0;     // result ignored
    virtual void DeleteIcon(const TrayData& data) = 0;  // result ignored
    virtual Point GetCursorPos() = 0;
    // Opens PopupMenu1 ("呼出" / separator / "退出") at a screen point; the
    // chosen item comes back as mnuShowFormClick or mnuExitClick.
    virtual void PopupMenu(Point at) = 0;
};

}  // namespace quorvelle
