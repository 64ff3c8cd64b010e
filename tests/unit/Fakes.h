// Recording fakes of the system interfaces: each call goes to a shared log,
// so a test can assert both what was done and in which order.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "core/Exception.h"
#include "support/AsciiKeyNames.h"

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
class FakeLockOs : public LockOs {
public:
    explicit FakeLockOs(CallLog& log) : log_(log) {}
    WindowId Foreground = 0;
    std::map<WindowId, Rect> Rects;
    std::map<WindowId, std::string> Titles;
    std::set<WindowId> Minimized;
    std::set<WindowId> Gone;
    Rect Desktop{0, 0, 1024, 768};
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
    std::optional<Rect> WindowRect(WindowId w) override {
        auto it = Rects.find(w);
        if (it == Rects.end() || Gone.count(w)) return std::nullopt;
        return it->second;
    }
    bool IsMinimized(WindowId w) override { return Minimized.count(w) != 0; }
    bool WindowExists(WindowId w) override { return Gone.count(w) == 0; }
    std::optional<Rect> CurrentClip() override { return SystemClip.value_or(Desktop); }
    void Clip(const Rect& r) override {
        ++ClipCalls;
        Clips.push_back(r);
        SystemClip = Rect{std::max(r.Left, Desktop.Left), std::max(r.Top, Desktop.Top),
                          std::min(r.Right, Desktop.Right), std::min(r.Bottom, Desktop.Bottom)};
        log_.push_back("ClipCursor(" + RectText(r) + ")");
    }
    void Unclip() override {
        ++ClipCalls;
        SystemClip.reset();
        log_.push_back("ClipCursor(NULL)");
    }
    Rect DesktopRect() override { return Desktop; }
    void StartWatching(WindowId w) override { Watched = w; }
    void StopWatching() override { Watched = 0; }

private:
    CallLog& log_;
};

// Atoms with reference counts and hot keys by identifier, as the system
// keeps them; a test can check that nothing is left behind.
class FakeHotKeyOs : public HotKeyOs {
public:
    explicit FakeHotKeyOs(CallLog& log) : log_(log) {}
    struct AtomEntry {
        Atom Value;
        int Refs;
    };
    std::map<std::string, AtomEntry> Atoms;
    struct Registration {
        std::uint32_t Modifiers;
        std::uint32_t Key;
    };
    std::map<std::uint32_t, Registration> Registered;

    Atom GlobalFindAtom(const std::string& name) override {
        log_.push_back("GlobalFindAtom(" + name + ")");
        auto it = Atoms.find(name);
        return it == Atoms.end() ? Atom{0} : it->second.Value;
    }
    Atom GlobalAddAtom(const std::string& name) override {
        log_.push_back("GlobalAddAtom(" + name + ")");
        auto it = Atoms.find(name);
        if (it == Atoms.end()) {
            // Like the system, hand out the lowest free value again.
            Atom value = 0xC000;
            for (bool used = true; used; ++value) {
                used = false;
                for (const auto& [other, entry] : Atoms) used = used || entry.Value == value;
                if (!used) break;
            }
            it = Atoms.emplace(name, AtomEntry{value, 0}).first;
        }
        ++it->second.Refs;
        return it->second.Value;
    }
    void GlobalDeleteAtom(Atom atom) override {
        log_.push_back("GlobalDeleteAtom(" + std::to_string(atom) + ")");
        for (auto it = Atoms.begin(); it != Atoms.end(); ++it) {
            if (it->second.Value == atom) {
                if (--it->second.Refs == 0) Atoms.erase(it);
                return;
            }
        }
    }
    void RegisterHotKey(std::uint32_t id, std::uint32_t modifiers, std::uint32_t key) override {
        log_.push_back("RegisterHotKey(" + std::to_string(id) + "," + std::to_string(modifiers) + "," +
                       std::to_string(key) + ")");
        // The system refuses an identifier or a combination already in use.
        if (Registered.count(id)) return;
        for (const auto& [other, reg] : Registered) {
            if (reg.Modifiers == modifiers && reg.Key == key) return;
        }
        Registered[id] = {modifiers, key};
    }
    void UnregisterHotKey(std::uint32_t id) override {
        log_.push_back("UnregisterHotKey(" + std::to_string(id) + ")");
        Registered.erase(id);
    }

private:
    CallLog& log_;
};

