// quorvelle.exe: the single-instance guard, the form and the message loop.
#include <cstdlib>
#include <string>

#include "app/MainForm.h"
#include "app/win32/AppWindow.h"
#include "app/win32/MainWindow.h"
#include "app/win32/SystemServices.h"
#include "app/win32/TextCodec.h"
#include "app/win32/Win32.h"
#include "settings/Settings.h"

namespace {

using namespace quorvelle;
using namespace quorvelle::win32;

// Beside the exe, whatever the working directory; UTF-8.
std::string SettingsPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    path.resize(path.find_last_of(L"\\/") + 1);  // the folder, with its separator
    return Narrow(path) + kSettingsFileName;
}

int RunMessageLoop(HWND form) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Tab and the arrow keys move between the form's controls.
        if (IsDialogMessageW(form, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

int Run(HINSTANCE instance, int showCommand) {
    AppWindow app(instance, kAppTitle);

    // The handle stays open, and the mutex held, until the process ends.
    IgnoreResult(CreateMutexA(nullptr, FALSE, "Quorvelle"));
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        app.ShowMessage(app.Title() + kAlreadyRunningSuffix, MB_OK);
        return 0;
    }

    MainWindow window(instance, app);
    Win32LockOs lockOs;
    Win32HotKeys hotKeys;
    hotKeys.SetWindow(window.Hwnd());
    Win32KeyNames keyNames;
    Win32Tray tray(instance, app.MainIcon());
    tray.SetWindow(window.Hwnd());
    AnsiFileCodec settingsCodec;
    MainForm form(window, app, FormServices{lockOs, hotKeys, keyNames, tray, settingsCodec, SettingsPath()});

    window.Attach(form, hotKeys);
    tray.SetOnCommand([&form](Win32Tray::MenuCommand command) {
        if (command == Win32Tray::MenuCommand::ShowForm) {
            form.Guarded([&form] { form.ShowMainWindow(); });
        } else {
            form.Guarded([&form] { form.Exit(); });
        }
    });

    form.Guarded([&form] { form.Create(); });
    window.CenterOnScreen();
    window.ShowFirst(showCommand);

    const int exitCode = RunMessageLoop(window.Hwnd());

    form.Guarded([&form] { form.Destroy(); });
    window.Detach();
    tray.SetOnCommand(nullptr);
    return exitCode;
}

}  // namespace

#if defined(__GLIBCXX__)
// libstdc++'s default terminate handler prints the name of the exception's
// type, and brings the whole C++ demangler into the exe for that; a GUI
// program has no console to print it to. This one takes its place at link
// time and ends the program as the default one does after its message.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
}  // namespace __gnu_cxx
#endif

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    return Run(instance, showCommand);
}
