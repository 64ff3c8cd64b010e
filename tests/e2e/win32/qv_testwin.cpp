// A plain window for the tests to lock onto: qv_testwin TITLE X Y W H. On
// WM_APP + 1 it clips the cursor itself, wParam pixels inside its window
// rectangle, as a game does.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// <windows.h> first: the others build on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdlib>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const wchar_t* title = argc > 1 ? argv[1] : L"QvTestWin";
    const int x = argc > 2 ? _wtoi(argv[2]) : 100;
    const int y = argc > 3 ? _wtoi(argv[3]) : 100;
    const int w = argc > 4 ? _wtoi(argv[4]) : 400;
    const int h = argc > 5 ? _wtoi(argv[5]) : 300;

    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == WM_DESTROY) PostQuitMessage(0);
        if (msg == WM_APP + 1) {
            RECT r;
            GetWindowRect(hwnd, &r);
            const int inset = static_cast<int>(wParam);
            InflateRect(&r, -inset, -inset);
            ClipCursor(&r);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    };
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = L"QvTestWin";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, L"QvTestWin", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                                instance, nullptr);
    SetForegroundWindow(hwnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
