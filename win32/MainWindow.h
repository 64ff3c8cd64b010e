// frmMain on Win32: the window, its controls built from the form's
// description (scaled with the window's DPI), and the window procedure that
// hands every event to MainForm.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "form/MainForm.h"
#include "win32/AppWindow.h"
#include "win32/FaceChoice.h"
#include "win32/FreeKeyWatch.h"
#include "win32/Handles.h"
#include "win32/Win32.h"
#include "win32/Win32HotKeys.h"
#include "win32/Window.h"

namespace quorvelle::win32 {

class MainWindow final : public MainFormView, public LockTick, public Window {
public:
    MainWindow(HINSTANCE instance, AppWindow& app);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // From here on the window's events reach the form's handlers.
    void Attach(MainForm& form, const Win32HotKeys& hotKeys) {
        form_ = &form;
        hotKeys_ = &hotKeys;
    }
    // After Destroy: whatever still arrives goes to default processing.
    void Detach() { form_ = nullptr; }
    void CenterOnScreen();
    // The first show: normal, or straight to the tray when started minimized.
    void ShowFirst(int showCommand);

    // MainFormView
    std::string Caption() override;
    void SetCaption(const std::string& caption) override;
    int ClientHeight() override { return clientHeight_; }
    void SetClientHeight(int height) override;
    void SetSettingsAreaOpen(bool open) override;
    void SetLanguage(Language language) override;
    void SetTitleText(const std::string& text) override { SetText(FormControl::lblTitle, text); }
    void SetIntroText(const std::string& text) override { SetText(FormControl::memShow, text); }
    void SetAuthorText(const std::string& text) override { SetText(FormControl::lblAuthor, text); }
    void SetEMailText(const std::string& text) override { SetText(FormControl::lblEMail, text); }
    HotKeyCode FreeKey() override { return HotKeyOf(FormControl::hkFree); }
    void SetFreeKey(HotKeyCode code) override { SetHotKeyOf(FormControl::hkFree, code); }
    void Close() override;

    // The hot-key and inset edits and the lock's caption
    std::string TitleHeightText() override { return Text(FormControl::edtTH); }
    std::string BorderWidthText() override { return Text(FormControl::edtBW); }
    void SetLockCaption(const std::string& caption) override;
    HotKeyCode ShowKey() override { return HotKeyOf(FormControl::hkShow); }
    void SetShowKey(HotKeyCode code) override { SetHotKeyOf(FormControl::hkShow, code); }
    HotKeyCode LockKey() override { return HotKeyOf(FormControl::hkLock); }
    void SetLockKey(HotKeyCode code) override { SetHotKeyOf(FormControl::hkLock, code); }
    void SetTitleHeightText(const std::string& text) override { SetText(FormControl::edtTH, text); }
    void SetBorderWidthText(const std::string& text) override { SetText(FormControl::edtBW, text); }

    // LockTick: the lock's timer lives on this window.
    Failure SetEnabled(bool enabled) override;

    HWND ControlHwnd(FormControl c) const { return controls_[static_cast<std::size_t>(c)]; }

private:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Forward(void (MainForm::*handler)());
    void Forward(const FormEvent& event);
    void ForwardLockEvent(LockEvent event, WindowId window);
    // The free key is up, or cannot be watched: the lock clips again.
    void ReleaseFreeKey();
    // The free key went down: its hold starts and its release is watched.
    void PressFreeKey(std::uint8_t key);
    // Reads a free key that is a modifier alone while a lock is in force.
    void PollFreeKey();
    void OnCommand(WPARAM wParam, LPARAM lParam);
    void OnPaint();
    // The hot-key control sends no change notice for every change (Wine's
    // none for the keys that clear it): it is read again after each key it
    // handled and when it loses the focus.
    static LRESULT CALLBACK HotKeyEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                           DWORD_PTR self);
    void HotKeyMayHaveChanged(HWND edit);
    // The free key's edit takes a function key or a modifier alone, which the
    // control's rules cannot tell from a letter: the keys where its rule
    // differs from the control's are taken here before the control sees
    // them. True when one was.
    bool TypeInFreeKeyEdit(UINT msg, WPARAM wParam, LPARAM lParam);
    bool TakesFocus(HWND control) const;

    int Scale(int value) const;
    void CreateFonts();
    // Whether the control's text of now is Latin alone (no CJK character),
    // drawn in the Latin face where the system has one.
    bool DrawnInLatinFace(const ControlLayout& control) const;
    // The font a control draws its text in: the title's; the Latin face for
    // Latin text alone, in either language (a CJK face draws Latin thin, or
    // with strokes missing, at the form's size); else the form's face.
    HFONT FontFor(const ControlLayout& control) const;
    // A control's font set anew after its text changed, where the choice did.
    void FontFollowsText(FormControl c);
    void ChangeDpi(UINT dpi, const RECT& suggested);
    void CreateControls(HINSTANCE instance);
    // The places for the labels' texts of now, each measured in its own font.
    void FitLabelsToTexts();
    // A control at its place for the DPI of now, a label as tall as its line.
    void Place(const ControlLayout& control);
    void ApplyLayout();
    void FitLockCaption();
    // The memo's font, for the lines its text wraps to in its height.
    void FitMemo();
    bool MemoHoldsItsLines() const;
    void ResizeToClient();

    std::string Text(FormControl c) const;
    void SetText(FormControl c, const std::string& text);
    HotKeyCode HotKeyOf(FormControl c) const;
    void SetHotKeyOf(FormControl c, HotKeyCode code);

    static constexpr UINT_PTR kLockTick = 1;
    // Child identifiers start above IDOK and IDCANCEL, which the dialog manager
    // sends for Enter and Esc.
    static constexpr int kFirstControlId = 100;

    AppWindow& app_;
    MainForm* form_ = nullptr;
    const Win32HotKeys* hotKeys_ = nullptr;
    std::array<HWND, kFormControlCount> controls_{};
    Font formFont_;
    Font titleFont_;
    Font latinFont_;  // null: the system has none of the Latin faces
    Font memoFont_;   // null: the memo has the form's or the Latin font
    FaceChoice formFace_;
    FaceChoice titleFace_;
    FaceChoice latinFace_;
    UINT dpi_ = 96;
    Language language_ = Language::Chinese;
    FittedLayout fitted_ = FitLabels(Language::Chinese, [](FormControl) { return 0; });
    int clientHeight_ = kClientHeightOpen;
    bool settingHotKey_ = false;
    bool lockTickOn_ = false;  // a lock is in force
    // The modifier key down alone in the free key's edit, nothing since; 0: none.
    std::uint8_t freeEditModifier_ = 0;
    HWND lastFocus_ = nullptr;
    FreeKeyWatch freeKeyWatch_;
};

}  // namespace quorvelle::win32
