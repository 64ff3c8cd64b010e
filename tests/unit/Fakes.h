// Recording fakes of the system interfaces: each call goes to a shared log,
// so a test can assert both what was done and in which order. Made without a
// log, a fake records nothing, as the benchmarks want.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/Error.h"
#include "form/MainForm.h"
#include "tests/support/AsciiKeyNames.h"

namespace quorvelle::test {

using CallLog = std::vector<std::string>;

inline std::string RectText(const Rect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
}

// US English names for a few keys outside the fixed tables, and two made to
// look like prefixes.
class FakeKeyNames : public AsciiKeyNames {
public:
    FakeKeyNames()
        : AsciiKeyNames({{0x10, "Shift"},
                         {0x11, "Ctrl"},
                         {0x14, "Caps Lock"},
                         {0x6A, "Num *"},
                         {0x6B, "Num +"},
                         {0xBA, ";"},
                         {0xBB, "="},
                         {0xC0, "`"},
                         {0x90, "Num Lock"},
                         {0x0C, "Num 5"},
                         {0xE0, "^Weird"},
                         {0xE1, "ctrl+Odd"}}) {}
};

// The system's cursor clip as Windows keeps it: one rectangle for everyone,
// kept to its part on the desktop, reported as the desktop when none is set.
// A clip can be refused, as the system may refuse one while the foreground
// changes: each Clip takes the next of `Refusals` and holds that instead
// (the desktop: the cursor stays free).
class FakeLockOs : public LockOs {
public:
    FakeLockOs() = default;
    explicit FakeLockOs(CallLog& log) : log_(&log) {}
    WindowId Foreground = 0;
    std::map<WindowId, Rect> Rects;
    std::map<WindowId, Rect> Clients;   // client areas
    std::map<WindowId, Rect> Monitors;  // the monitor holding each window
    std::map<WindowId, std::string> Titles;
    std::set<WindowId> Minimized;
    std::set<WindowId> Gone;
    std::set<WindowId> Unlockable;  // the desktop, panels, our own windows
    bool Holds = true;              // false: nothing on this desktop holds the cursor
    bool HoldsCursor() override { return Holds; }
    std::deque<Rect> Refusals;
    Rect Desktop{0, 0, 1024, 768};
    std::vector<Rect> MonitorList;   // empty: the desktop is one monitor
    std::optional<Rect> SystemClip;  // none: the cursor is free
    std::vector<Rect> Clips;         // what each Clip asked for
    int ClipCalls = 0;               // Clip and Unclip
    int ForegroundCalls = 0;
    WindowId Watched = 0;

