// The tests' eyes inside the Wine prefix: reads the cursor clip, lists
// windows, reads and answers message boxes, starts programs minimized and
// measures how soon a program shows its window. Prints UTF-8 lines.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// <windows.h> first: the others build on it.
// clang-format off
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

void Print(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::wstring TextOf(HWND w) {
    wchar_t buffer[1024] = {};
    GetWindowTextW(w, buffer, 1024);
    return buffer;
}

// How long a window of another process has to answer a sent message; a
// hung program gives no answer rather than a hung probe.
constexpr UINT kAnswerMs = 2000;
// How long a program the probe starts has to show its window.
constexpr ULONGLONG kShowMs = 30000;

LRESULT SendWithin(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(w, msg, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerMs, &result);
    return static_cast<LRESULT>(result);
}

// Asked of the window itself, so that an edit of another process answers too.
std::wstring ContentOf(HWND w) {
    wchar_t buffer[1024] = {};
    SendWithin(w, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

std::wstring ClassOf(HWND w) {
    wchar_t buffer[256] = {};
    GetClassNameW(w, buffer, 256);
    return buffer;
}

std::vector<HWND> TopLevel(const std::wstring& cls) {
    struct Ctx {
        std::wstring cls;
        std::vector<HWND> found;
    } ctx{cls, {}};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* c = reinterpret_cast<Ctx*>(p);
            if (c->cls.empty() || ClassOf(w) == c->cls) c->found.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    return ctx.found;
}

std::string RectText(const RECT& r) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%ld %ld %ld %ld", static_cast<long>(r.left), static_cast<long>(r.top),
                  static_cast<long>(r.right), static_cast<long>(r.bottom));
    return buffer;
}

// The first descendant of `parent` that `match` takes; null when none does.
HWND FindChild(HWND parent, const std::function<bool(HWND)>& match) {
    struct Ctx {
        const std::function<bool(HWND)>& match;
        HWND found;
    } ctx{match, nullptr};
    EnumChildWindows(
        parent,
        [](HWND c, LPARAM p) -> BOOL {
            auto* x = reinterpret_cast<Ctx*>(p);
            if (!x->match(c)) return TRUE;
            x->found = c;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    return ctx.found;
}

// The screen rectangle of the first child whose text is `text` in the first
// top-level window of class `cls`.
std::optional<RECT> ChildRect(const std::wstring& cls, const std::wstring& text) {
    const auto found = TopLevel(cls);
    if (found.empty()) return std::nullopt;
    HWND child = FindChild(found.front(), [&text](HWND c) { return TextOf(c) == text; });
    if (!child) return std::nullopt;
    RECT r;
    GetWindowRect(child, &r);
    return r;
}

// Milliseconds of the system's monotonic clock, the same in every process.
double NowMs() {
    LARGE_INTEGER freq, now;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(freq.QuadPart);
}

// A message box is a dialog (#32770) with the given caption.
HWND WaitBox(const std::wstring& caption, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        for (HWND w : TopLevel(L"#32770")) {
            if (IsWindowVisible(w) && TextOf(w) == caption) return w;
        }
        if (GetTickCount() - start > timeoutMs) return nullptr;
        Sleep(50);
    }
}

// "text=<message>|icon=<yes|no>|buttons=<captions>|owner=<class>".
std::string DescribeBox(HWND box) {
    struct Ctx {
        std::wstring text, buttons;
        bool icon = false;
    } ctx;
    EnumChildWindows(
        box,
        [](HWND c, LPARAM p) -> BOOL {
            auto* x = reinterpret_cast<Ctx*>(p);
            const std::wstring cls = ClassOf(c);
            const LONG style = GetWindowLongW(c, GWL_STYLE);
            if (cls == L"Static" || cls == L"STATIC") {
                if ((style & SS_TYPEMASK) == SS_ICON) {
                    if (IsWindowVisible(c) && SendMessageW(c, STM_GETICON, 0, 0)) x->icon = true;
                } else if (IsWindowVisible(c) && !TextOf(c).empty()) {
                    x->text += TextOf(c);
                }
            } else if ((cls == L"Button" || cls == L"BUTTON") && IsWindowVisible(c)) {
                if (!x->buttons.empty()) x->buttons += L",";
                x->buttons += TextOf(c);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    HWND owner = GetWindow(box, GW_OWNER);
    return "text=" + Utf8(ctx.text) + "|icon=" + (ctx.icon ? "yes" : "no") + "|buttons=" + Utf8(ctx.buttons) +
           "|owner=" + (owner ? Utf8(ClassOf(owner)) : std::string("none"));
}

// Types MODS+VK (as RegisterHotKey takes them) through the system's input,
// as a keyboard would.
void TypeHotKey(UINT mods, WORD vk) {
    std::vector<INPUT> keys;
    const auto key = [&keys](WORD code, bool up) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = code;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        keys.push_back(in);
    };
    const std::pair<UINT, WORD> modifierKeys[] = {{MOD_CONTROL, VK_CONTROL}, {MOD_ALT, VK_MENU}, {MOD_SHIFT, VK_SHIFT}};
    for (const auto& [bit, code] : modifierKeys) {
        if (mods & bit) key(code, false);
    }
    key(vk, false);
    key(vk, true);
    for (const auto& [bit, code] : modifierKeys) {
        if (mods & bit) key(code, true);
    }
    SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
}

// The children of `parent`, in its client's coordinates, that are shown.
std::vector<std::pair<HWND, RECT>> ShownChildren(HWND parent) {
    std::vector<std::pair<HWND, RECT>> out;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        out.emplace_back(c, r);
    }
    return out;
}

// Whether `r` lies inside the parent's client area and meets none of the
// other shown children.
bool RoomFor(HWND self, HWND parent, const RECT& r) {
    RECT client;
    GetClientRect(parent, &client);
    if (r.left < client.left || r.top < client.top || r.right > client.right || r.bottom > client.bottom) return false;
    for (const auto& [other, place] : ShownChildren(parent)) {
        RECT meet;
        if (other != self && IntersectRect(&meet, &r, &place)) return false;
    }
    return true;
}

// Makes the label `label` larger by up to `most` pixels below and, where it
// draws its text centred, on both sides (else on its right), into room no
// other control takes, so that its text is drawn where it was but no longer
// cut at those edges. Prints its screen rectangle before and after.
void GrowLabel(HWND label, int most) {
    HWND parent = GetParent(label);
    RECT r;
    GetWindowRect(label, &r);
    const RECT before = r;
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    const bool centred = (GetWindowLongW(label, GWL_STYLE) & SS_TYPEMASK) == SS_OWNERDRAW;
    int down = 0;
    while (down < most && RoomFor(label, parent, RECT{r.left, r.top, r.right, r.bottom + down + 1})) ++down;
    r.bottom += down;
    int side = 0;
    while (side < most &&
           RoomFor(label, parent, RECT{centred ? r.left - side - 1 : r.left, r.top, r.right + side + 1, r.bottom})) {
        ++side;
    }
    if (centred) r.left -= side;
    r.right += side;
    SetWindowPos(label, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT after;
    GetWindowRect(label, &after);
    Print(RectText(before) + "|" + RectText(after));
}

int Usage() {
    Print(
        "usage: qv_probe clip | unclip | clip-watch MS | switch-latency LOCKED OTHER N | move CLASS TITLE X Y W H | "
        "own-clip TITLE INSET | "
        "screen | monitors | windows CLASS | box CAPTION MS | press-box CAPTION MS | "
        "launch-min EXE | launch EXE CLASS | foreground | activate CLASS TITLE | minimize CLASS | where CLASS TEXT | "
        "hotkeys CLASS | children CLASS | tray-forget CLASS | client-rect CLASS TITLE | tips | hold-key MODS VK MS | "
        "taskbar-created | close CLASS | xid CLASS [TITLE] | "
        "where-control CLASS N | pid CLASS | kill PID | rect CLASS TEXT | dpi-changed CLASS DPI | "
        "copydata CLASS TAG TEXT | minimize-then-key MODS VK CLASS | "
        "close-message-only CLASS | show-window CLASS CMD | processed MS | memo-lines CLASS | "
        "grow-labels CLASS MOST TEXT...");
    return 2;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 2) return Usage();
    const std::wstring cmd = argv[1];

    if (cmd == L"memo-lines" && argc >= 3) {
        // Of the first multi-line edit in CLASS's window: its screen
        // rectangle, its client height, and the top of each line its text
        // wraps to, in its client: "left top right bottom|height|top top ...".
        const auto found = TopLevel(argv[2]);
        if (found.empty()) return 1;
        HWND memo = FindChild(found.front(), [](HWND c) {
            return ClassOf(c) == L"Edit" && (GetWindowLongW(c, GWL_STYLE) & ES_MULTILINE) != 0;
        });
        if (!memo) return 1;
        RECT r, client;
        GetWindowRect(memo, &r);
        GetClientRect(memo, &client);
        std::string tops;
        const auto lines = static_cast<int>(SendWithin(memo, EM_GETLINECOUNT, 0, 0));
        for (int i = 0; i < lines; ++i) {
            const auto first = SendWithin(memo, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
            const auto at = static_cast<DWORD>(SendWithin(memo, EM_POSFROMCHAR, static_cast<WPARAM>(first), 0));
            tops += (i ? " " : "") + std::to_string(static_cast<short>(HIWORD(at)));
        }
        Print(RectText(r) + "|" + std::to_string(client.bottom) + "|" + tops);
        return 0;
    }
    if (cmd == L"grow-labels" && argc >= 5) {
        // Each label TEXT of CLASS's window made larger (see GrowLabel), one
        // after the other; a line each.
        const auto found = TopLevel(argv[2]);
        if (found.empty()) return 1;
        const int most = _wtoi(argv[3]);
        for (int i = 4; i < argc; ++i) {
            const std::wstring text = argv[i];
            HWND label =
                FindChild(found.front(), [&text](HWND c) { return ClassOf(c) == L"Static" && TextOf(c) == text; });
            if (!label) return 1;
            GrowLabel(label, most);
        }
        return 0;
    }
    if (cmd == L"clip") {
        RECT r;
        GetClipCursor(&r);
        Print(RectText(r));
        return 0;
    }
    if (cmd == L"unclip") {
        // Another program takes the clip away; prints when, as clip-watch counts.
        if (!ClipCursor(nullptr)) return 1;
        char out[64];
        std::snprintf(out, sizeof out, "%.1f", NowMs());
        Print(out);
        return 0;
    }
    if (cmd == L"switch-latency" && argc >= 5) {
        // Brings LOCKED (a test window the program has locked) and OTHER to
        // the front in turn, N times each; after each change of the
        // foreground window, the time until the clip follows: "apply|release MS".
        HWND locked = FindWindowW(L"QvTestWin", argv[2]);
        HWND other = FindWindowW(L"QvTestWin", argv[3]);
        if (!locked || !other) return 1;
        const int n = _wtoi(argv[4]);
        RECT free;
        GetClipCursor(&free);  // asked with OTHER in front: nothing held
        srand(GetTickCount());
        for (int i = 0; i < 2 * n; ++i) {
            const bool toLocked = i % 2 == 0;
            Sleep(50 + static_cast<DWORD>(rand() % 100));
            HWND w = toLocked ? locked : other;
            SetForegroundWindow(w);
            double t0 = NowMs();
            while (GetForegroundWindow() != w && NowMs() - t0 < 3000) Sleep(0);
            t0 = NowMs();
            double t = t0;
            for (; t - t0 < 3000; t = NowMs()) {
                RECT r;
                GetClipCursor(&r);
                if (EqualRect(&r, &free) != toLocked) break;
                Sleep(0);
            }
            char line[64];
            std::snprintf(line, sizeof line, "%s %.2f", toLocked ? "apply" : "release", t - t0);
            Print(line);
        }
        return 0;
    }
    if (cmd == L"clip-watch" && argc >= 3) {
        // Every clip seen for MS milliseconds, each once, in order, after the
        // time it was first seen: "T L T R B", T in milliseconds of the
        // system's monotonic clock.
        const double end = NowMs() + _wtof(argv[2]);
        RECT last{};
        bool any = false;
        for (double now = NowMs(); now < end; now = NowMs()) {
            RECT r;
            GetClipCursor(&r);
            if (!any || !EqualRect(&r, &last)) {
                char stamp[32];
                std::snprintf(stamp, sizeof stamp, "%.1f ", now);
                Print(stamp + RectText(r));
            }
            last = r;
            any = true;
            Sleep(1);
        }
        return 0;
    }
    if (cmd == L"move" && argc >= 8) {
        // Moves and sizes the window of CLASS and TITLE, as the user or the program may.
        HWND w = FindWindowW(argv[2], argv[3]);
        if (!w) return 1;
        return SetWindowPos(w, nullptr, _wtoi(argv[4]), _wtoi(argv[5]), _wtoi(argv[6]), _wtoi(argv[7]),
                            SWP_NOZORDER | SWP_NOACTIVATE)
                   ? 0
                   : 1;
    }
    if (cmd == L"own-clip" && argc >= 4) {
        // Asks the test window TITLE to clip the cursor itself, INSET pixels
        // inside its window rectangle, as a game clips to its client area.
        HWND w = FindWindowW(L"QvTestWin", argv[2]);
        if (!w) return 1;
        return PostMessageW(w, WM_APP + 1, static_cast<WPARAM>(_wtoi(argv[3])), 0) ? 0 : 1;
    }
    if (cmd == L"screen") {
        const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
        Print(RectText(RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)}));
        return 0;
    }
    if (cmd == L"monitors") {
        // Every monitor the system reports, one rectangle a line.
        const MONITORENUMPROC each = [](HMONITOR, HDC, LPRECT r, LPARAM) -> BOOL {
            Print(RectText(*r));
            return TRUE;
        };
        return EnumDisplayMonitors(nullptr, nullptr, each, 0) ? 0 : 1;
    }
    if (cmd == L"windows" && argc >= 3) {
        // hwnd|visible|iconic|enabled|window rect|client w h|title
        for (HWND w : TopLevel(argv[2])) {
            RECT r, c;
            GetWindowRect(w, &r);
            GetClientRect(w, &c);
            char head[160];
            std::snprintf(head, sizeof head, "%llx|%d|%d|%d|%s|%ld %ld|",
                          static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(w)), IsWindowVisible(w) ? 1 : 0,
                          IsIconic(w) ? 1 : 0, IsWindowEnabled(w) ? 1 : 0, RectText(r).c_str(),
                          static_cast<long>(c.right), static_cast<long>(c.bottom));
            Print(head + Utf8(TextOf(w)));
        }
        return 0;
    }
    if (cmd == L"children" && argc >= 3) {
        // Every child of the first window of CLASS: class|rect in its parent's client|text
        const auto found = TopLevel(argv[2]);
        if (found.empty()) return 1;
        EnumChildWindows(
            found.front(),
            [](HWND c, LPARAM) -> BOOL {
                RECT r;
                GetWindowRect(c, &r);
                MapWindowPoints(nullptr, GetParent(c), reinterpret_cast<POINT*>(&r), 2);
                Print(Utf8(ClassOf(c)) + "|" + RectText(r) + "|" + Utf8(ContentOf(c)));
                return TRUE;
            },
            0);
        return 0;
    }
    if ((cmd == L"box" || cmd == L"press-box") && argc >= 4) {
        HWND box = WaitBox(argv[2], static_cast<DWORD>(_wtoi(argv[3])));
        if (!box) {
            Print("nobox");
            return 1;
        }
        Print(DescribeBox(box));
        if (cmd == L"press-box") PostMessageW(box, WM_COMMAND, IDOK, 0);
        return 0;
    }
    if (cmd == L"launch-min" && argc >= 3) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = SW_SHOWMINNOACTIVE;
        PROCESS_INFORMATION pi{};
        std::wstring line = L"\"" + std::wstring(argv[2]) + L"\"";
        if (!CreateProcessW(argv[2], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1;
        Print(std::to_string(pi.dwProcessId));
        return 0;
    }
    if (cmd == L"launch" && argc >= 4) {
        // Milliseconds from CreateProcess to a visible window of CLASS, then
        // the process's working set once it has settled.
        const auto visible = [&] {
            for (HWND w : TopLevel(argv[3])) {
                if (IsWindowVisible(w)) return true;
            }
            return false;
        };
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        std::wstring line = L"\"" + std::wstring(argv[2]) + L"\"";
        LARGE_INTEGER freq, t0, t1;
        QueryPerformanceFrequency(&freq);
        QueryPerformanceCounter(&t0);
        if (!CreateProcessW(argv[2], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1;
        const ULONGLONG deadline = GetTickCount64() + kShowMs;
        while (!visible()) {
            if (WaitForSingleObject(pi.hProcess, 2) == WAIT_OBJECT_0) return 1;
            if (GetTickCount64() > deadline) {
                Print("timeout");
                return 1;
            }
        }
        QueryPerformanceCounter(&t1);
        Sleep(1000);
        PROCESS_MEMORY_COUNTERS pmc{};
        pmc.cb = sizeof pmc;
        K32GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof pmc);
        char out[128];
        std::snprintf(out, sizeof out, "ms=%.1f ws_kib=%llu pid=%lu",
                      1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart),
                      static_cast<unsigned long long>(pmc.WorkingSetSize / 1024), pi.dwProcessId);
        Print(out);
        return 0;
    }
    if (cmd == L"hotkeys" && argc >= 3) {
        // The HKM_GETHOTKEY words of the hot-key edits of CLASS's first window.
        const auto found = TopLevel(argv[2]);
        if (found.empty()) return 1;
        bool any = false;
        EnumChildWindows(
            found.front(),
            [](HWND c, LPARAM p) -> BOOL {
                if (ClassOf(c) != L"msctls_hotkey32") return TRUE;
                Print(std::to_string(static_cast<WORD>(SendWithin(c, WM_USER + 2, 0, 0))));  // HKM_GETHOTKEY
                *reinterpret_cast<bool*>(p) = true;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&any));
        return any ? 0 : 1;
    }
    if (cmd == L"tray-forget" && argc >= 3) {
        // Takes the icon of CLASS's first window out of the notification
        // area, as a shell that restarts loses it.
        const auto found = TopLevel(argv[2]);
        if (found.empty()) return 1;
        NOTIFYICONDATAW nid{};
        nid.cbSize = NOTIFYICONDATAW_V1_SIZE;
        nid.hWnd = found.front();
        nid.uID = 0;
        return Shell_NotifyIconW(NIM_DELETE, &nid) ? 0 : 1;
    }
    if (cmd == L"client-rect" && argc >= 4) {
        // The client area of the window of CLASS and TITLE, in screen pixels.
        HWND w = FindWindowW(argv[2], argv[3]);
        RECT r;
        if (!w || !GetClientRect(w, &r)) return 1;
        MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&r), 2);
        Print(RectText(r));
        return 0;
    }
    if (cmd == L"tips") {
        // The text of every tooltip shown now, the tray's tips and balloons
        // among them, one a line: a tooltip answers with the text it shows.
        for (HWND w : TopLevel(L"tooltips_class32")) {
            if (IsWindowVisible(w)) Print(Utf8(ContentOf(w)));
        }
        return 0;
    }
    if (cmd == L"hold-key" && argc >= 5) {
        // Holds the hot key MODS+VK (numbers, as RegisterHotKey takes them)
        // for MS milliseconds, as another program would; prints "held" or
        // "refused" at once.
        const bool held =
            RegisterHotKey(nullptr, 1, static_cast<UINT>(_wtoi(argv[2])), static_cast<UINT>(_wtoi(argv[3])));
        Print(held ? "held" : "refused");
        const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(_wtoi(argv[4]));
        while (GetTickCount64() < end) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            Sleep(20);
        }
        return held ? 0 : 1;
    }
    if (cmd == L"taskbar-created") {
        // What a restarted shell tells every top-level window.
        PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
        return 0;
    }
    if (cmd == L"close" && argc >= 3) {
        const auto found = TopLevel(argv[2]);
        if (found.empty()) return 1;
        PostMessageW(found.front(), WM_CLOSE, 0, 0);
        return 0;
    }
    if (cmd == L"xid" && argc >= 3) {
        // The X window Wine keeps for the first window of CLASS (and TITLE).
        for (HWND w : TopLevel(argv[2])) {
            if (argc >= 4 && TextOf(w) != argv[3]) continue;
            const auto x = reinterpret_cast<UINT_PTR>(GetPropW(w, L"__wine_x11_whole_window"));
            if (!x) continue;
            Print(std::to_string(x));
            return 0;
        }
        return 1;
    }
    if (cmd == L"where" && argc >= 4) {
        // The screen point at the middle of the button TEXT in CLASS's window.
        const auto r = ChildRect(argv[2], argv[3]);
        if (!r) return 1;
        Print(std::to_string((r->left + r->right) / 2) + " " + std::to_string((r->top + r->bottom) / 2));
        return 0;
    }
    if (cmd == L"rect" && argc >= 4) {
        // The screen rectangle of the child TEXT of CLASS's window.
        const auto r = ChildRect(argv[2], argv[3]);
        if (!r) return 1;
        Print(RectText(*r));
        return 0;
    }
    if (cmd == L"dpi-changed" && argc >= 4) {
        // What the system sends when the window moves to a monitor of
        // another DPI. The suggested rectangle (the window's own) has to lie
        // in the receiving process: the system does not carry it over.
        const auto found = TopLevel(argv[2]);
        if (found.empty()) return 1;
        HWND w = found.front();
        const auto dpi = static_cast<WORD>(_wtoi(argv[3]));
        RECT suggested;
        GetWindowRect(w, &suggested);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
        if (!process) return 1;
        void* remote = VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        bool sent = false;
        if (remote && WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr)) {
            DWORD_PTR result = 0;
            sent = SendMessageTimeoutW(w, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote),
                                       SMTO_ABORTIFHUNG, kAnswerMs, &result) != 0;
        }
        // Freed only once answered: a message still on its way would read freed memory.
        if (remote && sent) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
        CloseHandle(process);
        return sent ? 0 : 1;
    }
    if (cmd == L"where-control" && argc >= 4) {
        // The screen point at the middle of the N-th (from 1) hot-key edit.
        const auto found = TopLevel(argv[2]);
        if (found.empty()) return 1;
        struct Ctx {
            int left;
        } ctx{_wtoi(argv[3])};
        EnumChildWindows(
            found.front(),
            [](HWND c, LPARAM p) -> BOOL {
                auto* x = reinterpret_cast<Ctx*>(p);
                if (ClassOf(c) != L"msctls_hotkey32" || --x->left > 0) return TRUE;
                RECT r;
                GetWindowRect(c, &r);
                Print(std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2));
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&ctx));
        return ctx.left <= 0 ? 0 : 1;
    }
    if (cmd == L"pid" && argc >= 3) {
        const auto found = TopLevel(argv[2]);
        if (found.empty()) return 1;
        DWORD pid = 0;
        GetWindowThreadProcessId(found.front(), &pid);
        Print(std::to_string(pid));
        return 0;
    }
    if (cmd == L"kill" && argc >= 3) {
        // Ends one process the tests started, by its id.
        HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(_wtoi(argv[2])));
        if (!h) return 1;
        TerminateProcess(h, 1);
        WaitForSingleObject(h, 5000);
        CloseHandle(h);
        return 0;
    }
    if (cmd == L"processed" && argc >= 3) {
        // The round trip to the program: asks its control window, and
        // returns once the program says that every message that reached it
        // before has been handled (with AFTER_MS, argv[3], no sooner than
        // that: its timers due by then have run). Prints "processed", "none"
        // (no program) or "no answer" within MS (argv[2]).
        HWND control = FindWindowExW(HWND_MESSAGE, nullptr, L"QuorvelleControl", nullptr);
        if (!control) {
            Print("none");
            return 1;
        }
        const UINT answer = RegisterWindowMessageW(L"Quorvelle.Processed");
        HWND self = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        DWORD after = argc >= 4 ? static_cast<DWORD>(_wtoi(argv[3])) : 0;
        COPYDATASTRUCT data{0x51565031, argc >= 4 ? static_cast<DWORD>(sizeof after) : 0, &after};  // "QVP1"
        DWORD_PTR taken = 0;
        if (!self ||
            !SendMessageTimeoutW(control, WM_COPYDATA, reinterpret_cast<WPARAM>(self), reinterpret_cast<LPARAM>(&data),
                                 SMTO_ABORTIFHUNG, kAnswerMs, &taken) ||
            taken != 1) {
            Print(IsWindow(control) ? "no answer" : "none");
            return 1;
        }
        const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(_wtoi(argv[2]));
        // A program that ends meanwhile (its Exit was the event) answers no more.
        while (IsWindow(control)) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == answer) {
                    Print("processed");
                    return 0;
                }
                DispatchMessageW(&msg);
            }
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline) break;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 50)),
                                      QS_ALLINPUT);
        }
        Print(IsWindow(control) ? "no answer" : "none");
        return 1;
    }
    if (cmd == L"copydata" && argc >= 5) {
        // Sends WM_COPYDATA with dwData TAG (hex) and TEXT to the first
        // message-only window of CLASS; prints the answer.
        HWND w = FindWindowExW(HWND_MESSAGE, nullptr, argv[2], nullptr);
        if (!w) return 1;
        const std::string text = Utf8(argv[4]);
        COPYDATASTRUCT data{static_cast<ULONG_PTR>(wcstoul(argv[3], nullptr, 16)), static_cast<DWORD>(text.size()),
                            const_cast<char*>(text.data())};
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000, &answer)) {
            return 1;
        }
        Print(std::to_string(answer));
        return 0;
    }
    if (cmd == L"minimize-then-key" && argc >= 5) {
        // Minimizes the first window of CLASS as its title bar's button
        // does, and as soon as it is hidden types MODS+VK: prints
        // "hidden=MS shown=MS", the time to hidden and from the key to the
        // window visible and in front again, or "timeout".
        const auto found = TopLevel(argv[4]);
        if (found.empty()) return 1;
        HWND w = found.front();
        const double t0 = NowMs();
        PostMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        while (IsWindowVisible(w) && NowMs() - t0 < 10000) Sleep(1);
        const double t1 = NowMs();
        if (IsWindowVisible(w)) {
            Print("timeout");
            return 1;
        }
        TypeHotKey(static_cast<UINT>(_wtoi(argv[2])), static_cast<WORD>(_wtoi(argv[3])));
        double t2 = NowMs();
        for (; t2 - t1 < 10000; t2 = NowMs()) {
            if (IsWindowVisible(w) && GetForegroundWindow() == w) break;
            Sleep(1);
        }
        char out[64];
        std::snprintf(out, sizeof out, "hidden=%.1f shown=%.1f", t1 - t0, t2 - t1);
        Print(t2 - t1 < 10000 ? out : "timeout");
        return 0;
    }
    if (cmd == L"close-message-only" && argc >= 3) {
        // Sends WM_CLOSE to the first message-only window of CLASS, as any
        // program of the session may; prints whether it still exists after.
        HWND w = FindWindowExW(HWND_MESSAGE, nullptr, argv[2], nullptr);
        if (!w) return 1;
        SendWithin(w, WM_CLOSE, 0, 0);
        Print(IsWindow(w) ? "alive" : "gone");
        return 0;
    }
    if (cmd == L"show-window" && argc >= 4) {
        // ShowWindow(CMD) on the first window of CLASS, as another program
        // or the window manager may leave it.
        const auto found = TopLevel(argv[2]);
        if (found.empty()) return 1;
        ShowWindow(found.front(), _wtoi(argv[3]));
        return 0;
    }
    if (cmd == L"foreground") {
        HWND w = GetForegroundWindow();
        Print(w ? Utf8(ClassOf(w)) + "|" + Utf8(TextOf(w)) : std::string("none"));
        return 0;
    }
    if (cmd == L"activate" && argc >= 4) {
        HWND w = FindWindowW(argv[2], argv[3]);
        if (!w) return 1;
        SetForegroundWindow(w);
        return 0;
    }
    if (cmd == L"minimize" && argc >= 3) {
        // What the title bar's minimize button sends.
        HWND w = FindWindowW(argv[2], nullptr);
        if (!w) return 1;
        PostMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return 0;
    }
    return Usage();
}