class FakeTray : public TrayOs {
public:
    explicit FakeTray(CallLog& log) : log_(log) {}
    Point Cursor{640, 480};
    std::vector<TrayData> Added;
    void AddIcon(const TrayData& d) override {
        Added.push_back(d);
        log_.push_back("AddIcon");
    }
    void DeleteIcon(const TrayData&) override { log_.push_back("DeleteIcon"); }
    Point GetCursorPos() override {
        log_.push_back("GetCursorPos");
        return Cursor;
    }
    void PopupMenu(Point at) override {
        log_.push_back("PopupMenu(" + std::to_string(at.X) + "," + std::to_string(at.Y) + ")");
    }

private:
    CallLog& log_;
};

class FakeControls : public FormControls {
public:
    explicit FakeControls(CallLog& log) : log_(log) {}
    std::string CaptionText = "frmMain";
    int Height = kClientHeightOpen;
    std::string Title = "lblTitle", Intro = "memShow", Author = "lblAuthor", EMail = "lblEMail";
    std::string LockCaption = "无";
    std::string TH = "20", BW = "3";
    TShortCut Show = kDefaultShowKey, Lock = kDefaultLockKey;
    bool TimerOn = false;
    bool TimerFails = false;
    bool Closed = false;

    std::string Caption() override { return CaptionText; }
    void SetCaption(const std::string& c) override { CaptionText = c; }
    int ClientHeight() override { return Height; }
    void SetClientHeight(int h) override { Height = h; }
    void SetTitleText(const std::string& t) override { Title = t; }
    void SetIntroText(const std::string& t) override { Intro = t; }
    void SetAuthorText(const std::string& t) override { Author = t; }
    void SetEMailText(const std::string& t) override { EMail = t; }
    void Close() override { Closed = true; }
    WindowId Handle() override { return 0x1234; }

    std::string TitleHeightText() override { return TH; }
    std::string BorderWidthText() override { return BW; }
    void SetLockCaption(const std::string& c) override { LockCaption = c; }
    void SetTimerEnabled(bool on) override {
        if (on && TimerFails) throw Exception("Not enough timers available");
        TimerOn = on;
        log_.push_back(on ? "TimerOn" : "TimerOff");
    }

    TShortCut ShowKey() override { return Show; }
    void SetShowKey(TShortCut c) override { Show = c; }
    TShortCut LockKey() override { return Lock; }
    void SetLockKey(TShortCut c) override { Lock = c; }
    void SetTitleHeightText(const std::string& t) override { TH = t; }
    void SetBorderWidthText(const std::string& t) override { BW = t; }

private:
    CallLog& log_;
};

class FakeApp : public Application {
public:
    explicit FakeApp(CallLog& log) : log_(log) {}
    std::function<void()> OnMinimize;
    std::vector<std::string> Boxes;
    std::string Title() override { return kAppTitle; }
    IconId Icon() override { return 0x77; }
    void ShowAppWindow() override { log_.push_back("ShowAppWindow"); }
    void HideAppWindow() override { log_.push_back("HideAppWindow"); }
    void Restore() override { log_.push_back("Restore"); }
    void BringAppToFront() override { log_.push_back("BringAppToFront"); }
    void SetOnMinimize(std::function<void()> handler) override {
        OnMinimize = std::move(handler);
        log_.push_back("SetOnMinimize");
    }
    void ShowExceptionBox(const std::string& text) override {
        Boxes.push_back(text);
        log_.push_back("ExceptionBox(" + text + ")");
    }

private:
    CallLog& log_;
};

}  // namespace quorvelle::test
