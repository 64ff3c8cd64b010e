// quorvelle.exe: what the start-up asks of Windows (the console or a box,
// the control window, the mutex, the form and its message loop).
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "form/CommandLine.h"
#include "form/MainForm.h"
#include "form/StartUp.h"
#include "settings/Settings.h"
#include "win32/AppWindow.h"
#include "win32/ControlChannel.h"
#include "win32/ExePath.h"
#include "win32/Handles.h"
#include "win32/MainWindow.h"
#include "win32/RegistryAutostart.h"
#include "win32/TextCodec.h"
#include "win32/Win32.h"
#include "win32/Win32HotKeys.h"
#include "win32/Win32KeyNames.h"
#include "win32/Win32Lock.h"
#include "win32/Win32Tray.h"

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
    const LocalMemory<wchar_t*> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    std::vector<std::string> args;
    for (int i = 1; argv && i < argc; ++i) args.push_back(Narrow(argv.get()[i]));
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

// A failure no box may show: into the Application event log where the
// system keeps one, else to a debugger.
class EventLog final : public ErrorLog {
public:
    void Write(const std::string& text) override {
        const std::wstring wide = Widen(text);
        const EventSource source(RegisterEventSourceW(nullptr, Widen(kAppTitle).c_str()));
        const wchar_t* strings[] = {wide.c_str()};
        if (source && ReportEventW(source.get(), EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr)) return;
        OutputDebugStringW((wide + L"\n").c_str());
    }
};

// The start-up on Windows: the console or a box for what it says, the
// mutex as the guard, the form and its message loop.
class Win32StartUp final : public StartUpHost {
public:
    Win32StartUp(HINSTANCE instance, int showCommand) : instance_(instance), showCommand_(showCommand) {}

    std::string ProgramName() override { return kProgramName; }

    StartStep Tell(StartMessage kind, const std::string& text) override {
        switch (kind) {
            case StartMessage::Help:
                return PrintOrShow(STD_OUTPUT_HANDLE, text, MB_OK);
            case StartMessage::Version:
                return ShowMessage(text, MB_OK | MB_ICONINFORMATION);
            case StartMessage::UsageError:
                return PrintOrShow(STD_ERROR_HANDLE, text, MB_OK | MB_ICONSTOP);
            case StartMessage::Error:
                IgnoreResult(Print(STD_ERROR_HANDLE, text + "\n"));
                break;
            case StartMessage::Failure:
                // A box of no window of ours: ours may be what failed.
                if (!Print(STD_ERROR_HANDLE, text + "\n")) {
                    IgnoreResult(
                        MessageBoxW(nullptr, Widen(text).c_str(), Widen(kAppTitle).c_str(), MB_OK | MB_ICONSTOP));
                }
                break;
        }
        return std::nullopt;
    }

    std::optional<int> CheckEnvironment() override { return std::nullopt; }
    Delivery Send(ControlCommand command, CommandOutcome& outcome) override {
        return SendToRunningInstance(command, outcome);
    }

    InstanceGuard TakeGuard() override { return TakeInstanceMutex(kInstanceMutexName); }

    std::string SettingsFilePath() override { return SettingsPath(); }
    Language SystemLanguage() override { return LanguageOfLangId(GetUserDefaultUILanguage()); }
    StartStep ShowAlreadyRunning(const std::string& text) override { return ShowMessage(text, MB_OK); }

    Result<int, StartFailure> RunForm(bool minimized) override {
        AppWindow& app = App();
        if (app.CreationFailure()) return *app.CreationFailure();
        MainWindow window(instance_, app);
        if (window.CreationFailure()) return *window.CreationFailure();
        Win32Lock lockOs;
        lockOs.SetEventWindow(window.Hwnd());
        Win32HotKeys hotKeys;
        hotKeys.SetWindow(window.Hwnd());
        Win32KeyNames keyNames;
        Win32Tray tray(instance_, app.MainIcon());
        if (tray.CreationFailure()) return *tray.CreationFailure();
        tray.SetWindow(window.Hwnd());
        RegistryAutostart autostart;
        AnsiFileCodec settingsCodec;
        EventLog errors;
        FormServices services{lockOs, window,    lockOs,        hotKeys, keyNames,
                              tray,   autostart, settingsCodec, errors,  SettingsPath()};
        services.SystemLanguage = SystemLanguage();
        MainForm form(window, app, services);

        window.Attach(form, hotKeys);
        tray.SetOnMenuItem([&form](TrayMenuId id) { form.Dispatch(form_event::TrayMenuChosen{id}); });

        form.Dispatch(form_event::Create{});
        ControlWindow control(
            instance_,
            [&form](ControlCommand command, const CommandAnswer& answer) {
                form.Dispatch(form_event::Command{command, &answer});
            },
            [&form] { return form.AcceptsCommands(); });
        // No command could reach the program: the start ends, the form never
        // shown, nothing written.
        if (control.CreationFailure()) return *control.CreationFailure();
        window.CenterOnScreen();
        // Tray-only, as a shortcut set to start minimized has always made it.
        window.ShowFirst(minimized ? SW_SHOWMINNOACTIVE : showCommand_);

        const int exitCode = RunMessageLoop(window.Hwnd());

        form.Dispatch(form_event::Destroy{});
        window.Detach();
        tray.SetOnMenuItem(nullptr);
        return exitCode;
    }

private:
    // Made when first needed: a command sent to the running instance needs
    // no window.
    AppWindow& App() {
        if (!app_) app_.emplace(instance_, kAppTitle);
        return *app_;
    }

    // A box of the application window, unless it cannot be had.
    StartStep ShowMessage(const std::string& text, UINT flags) {
        AppWindow& app = App();
        if (app.CreationFailure()) return app.CreationFailure();
        app.ShowMessage(text, flags);
        return std::nullopt;
    }

    // The help has somewhere to go even from a shortcut: a box when there is
    // no output to write to.
    StartStep PrintOrShow(DWORD which, const std::string& text, UINT boxFlags) {
        if (Print(which, text)) return std::nullopt;
        return ShowMessage(text, boxFlags);
    }

    HINSTANCE instance_;
    int showCommand_;
    std::optional<AppWindow> app_;
};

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
    Win32StartUp host(instance, showCommand);
    return StartUp(Arguments(), host);
}
