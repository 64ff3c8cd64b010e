#include "tray/TrayIcon.h"

#include <algorithm>
#include <cstring>

namespace quorvelle {

TrayData MakeTrayData(WindowId window, IconId icon, const std::string& caption) {
    TrayData data;
    data.hWnd = window;
    data.hIcon = icon;
    const std::size_t n = std::min(caption.size(), sizeof data.szTip - 1);
    std::memcpy(data.szTip, caption.data(), n);
    data.szTip[n] = '\0';
    return data;
}

}  // namespace quorvelle
