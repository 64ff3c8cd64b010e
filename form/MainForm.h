// The main form's logic: its event handlers and the creation and destruction
// sequences, against a view of its controls and of the application object.
// A platform window owns one MainForm and forwards its events here.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/Error.h"
#include "core/Version.h"
#include "form/Autostart.h"
#include "form/CommandLine.h"
#include "form/FormEvent.h"
#include "form/FormLayout.h"
#include "hotkeys/HotKeyRegistration.h"
#include "hotkeys/HotKeyText.h"
#include "lock/AutoLock.h"
#include "lock/CursorLock.h"
#include "settings/LockSettings.h"
#include "settings/Settings.h"
#include "text/Language.h"
#include "tray/TrayIcon.h"
#include "tray/TrayMenu.h"

namespace quorvelle {

constexpr const char* kAppTitle = "Quorvelle";

// The balloon for hot keys the system refused, each named by its text.
std::string RefusedKeysNotice(const std::vector<std::string>& keyTexts, Language language = Language::Chinese);

// The controls of frmMain the logic reads and writes.
class MainFormView {
public:
    virtual ~MainFormView() = default;
    // hkShow and hkLock, the hot-key edits.
    virtual HotKeyCode ShowKey() = 0;
    virtual void SetShowKey(HotKeyCode code) = 0;  // raises no change event
    virtual HotKeyCode LockKey() = 0;
    virtual void SetLockKey(HotKeyCode code) = 0;
    // edtTH and edtBW, the inset edits: what they hold now, which may be
    // other bytes than they were given.
    virtual std::string TitleHeightText() = 0;
    virtual void SetTitleHeightText(const std::string& text) = 0;
    virtual std::string BorderWidthText() = 0;
    virtual void SetBorderWidthText(const std::string& text) = 0;
    virtual void SetLockCaption(const std::string& caption) = 0;  // lblLockCaption
    virtual std::string Caption() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual int ClientHeight() = 0;  // in the layout's 96-dpi pixels
    virtual void SetClientHeight(int height) = 0;
    // Closed, the settings area's controls are hidden: out of the Tab order
    // and unable to take the focus, so no key typed blind changes them.
    virtual void SetSettingsAreaOpen(bool open) = 0;
    virtual void SetTitleText(const std::string& text) = 0;   // lblTitle
    virtual void SetIntroText(const std::string& text) = 0;   // memShow
    virtual void SetAuthorText(const std::string& text) = 0;  // lblAuthor
    virtual void SetEMailText(const std::string& text) = 0;   // lblEMail
    // The buttons' and labels' own texts from the table in `language`, and
    // the names screen readers give the edits; the rest the form sets.
    virtual void SetLanguage(Language language) = 0;
    // hkFree, the key held to free the cursor; 0: none.
    virtual HotKeyCode FreeKey() = 0;
    virtual void SetFreeKey(HotKeyCode code) = 0;  // raises no change event
    virtual void Close() = 0;                      // ends the message loop
};

// The part of the application object the form uses.
class ProgramWindow {
public:
    virtual ~ProgramWindow() = default;
    virtual std::string Title() = 0;
    virtual void Show() = 0;      // ShowWindow(app, SW_SHOW)
    virtual void Hide() = 0;      // ShowWindow(app, SW_HIDE)
    virtual void Restore() = 0;   // restores when minimized, else nothing
    virtual void Activate() = 0;  // SetForegroundWindow(app)
    virtual void SetOnMinimize(std::function<void()> handler) = 0;
    // The default exception box: owner the application window, caption the
    // title, stop icon; `text` is already in its final form.
    virtual void ShowExceptionBox(const std::string& text) = 0;
};

// Where a failure goes when no box may be shown: at the session's end the
// system waits for every box before it logs off.
class ErrorLog {
public:
    virtual ~ErrorLog() = default;
    virtual void Write(const std::string& text) = 0;  // the box's text
};

struct FormServices {
    LockOs& Lock;
    LockTick& Tick;
    ProgramOs& Programs;
    HotKeyOs& HotKeys;
    KeyNameSource& KeyNames;
    TrayOs& Tray;
    AutostartOs& Autostart;
    FileTextCodec& SettingsCodec;
    ErrorLog& Errors;
    std::string SettingsPath;  // UTF-8; empty: no file, the defaults kept and nothing written
    std::string SettingsNewline = "\r\n";
    // The user's interface language, for when the settings choose none.
    Language SystemLanguage = Language::Chinese;
};

class MainForm : private LockListener {
public:
    MainForm(MainFormView& controls, ProgramWindow& app, FormServices services);

    // Each step that can fail says what failed, for the box (see Dispatch).

    // The creation sequence: texts, tray icon, minimize hook, settings, keys;
    // last, a lock on a listed program in front.
    Failure Create();
    // The destruction sequence: cursor freed, icon removed, keys released,
    // settings written. It runs once: at the session's end it comes before
    // the message loop ends.
    Failure Destroy();
    // Writes the settings, once per run: the last step of Destroy, or on its
    // own when the display is gone and nothing else can be done.
    Failure SaveSettings();
    // The session is ending: Destroy, or SaveSettings alone when the display
    // is gone, with a failure written to the error log instead of a box.
    void EndSession();
    void SaveSettingsAtSessionEnd();
    // Until the exit begins, commands from outside are taken; from then on
    // they, the hot keys and the tray are refused, so nothing locks again
    // after the exit freed the cursor.
    bool AcceptsCommands() const { return !exitBegun_; }

    void ToggleSettingsArea();
    // The Exit button and menu item: closes the form, which ends the loop.
    void Exit();
    void ShowMainWindow();
    void OnMinimized();

