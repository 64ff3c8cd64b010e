// quorvelle.exe: the command line, a command for the instance already
// running, or the single-instance guard, the form and the message loop.
#include <cstdlib>
#include <string>
#include <vector>

#include "form/CommandLine.h"
#include "form/MainForm.h"
#include "win32/AppWindow.h"
#include "win32/ControlChannel.h"
#include "win32/MainWindow.h"
#include "win32/RegistryAutostart.h"
#include "win32/ExePath.h"
#include "win32/Win32HotKeys.h"
#include "win32/Win32KeyNames.h"
#include "win32/Win32Lock.h"
#include "win32/Win32Tray.h"
#include "win32/TextCodec.h"
#include "win32/Win32.h"
#include "settings/Settings.h"

namespace {

using namespace quorvelle;
using namespace quorvelle::win32;

// Beside the exe, whatever the working directory; UTF-8.
std::string SettingsPath() {
    std::wstring path = ExePath();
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

constexpr const char* kProgramName = "quorvelle.exe";

std::vector<std::string> Arguments() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; argv != nullptr && i < argc; ++i) args.push_back(Narrow(argv[i]));
    IgnoreResult(LocalFree(argv));
    return args;
}

// Writes to the standard handle when the starter gave us one (a pipe, a
// file, Wine's terminal), else to the console of the one that started us;
// false when there is neither, as from a shortcut.
bool Print(DWORD which, const std::string& text) {
    HANDLE out = GetStdHandle(which);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
        out = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                          nullptr);
        if (out == INVALID_HANDLE_VALUE) return false;
    }
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(out, &mode)) {
        const std::wstring wide = Widen(text);
        return WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != FALSE;
    }
    return WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != FALSE;
}

// The help has somewhere to go even from a shortcut: a box when there is no
// output to write to.
void PrintOrShow(AppWindow& app, DWORD which, const std::string& text, UINT boxFlags) {
    if (!Print(which, text)) app.ShowMessage(text, boxFlags);
}

int Run(HINSTANCE instance, int showCommand) {
    const StartRequest request = ParseCommandLine(Arguments());
    if (request.action == StartRequest::Action::Send) {
        switch (SendToRunningInstance(request.command)) {
            case Delivery::Delivered:
                return 0;
            case Delivery::NoAnswer:
                IgnoreResult(Print(STD_ERROR_HANDLE, std::string(kNoAnswerText) + "\n"));
                return kExitNotRunning;
            case Delivery::NotRunning:
                if (!StartsWhenNotRunning(request.command)) {
                    IgnoreResult(Print(STD_ERROR_HANDLE, std::string(kNotRunningText) + "\n"));
                    return kExitNotRunning;
                }
                break;  // --show starts it
        }
    }

    AppWindow app(instance, kAppTitle);
    switch (request.action) {
        case StartRequest::Action::PrintHelp:
            PrintOrShow(app, STD_OUTPUT_HANDLE, UsageText(kProgramName), MB_OK);
            return 0;
        case StartRequest::Action::PrintVersion:
            app.ShowMessage(VersionText(), MB_OK | MB_ICONINFORMATION);
            return 0;
        case StartRequest::Action::Usage:
            PrintOrShow(app, STD_ERROR_HANDLE, UsageErrorText(kProgramName, request.problem), MB_OK | MB_ICONSTOP);
            return kExitUsage;
        case StartRequest::Action::Run:
        case StartRequest::Action::Send:
            break;
    }

    // The handle stays open, and the mutex held, until the process ends.
    IgnoreResult(CreateMutexW(nullptr, FALSE, kInstanceMutexName));
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (TellsAlreadyRunning(request)) app.ShowMessage(app.Title() + kAlreadyRunningSuffix, MB_OK);
        return 0;
    }

    MainWindow window(instance, app);
    Win32Lock lockOs;
    lockOs.SetEventWindow(window.Hwnd());
    Win32HotKeys hotKeys;
    hotKeys.SetWindow(window.Hwnd());
    Win32KeyNames keyNames;
    Win32Tray tray(instance, app.MainIcon());
    tray.SetWindow(window.Hwnd());
    RegistryAutostart autostart;
    AnsiFileCodec settingsCodec;
    FormServices services{lockOs, lockOs, hotKeys, keyNames, tray, autostart, settingsCodec, SettingsPath()};
    services.SystemLanguage = LanguageOfLangId(GetUserDefaultUILanguage());
    MainForm form(window, app, services);

    window.Attach(form, hotKeys);
    tray.SetOnMenuItem([&form](TrayMenuId id) { form.Guarded([&form, id] { form.OnTrayMenuItem(id); }); });

    form.Guarded([&form] { form.Create(); });
    ControlWindow control(instance, [&form](ControlCommand command) {
        form.Guarded([&form, command] { form.OnControlCommand(command); });
    });
    window.CenterOnScreen();
    // Tray-only, as a shortcut set to start minimized has always made it.
    window.ShowFirst(request.minimized ? SW_SHOWMINNOACTIVE : showCommand);

    const int exitCode = RunMessageLoop(window.Hwnd());

    form.Guarded([&form] { form.Destroy(); });
    window.Detach();
    tray.SetOnMenuItem(nullptr);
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