    WindowId ForegroundWindow() override {
        ++ForegroundCalls;
        return Foreground;
    }
    std::string WindowTitle(WindowId w) override {
        auto it = Titles.find(w);
        return it == Titles.end() ? std::string() : it->second;
    }
    std::optional<Rect> WindowRect(WindowId w) override { return Read(Rects, w); }
    std::optional<Rect> ClientRect(WindowId w) override { return Read(Clients, w); }
    std::optional<Rect> MonitorRect(WindowId w) override { return Read(Monitors, w); }
    bool IsMinimized(WindowId w) override { return Minimized.count(w) != 0; }
    bool WindowExists(WindowId w) override { return Gone.count(w) == 0; }
    bool IsLockable(WindowId w) override { return Unlockable.count(w) == 0; }
    std::optional<Rect> CurrentClip() override { return SystemClip.value_or(Desktop); }
    Rect Clip(const Rect& r) override {
        ++ClipCalls;
        SystemClip = Rect{std::max(r.Left, Desktop.Left), std::max(r.Top, Desktop.Top),
                          std::min(r.Right, Desktop.Right), std::min(r.Bottom, Desktop.Bottom)};
        if (!Refusals.empty()) {
            SystemClip = Refusals.front();
            if (SystemClip == Desktop) SystemClip.reset();
            Refusals.pop_front();
        }
        if (log_) {
            Clips.push_back(r);
            log_->push_back("ClipCursor(" + RectText(r) + ")");
        }
        return SystemClip.value_or(Desktop);
    }
    void Unclip() override {
        ++ClipCalls;
        SystemClip.reset();
        if (log_) log_->push_back("ClipCursor(NULL)");
    }
    Rect DesktopRect() override { return Desktop; }
    std::vector<Rect> MonitorRects() override { return MonitorList.empty() ? LockOs::MonitorRects() : MonitorList; }
    int DisplayChanges = 0;
    void DisplayChanged() override { ++DisplayChanges; }
    void StartWatching(WindowId w) override { Watched = w; }
    void StopWatching() override { Watched = 0; }

private:
    std::optional<Rect> Read(const std::map<WindowId, Rect>& rects, WindowId w) const {
        auto it = rects.find(w);
        if (it == rects.end() || Gone.count(w)) return std::nullopt;
        return it->second;
    }
    CallLog* log_ = nullptr;
};

// Programs by window, as the system would name them.
class FakeProgramOs : public ProgramOs {
public:
    std::map<WindowId, std::string> Programs;
    int Calls = 0;
    std::string ProgramOf(WindowId w) override {
        ++Calls;
        auto it = Programs.find(w);
        return it == Programs.end() ? std::string() : it->second;
    }
    // What the auto-lock last said of its list; nullopt before it said anything.
    std::optional<bool> Listed;
    void SetProgramsListed(bool listed) override { Listed = listed; }
};

inline std::string SlotName(HotKeySlot slot) {
    return slot == HotKeySlot::Show ? "Show" : slot == HotKeySlot::Lock ? "Lock" : "Free";
}

// Registrations by slot, refused as the system refuses them: a combination
// already registered, or one the test marks as held by another program.
class FakeHotKeyOs : public HotKeyOs {
public:
    explicit FakeHotKeyOs(CallLog& log) : log_(log) {}
    std::map<HotKeySlot, HotKeyCode> Registered;
    std::set<HotKeyCode> HeldElsewhere;

    bool Register(HotKeySlot slot, HotKeyCode code) override {
        log_.push_back("Register(" + SlotName(slot) + "," + std::to_string(code) + ")");
        if (Registered.count(slot)) {
            // A bug of the form, not a refusal to test: the run stops there.
            std::fputs("FakeHotKeyOs: slot registered twice\n", stderr);
            std::abort();
        }
        if (HeldElsewhere.count(code)) return false;
        for (const auto& [other, held] : Registered) {
            if (held == code) return false;
        }
        Registered[slot] = code;
        return true;
    }
    void Unregister(HotKeySlot slot) override {
        log_.push_back("Unregister(" + SlotName(slot) + ")");
        Registered.erase(slot);
    }

private:
    CallLog& log_;
};

class FakeTray : public TrayOs {
public:
    explicit FakeTray(CallLog& log) : log_(log) {}
    Point Cursor{640, 480};
    std::vector<std::string> Shown;  // the tip of every show
    bool Visible = false;
    TrayIconKind Kind = TrayIconKind::Unlocked;
    std::vector<std::string> Notices;
    void ShowIcon(const std::string& tip, TrayIconKind kind) override {
        Shown.push_back(tip);
        Visible = true;
        Kind = kind;
        log_.push_back((kind == TrayIconKind::Locked ? "ShowLockedIcon(" : "ShowIcon(") + tip + ")");
    }
    void ShowNotice(const std::string& title, const std::string& text) override {
        Notices.push_back(text);
        log_.push_back("Notice(" + title + "," + text + ")");
    }
    void RemoveIcon() override {
        Visible = false;
        log_.push_back("RemoveIcon");
    }
    Point CursorPos() override {
        log_.push_back("CursorPos");
        return Cursor;
    }
    TrayMenu Menu;  // the last one opened
    void PopupMenu(Point at, const TrayMenu& menu) override {
        Menu = menu;
        log_.push_back("PopupMenu(" + std::to_string(at.X) + "," + std::to_string(at.Y) + ")");
    }

private:
    CallLog& log_;
};

// The session's autostart entry: there or not, whoever put it there.
class FakeAutostart : public AutostartOs {
public:
    explicit FakeAutostart(CallLog& log) : log_(log) {}
    bool Present = false;
    bool Enabled() override {
        log_.push_back("AutostartEnabled");
        return Present;
    }
    void Enable() override {
        Present = true;
        log_.push_back("AutostartEnable");
    }
    void Disable() override {
        Present = false;
        log_.push_back("AutostartDisable");
    }

private:
    CallLog& log_;
};

// Latin-1 in the file, UTF-8 in the program, as a code page would be; logs
// each conversion.
class Latin1Codec : public FileTextCodec {
public:
    CallLog Calls;