    // Ctrl+L: takes a lock, or ends the one in force. While an error box is
    // up no lock is taken (a lock asked for again would only raise the same
    // box again); ending one still works.
    LockAttempt ToggleLock();
    Failure OnLockTick();
    // Foreground changes, the locked window's moves and end, display changes;
    // with no lock in force after one, the window in front may be locked by
    // its program.
    Failure OnLockEvent(LockEvent event, WindowId window);

    // The tray's choices: the mode of the next lock, and the locked window's
    // program on or off the auto-lock list.
    void SetClipMode(ClipMode mode) { lock_.SetClipMode(mode); }
    void ToggleAutoLockOfLockedProgram();

    // A hot-key edit's change notice: the key in it is registered (again).
    void OnKeyEdited(HotKeySlot slot);
    // An edit may have changed without a notice (after a key it handled,
    // when it loses the focus): acted on only when it holds another key than
    // the one last applied.
    void OnKeyMayHaveChanged(HotKeySlot slot);
    Failure OnHotKey(HotKeySlot slot);
    // A key held down was let go: only the free key's release matters.
    void OnHotKeyReleased(HotKeySlot slot);
    // The system refused keys it had taken (its answer came later): one
    // balloon names them, as a refusal at registration does.
    void OnHotKeysRefused(const std::vector<HotKeySlot>& keys);

    void OnTrayClick(TrayClick click);
    // A right click on the window opens the tray's menu there: with no tray
    // on the desktop it is the only way to the menu's choices.
    void OnContextMenu();
    void OnTrayHostRestarted() { tray_.HostRestarted(); }
    // The menu as it stands now, autostart read from where the system keeps it.
    TrayMenu CurrentTrayMenu();
    // The menu as it stands now, kept as the one shown: for a tray that
    // shows the menu itself (a StatusNotifierItem host, over dbusmenu).
    const TrayMenu& OfferTrayMenu();
    // An item of the menu last opened was chosen; any other id is ignored.
    void OnTrayMenuItem(TrayMenuId id);

    // Commands from outside (quorvelle --lock and the like). `answer` hears
    // what came of the command before anything else is shown (a box runs a
    // loop of its own), so the sender returns at once; a command refused
    // because the exit began is never answered. A failure comes after the
    // answer.
    Failure OnControlCommand(ControlCommand command, const std::function<void(CommandOutcome)>& answer);

    // The one entry for what the systems report: runs the event's handler
    // the way the application object does, the failure it reports shown in
    // the default exception box (one box at a time: a failure while a box
    // is up goes to the error log), and the program carries on. Nothing may
    // leave it into a system's callback: what the C++ runtime still throws
    // (memory gone) ends the program here.
    void Dispatch(const FormEvent& event) noexcept;  // NOLINT(bugprone-exception-escape)

    // Whether the default exception box is up now.
    bool ExceptionBoxUp() const { return exceptionBoxUp_; }
    const CursorLock& Lock() const { return lock_; }
    AutoLock& AutoLocks() { return autoLock_; }
    const HotKeyRegistration& KeyRegistration(HotKeySlot slot) const { return Key(slot).Registration; }
    Language ShownLanguage() const { return language_; }
    // The interface's language, chosen in the tray menu: shown at once and
    // written at exit.
    void ChooseLanguage(Language language);
    const TrayIcon& Tray() const { return tray_; }

private:
    Failure Run(const FormEvent& event);
    void ShowExceptionBox(const Error& error);
    void LockStarted(WindowId window, const std::string& title) override;
    void LockEnded(WindowId window, LockEnd how) override;
    void InsetsTooLarge(WindowId /*window*/) override;
    void CannotHoldCursor() override;
    // The lock learns the insets the edits hold now; only a changed text is
    // read again.
    void HandInsets();
    // What --lock, --unlock and --toggle report: a lock in force or not.
    CommandOutcome LockCommandOutcome(LockOutcome outcome) const;
    Failure ConsiderAutoLock();
    // Every text shown in language_: the window's, the tray's tip.
    void ShowLanguage();
    // The values the exit writes: the controls' and the lock's as they are.
    Settings SettingsNow();

    // One hot-key slot (show, lock, free): its registration and the key
    // applied to it, which the refused notice names and the exit writes.
    struct KeySlot {
        HotKeyRegistration Registration;
        HotKeyCode Applied = 0;
    };
    KeySlot& Key(HotKeySlot slot);
    const KeySlot& Key(HotKeySlot slot) const;
    // What the slot's edit holds now.
    HotKeyCode EditedKey(HotKeySlot slot);
    // A key whose text is empty (a key byte without a name) is no key.
    void ApplyKey(HotKeySlot slot, HotKeyCode code);
    // One balloon naming every key of `slots` the system refused. `unread`:
    // a key text of the file that names no key, said with them.
    void NotifyRefused(const std::vector<HotKeySlot>& slots, const std::string& unread = {});

    MainFormView& controls_;
    ProgramWindow& app_;
    FormServices services_;
    CursorLock lock_;
    AutoLock autoLock_;
    std::array<KeySlot, 3> keys_;  // by HotKeySlot
    TrayIcon tray_;
    TrayMenu shownMenu_;
    SettingsStore settings_;
    SettingsRead settingsRead_;
    Language language_ = Language::Chinese;
    std::optional<std::string> chosenLanguage_;  // "zh"/"en" once the user chose
    // The inset texts last handed to the lock.
    std::optional<std::string> handedTitleHeight_;
    std::optional<std::string> handedBorderWidth_;
    bool exitBegun_ = false;
    bool exceptionBoxUp_ = false;
    bool destroyed_ = false;
    bool settingsSaved_ = false;
};

}  // namespace quorvelle