    std::string ToFile(const std::string& utf8) override {
        Calls.push_back("ToFile " + utf8);
        std::string out;
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
                out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
            } else {
                out += static_cast<char>(c);
            }
        }
        return out;
    }
    std::string FromFile(const std::string& bytes) override {
        std::string out;
        for (const char ch : bytes) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 0x80) {
                out += ch;
            } else {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        Calls.push_back("FromFile " + out);
        return out;
    }
};

// The form's controls and the lock's tick, which lives on the form's window.
class FakeControls : public MainFormView, public LockTick {
public:
    FakeControls() = default;
    explicit FakeControls(CallLog& log) : log_(&log) {}
    std::string CaptionText = "frmMain";
    int Height = kClientHeightOpen;
    std::string Title = "lblTitle", Intro = "memShow", Author = "lblAuthor", EMail = "lblEMail";
    std::string LockCaption = "无";
    std::string TH = "20", BW = "3";
    HotKeyCode Show = kDefaultShowKey, Lock = kDefaultLockKey;
    bool TimerOn = false;
    bool TimerFails = false;
    bool Closed = false;
    bool SettingsAreaOpen = true;

    std::string Caption() override { return CaptionText; }
    void SetCaption(const std::string& c) override { CaptionText = c; }
    int ClientHeight() override { return Height; }
    void SetClientHeight(int h) override { Height = h; }
    void SetSettingsAreaOpen(bool open) override { SettingsAreaOpen = open; }
    void SetTitleText(const std::string& t) override { Title = t; }
    void SetIntroText(const std::string& t) override { Intro = t; }
    void SetAuthorText(const std::string& t) override { Author = t; }
    void SetEMailText(const std::string& t) override { EMail = t; }
    Language Shown = Language::Chinese;
    void SetLanguage(Language language) override { Shown = language; }
    HotKeyCode Free = 0;
    HotKeyCode FreeKey() override { return Free; }
    void SetFreeKey(HotKeyCode c) override { Free = c; }
    void Close() override { Closed = true; }

    // The hot-key and inset edits' calls, named in `*EditCalls` when set.
    // `EditShows`, when set, stands for what an inset edit makes of a text
    // it is given.
    CallLog* EditCalls = nullptr;
    std::function<std::string(const std::string&)> EditShows;

    std::string TitleHeightText() override { return Read("TitleHeightText", TH); }
    std::string BorderWidthText() override { return Read("BorderWidthText", BW); }
    void SetLockCaption(const std::string& c) override { LockCaption = c; }
    Failure SetEnabled(bool on) override {
        if (on && TimerFails) return Error{"Not enough timers available"};
        TimerOn = on;
        if (log_) log_->push_back(on ? "TimerOn" : "TimerOff");
        return std::nullopt;
    }

    HotKeyCode ShowKey() override { return Read("ShowKey", Show); }
    void SetShowKey(HotKeyCode c) override { Show = Given("SetShowKey " + std::to_string(c), c); }
    HotKeyCode LockKey() override { return Read("LockKey", Lock); }
    void SetLockKey(HotKeyCode c) override { Lock = Given("SetLockKey " + std::to_string(c), c); }
    void SetTitleHeightText(const std::string& t) override { TH = EditMade("SetTitleHeightText " + t, t); }
    void SetBorderWidthText(const std::string& t) override { BW = EditMade("SetBorderWidthText " + t, t); }

private:
    void Record(std::string call) {
        if (EditCalls) EditCalls->push_back(std::move(call));
    }
    template <typename T>
    T Read(const char* call, const T& value) {
        Record(call);
        return value;
    }
    template <typename T>
    T Given(std::string call, T value) {
        Record(std::move(call));
        return value;
    }
    std::string EditMade(std::string call, const std::string& text) {
        Record(std::move(call));
        return EditShows ? EditShows(text) : text;
    }
    CallLog* log_ = nullptr;
};

// What would have gone into a box while none may be shown.
class FakeErrorLog : public ErrorLog {
public:
    std::vector<std::string> Lines;
    void Write(const std::string& text) override { Lines.push_back(text); }
};

class FakeApp : public ProgramWindow {
public:
    explicit FakeApp(CallLog& log) : log_(log) {}
    std::function<void()> OnMinimize;
    std::vector<std::string> Boxes;
    // Runs while a box is up, as events go on being handled under one.
    std::function<void()> WhileBoxUp;
    std::string Title() override { return kAppTitle; }
    void Show() override { log_.push_back("Show"); }
    void Hide() override { log_.push_back("Hide"); }
    void Restore() override { log_.push_back("Restore"); }
    void Activate() override { log_.push_back("Activate"); }
    void SetOnMinimize(std::function<void()> handler) override {
        OnMinimize = std::move(handler);
        log_.push_back("SetOnMinimize");
    }
    void ShowExceptionBox(const std::string& text) override {
        Boxes.push_back(text);
        log_.push_back("ExceptionBox(" + text + ")");
        if (WhileBoxUp) WhileBoxUp();
    }

private:
    CallLog& log_;
};

// The systems a form runs over, each a fake of this file recording into one
// log, and the services that hand them to a form. The form's controls and
// its window come apart: a test may bring real ones.
struct FormFakes {
    CallLog log;
    FakeLockOs lockOs{log};
    FakeProgramOs programs;
    FakeHotKeyOs hotKeyOs{log};
    FakeKeyNames names;
    FakeTray tray{log};
    FakeAutostart autostart{log};
    Utf8FileCodec codec;
    FakeErrorLog errors;

    FormServices Services(LockTick& tick, const std::string& settingsPath) {
        return FormServices{lockOs, tick, programs, hotKeyOs, names, tray, autostart, codec, errors, settingsPath};
    }
};

// The lock as the form drives it, for the tests of the lock alone: the
// edits' insets handed to it before each lock is taken, the caption set from
// its start and end, and every event passed on to the test's own listener.
class ViewedLock : public CursorLock, private LockListener {
public:
    ViewedLock(LockOs& os, FakeControls& controls, LockTick& tick) : CursorLock(os, tick), controls_(controls) {
        CursorLock::SetListener(this);
    }
    LockAttempt ToggleLock() {
        HandInsets();
        return CursorLock::ToggleLock();
    }
    LockAttempt LockWindow(WindowId window, ClipMode mode) {
        HandInsets();
        return CursorLock::LockWindow(window, mode);
    }
    void HandInsets() { SetInsets(ReadInset(controls_.TH), ReadInset(controls_.BW)); }
    void SetListener(LockListener* listener) { listener_ = listener; }

private:
    void LockStarted(WindowId window, const std::string& title) override {
        controls_.SetLockCaption(title);
        if (listener_ != nullptr) listener_->LockStarted(window, title);
    }
    void LockEnded(WindowId window, LockEnd how) override {
        controls_.SetLockCaption("无");
        if (listener_ != nullptr) listener_->LockEnded(window, how);
    }
    void InsetsTooLarge(WindowId window) override {
        if (listener_ != nullptr) listener_->InsetsTooLarge(window);
    }
    void CannotHoldCursor() override {
        if (listener_ != nullptr) listener_->CannotHoldCursor();
    }

    FakeControls& controls_;
    LockListener* listener_ = nullptr;
};

// A command from outside as the channel gives it; what the form answered.
inline std::optional<CommandOutcome> SendCommand(MainForm& form, ControlCommand command) {
    std::optional<CommandOutcome> answered;
    form.OnControlCommand(command, [&answered](CommandOutcome outcome) { answered = outcome; });
    return answered;
}

}  // namespace quorvelle::test
