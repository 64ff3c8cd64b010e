#include "win32/MainWindow.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "hotkeys/HotKeyEditRule.h"
#include "hotkeys/HotKeyText.h"
#include "text/Script.h"
#include "win32/FaceChoice.h"
#include "win32/Handles.h"
#include "win32/TextCodec.h"
#include "win32/Win32.h"
#include "win32/Win32KeyNames.h"
#include "win32/Win32Lock.h"
#include "win32/Win32Tray.h"

namespace quorvelle::win32 {
namespace {

// The class name scripts and tools find the window by; it stays as it was.
constexpr const wchar_t* kFormClass = L"TfrmMain";
constexpr const wchar_t* kPanelClass = L"QuorvellePanel";
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;
constexpr int kLayoutDpi = 96;
constexpr UINT kLockTickInterval = 100;

// Labels never wrap: a text wider than its label is cut at the label's edge.
// The system's static control has no centred form that keeps to one line, so
// the panel that holds the centred labels draws them.
constexpr DWORD kRaisedPanel = 1;  // panel style bit: raised outer bevel
constexpr DWORD kFlatPanel = 0;

// What each kind of control is made of on Windows.
struct KindClass {
    const wchar_t* windowClass;
    DWORD style;
    DWORD exStyle;
};

KindClass ClassOfKind(ControlKind kind) {
    switch (kind) {
        case ControlKind::Button:
            return {L"BUTTON", BS_PUSHBUTTON, 0};
        case ControlKind::RaisedPanel:
            return {kPanelClass, kRaisedPanel, WS_EX_CONTROLPARENT};
        case ControlKind::FlatPanel:
            return {kPanelClass, kFlatPanel, 0};
        case ControlKind::Label:
        case ControlKind::LockCaption:
            return {L"STATIC", SS_LEFTNOWORDWRAP, 0};
        case ControlKind::CentredLabel:
            return {L"STATIC", SS_OWNERDRAW, 0};
        case ControlKind::Memo:
            return {L"EDIT", ES_LEFT | ES_MULTILINE | ES_READONLY, 0};
        case ControlKind::HotKeyEdit:
            return {HOTKEY_CLASSW, 0, WS_EX_CLIENTEDGE};
        case ControlKind::Edit:
            return {L"EDIT", ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    }
    return {L"STATIC", 0, 0};
}

// Per-monitor DPI calls exist from Windows 10 1607 on; looked up so that the
// program still starts on older systems, at 96 dpi or the system's.
template <class Fn>
Fn User32Proc(const char* name) {
    const FARPROC proc = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

UINT DpiOf(HWND hwnd) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = User32Proc<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow) {
        const UINT dpi = getDpiForWindow(hwnd);
        if (dpi) return dpi;
    }
    const int dpi = GetDeviceCaps(WindowDc(hwnd).Get(), LOGPIXELSY);
    return dpi > 0 ? static_cast<UINT>(dpi) : kLayoutDpi;
}

SIZE WindowSizeForClient(int width, int height, UINT dpi) {
    using AdjustFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = User32Proc<AdjustFn>("AdjustWindowRectExForDpi");
    RECT r{0, 0, width, height};
    if (!adjustForDpi || !adjustForDpi(&r, kFormStyle, FALSE, kFormExStyle, dpi)) {
        IgnoreResult(AdjustWindowRectEx(&r, kFormStyle, FALSE, kFormExStyle));
    }
    return SIZE{r.right - r.left, r.bottom - r.top};
}

std::wstring WindowTextW(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// How far right of its origin the ink of `text` in `font` reaches, drawn on
// one line: small faces draw some glyphs (a colon after a "w") past the
// advance the text measures.
LONG InkRight(HDC like, HFONT font, const std::wstring& text, SIZE extent) {
    const int width = extent.cx + extent.cy * 2;
    const int height = extent.cy * 2;
    if (width <= 0 || height <= 0) return 0;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(like);
    if (!dc) return 0;
    const HBITMAP page = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    LONG right = 0;
    if (page && bits) {
        const Selected onPage(dc, page);
        const Selected inFont(dc, font);
        RECT all{0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, text.c_str(), -1, &all, DT_SINGLELINE | DT_LEFT | DT_NOCLIP);
        GdiFlush();
        const auto* pixels = static_cast<const DWORD*>(bits);
        for (int y = 0; y < height; ++y) {
            for (int x = width - 1; x >= right; --x) {
                if ((pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF) {
                    right = x + 1;
                    break;
                }
            }
        }
    }
    if (page) DeleteObject(page);
    DeleteDC(dc);
    return right;
}

// A label's text in `font` as the label draws it on one line, "&" prefixes
// included, in device pixels: its advance, or its ink where that reaches
// further.
SIZE DrawnTextSize(HWND label, HFONT font) {
    const std::wstring text = WindowTextW(label);
    const WindowDc dc(label);
    const Selected selected(dc.Get(), font);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc.Get(), text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
    const SIZE extent{r.right - r.left, r.bottom - r.top};
    return SIZE{std::max(extent.cx, InkRight(dc.Get(), font, text, extent)), extent.cy};
}

TEXTMETRICW MetricsOf(HFONT font) {
    TEXTMETRICW metrics{};
    const WindowDc screen(nullptr);
    const Selected selected(screen.Get(), font);
    if (!GetTextMetricsW(screen.Get(), &metrics)) metrics = TEXTMETRICW{};
    return metrics;
}

// A line of `font`, ascent and descent, in device pixels.
LONG LineHeight(HFONT font) {
    const TEXTMETRICW metrics = MetricsOf(font);
    return metrics.tmAscent + metrics.tmDescent;
}

// The character height of `font`: its line less the leading inside it.
LONG CharacterHeight(HFONT font) {
    const TEXTMETRICW metrics = MetricsOf(font);
    return metrics.tmHeight - metrics.tmInternalLeading;
}

// `which`'s weight and slant in `face`, `height` as CreateFontW takes it
// (negative: the character height; positive: the whole line's).
Font FaceFont(FormFont which, const FaceChoice& face, LONG height, BYTE family) {
    const FontSpec& spec = FontOf(which);
    return Font(CreateFontW(height, 0, 0, 0, spec.bold ? FW_BOLD : FW_NORMAL, spec.italic, FALSE, FALSE, face.Charset,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | family,
                            face.Face.c_str()));
}

// A centred label of a panel: each line of its text centred, never broken at
// a word, "&" underlining the next character as in every label.
void DrawCentredLabel(const DRAWITEMSTRUCT& item) {
    const std::wstring text = WindowTextW(item.hwndItem);
    RECT rc = item.rcItem;
    FillRect(item.hDC, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ old = SelectObject(item.hDC, reinterpret_cast<HGDIOBJ>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
    SetTextColor(item.hDC, RGB(0, 0, 0));
    SetBkMode(item.hDC, TRANSPARENT);
    UINT format = DT_CENTER | DT_EXPANDTABS;
    if (SendMessageW(item.hwndItem, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) format |= DT_HIDEPREFIX;
    DrawTextW(item.hDC, text.c_str(), -1, &rc, format);
    SelectObject(item.hDC, old);
}

// The panels: white, with a one-pixel raised bevel when asked; the caption
// is drawn centred (pnlShow's lies hidden behind its memo).
LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            if (GetWindowLongPtrW(hwnd, GWL_STYLE) & kRaisedPanel) DrawEdge(dc, &rc, BDR_RAISEDINNER, BF_RECT);
            const std::wstring caption = WindowTextW(hwnd);
            if (!caption.empty()) {
                HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
                SetBkMode(dc, TRANSPARENT);
                DrawTextW(dc, caption.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
                SelectObject(dc, old);
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETFONT:
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
            return 0;
        case WM_GETFONT:
            return GetWindowLongPtrW(hwnd, GWLP_USERDATA);
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item->CtlType != ODT_STATIC) return FALSE;
            DrawCentredLabel(*item);
            return TRUE;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkColor(dc, RGB(255, 255, 255));
            return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        }
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, AppWindow& app) : app_(app) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_HOTKEY_CLASS | ICC_STANDARD_CLASSES};
    IgnoreResult(InitCommonControlsEx(&icc));

    RegisterWindowClass(instance, WindowClass{kPanelClass}, PanelProc);
    // Owned by the application window: so the form has no taskbar button.
    const auto btnFace = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    if (!CreateOrFail(instance, WindowClass{kFormClass, app.MainIcon(), btnFace}, kFormExStyle,
                      Widen(kDesignCaption).c_str(), kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT, kClientWidth,
                      kClientHeightOpen, app.Hwnd())) {
        return;
    }
    app.SetMainForm(hwnd_);
    dpi_ = DpiOf(hwnd_);
    // Faces the system has and that draw every text the form shows.
    std::wstring texts;
    for (const ControlLayout& l : kFormLayout) texts += Widen(std::string(ControlText(l.control)));
    formFace_ = ChooseFace(Widen(std::string(FontOf(FormFont::Form).face)), GB2312_CHARSET, texts);
    titleFace_ = ChooseFace(Widen(std::string(FontOf(FormFont::Title).face)), ANSI_CHARSET,
                            Widen(std::string(kAppTitle) + " v" + kVersion));
    std::wstring english = Widen(std::string(TextOf(TextId::Intro, Language::English)));
    for (const ControlLayout& l : kFormLayout) english += Widen(std::string(ControlText(l.control, Language::English)));
    latinFace_ = ChooseLatinFace(english);
    CreateFonts();
    CreateControls(instance);
    ApplyLayout();
    ResizeToClient();
    // Labels underline the character after "&" from the start, not only once
    // the keyboard has been used.
    SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
}

MainWindow::~MainWindow() {
    Destroy();
}

int MainWindow::Scale(int value) const {
    return MulDiv(value, static_cast<int>(dpi_), kLayoutDpi);
}

void MainWindow::CreateFonts() {
    // The form's face (SimSun, "宋体") in GB2312 where the system has it, else
    // the face chosen in its place (see ChooseFace), at the character height
    // the layout was drawn for: the labels grow to the line it measures, and
    // a CJK face made smaller than that loses its strokes.
    const FontSpec& spec = FontOf(FormFont::Form);
    formFont_ = FaceFont(FormFont::Form, formFace_, -Scale(spec.pixels), FF_DONTCARE);
    titleFont_ =
        FaceFont(FormFont::Title, titleFace_, titleFace_.Height(Scale(FontOf(FormFont::Title).pixels)), FF_SWISS);
    // Fitted by the line it measures, whatever its name: a face standing in
    // under another's name has its own ascent and descent.
    if (!latinFace_.Face.empty()) {
        const LONG height = FittedHeight(latinFace_, Scale(spec.pixels), spec.bold ? FW_BOLD : FW_NORMAL);
        latinFont_ = FaceFont(FormFont::Form, latinFace_, height, FF_SWISS);
    }
}

bool MainWindow::DrawnInLatinFace(const ControlLayout& control) const {
    if (!latinFont_) return false;
    if (control.kind == ControlKind::HotKeyEdit) {
        // With no key the control says so in the system's words, which may
        // be Chinese ("无"); a key is shown by the system's key names.
        const HotKeyCode code = HotKeyOf(control.control);
        Win32KeyNames names;
        return code != 0 && !NeedsCjkFace(HotKeyCodeToText(code, names));
    }
    return !NeedsCjkFace(Narrow(WindowTextW(ControlHwnd(control.control))));
}

HFONT MainWindow::FontFor(const ControlLayout& control) const {
    if (control.font == FormFont::Title) return titleFont_.get();
    return DrawnInLatinFace(control) ? latinFont_.get() : formFont_.get();
}

void MainWindow::FontFollowsText(FormControl c) {
    if (c == FormControl::memShow) {
        FitMemo();
        return;
    }
    HWND control = ControlHwnd(c);
    HFONT font = FontFor(LayoutOf(c));
    if (reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)) != font) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        Place(LayoutOf(c));  // a label's height follows its font's line
    }
}

bool MainWindow::MemoHoldsItsLines() const {
    HWND memo = ControlHwnd(FormControl::memShow);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(memo, WM_GETFONT, 0, 0));
    RECT client{};
    RECT format{};
    IgnoreResult(GetClientRect(memo, &client));
    SendMessageW(memo, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const auto lines = static_cast<LONG>(SendMessageW(memo, EM_GETLINECOUNT, 0, 0));
    return lines * LineHeight(font) <= client.bottom - format.top;
}

void MainWindow::FitMemo() {
    // The memo wraps its text at its width, and a line that does not fit
    // below the last whole one is not drawn: its face is made smaller, from
    // the size the other texts have, until every line it wraps to fits.
    HWND memo = ControlHwnd(FormControl::memShow);
    const bool latin = DrawnInLatinFace(LayoutOf(FormControl::memShow));
    const FaceChoice& face = latin ? latinFace_ : formFace_;
    HFONT base = latin ? latinFont_.get() : formFont_.get();
    SendMessageW(memo, WM_SETFONT, reinterpret_cast<WPARAM>(base), FALSE);
    Font fitted;
    if (!MemoHoldsItsLines()) {
        const LONG start = CharacterHeight(base);
        for (LONG pixels = start - 1; pixels >= start / 2; --pixels) {
            Font smaller = FaceFont(FormFont::Form, face, -pixels, FF_DONTCARE);
            if (!smaller) break;
            SendMessageW(memo, WM_SETFONT, reinterpret_cast<WPARAM>(smaller.get()), FALSE);
            fitted = std::move(smaller);
            if (MemoHoldsItsLines()) break;
        }
    }
    // The memo holds the new font before the one it had goes.
    const Font old = std::move(memoFont_);
    memoFont_ = std::move(fitted);
    IgnoreResult(InvalidateRect(memo, nullptr, TRUE));
}

void MainWindow::ChangeDpi(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    {
        // Only once every control holds a new font may the old ones go.
        const Font oldFormFont = std::move(formFont_);
        const Font oldTitleFont = std::move(titleFont_);
        const Font oldLatinFont = std::move(latinFont_);
        const Font oldMemoFont = std::move(memoFont_);
        CreateFonts();
        FitLabelsToTexts();
        ApplyLayout();
    }
    const SIZE size = WindowSizeForClient(Scale(fitted_.clientWidth), Scale(clientHeight_), dpi_);
    IgnoreResult(
        SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE));
}

void MainWindow::CreateControls(HINSTANCE instance) {
    // In the table's order: the Tab order, and each label right before the
    // edit it names, where screen readers look for an edit's name.
    for (const ControlLayout& l : kFormLayout) {
        const KindClass k = ClassOfKind(l.kind);
        HWND parent = l.parent == FormControl::Count ? hwnd_ : ControlHwnd(l.parent);
        const DWORD style =
            WS_CHILD | WS_VISIBLE | k.style | (l.tabOrder >= 0 ? WS_TABSTOP : 0) | (l.enabled ? 0 : WS_DISABLED);
        const auto index = static_cast<std::size_t>(l.control);
        controls_[index] = CreateWindowExW(
            k.exStyle, k.windowClass, Widen(std::string(ControlText(l.control))).c_str(), style, 0, 0, 0, 0, parent,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + static_cast<int>(index))), instance,
            nullptr);
    }
    // The control applies the portable typing rule itself; its bits are ours.
    static_assert(CombinationBit(Combination::None) == HKCOMB_NONE && CombinationBit(Combination::Shift) == HKCOMB_S &&
                  CombinationBit(Combination::ShiftCtrlAlt) == HKCOMB_SCA);
    static_assert(kEditShift == HOTKEYF_SHIFT && kEditCtrl == HOTKEYF_CONTROL && kEditAlt == HOTKEYF_ALT &&
                  kEditExt == HOTKEYF_EXT);
    for (FormControl hk : {FormControl::hkShow, FormControl::hkLock, FormControl::hkFree}) {
        SendMessageW(ControlHwnd(hk), HKM_SETRULES, kEditForbidden, MAKELPARAM(kEditAddedModifiers, 0));
        IgnoreResult(SetWindowSubclass(ControlHwnd(hk), HotKeyEditProc, 0, reinterpret_cast<DWORD_PTR>(this)));
    }
    SetHotKeyOf(FormControl::hkShow, kDefaultShowKey);
    SetHotKeyOf(FormControl::hkLock, kDefaultLockKey);
}

void MainWindow::FitLabelsToTexts() {
    const int dpi = static_cast<int>(dpi_);
    fitted_ = FitLabels(language_, [this, dpi](FormControl label) {
        // Measured as the label draws its text, then in the layout's pixels,
        // rounded up so that the place scaled back holds it whole.
        const SIZE size = DrawnTextSize(ControlHwnd(label), FontFor(LayoutOf(label)));
        return (size.cx * kLayoutDpi + dpi - 1) / dpi;
    });
}

void MainWindow::Place(const ControlLayout& control) {
    HWND c = ControlHwnd(control.control);
    const FormRect& r = fitted_.rects[static_cast<std::size_t>(control.control)];
    int height = Scale(r.height);
    // A label is as tall as its face's line, ascent and descent as measured:
    // a face in SimSun's place has a taller line than SimSun's.
    if (control.kind == ControlKind::Label || control.kind == ControlKind::CentredLabel) {
        height = std::max<int>(height, LineHeight(reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0))));
    }
    IgnoreResult(
        SetWindowPos(c, nullptr, Scale(r.left), Scale(r.top), Scale(r.width), height, SWP_NOZORDER | SWP_NOACTIVATE));
}

void MainWindow::ApplyLayout() {
    for (const ControlLayout& l : kFormLayout) {
        // The memo's font is fitted to its place below.
        if (l.control != FormControl::memShow) {
            SendMessageW(ControlHwnd(l.control), WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(l)), FALSE);
        }
        Place(l);
    }
    FitMemo();
    FitLockCaption();
    IgnoreResult(InvalidateRect(hwnd_, nullptr, TRUE));
}

void MainWindow::FitLockCaption() {
    // lblLockCaption grows with its text; measured as the label draws it,
    // "&" prefixes included.
    HWND label = ControlHwnd(FormControl::lblLockCaption);
    const SIZE size = DrawnTextSize(label, FontFor(LayoutOf(FormControl::lblLockCaption)));
    IgnoreResult(SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    IgnoreResult(InvalidateRect(hwnd_, nullptr, TRUE));
}

void MainWindow::ResizeToClient() {
    // Both heights scale with the DPI, so the settings area is never cut off.
    const SIZE size = WindowSizeForClient(Scale(fitted_.clientWidth), Scale(clientHeight_), dpi_);
    IgnoreResult(SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
}

void MainWindow::CenterOnScreen() {
    RECT r;
    IgnoreResult(GetWindowRect(hwnd_, &r));
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    IgnoreResult(SetWindowPos(hwnd_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                              (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
}

void MainWindow::ShowFirst(int showCommand) {
    if (showCommand == SW_SHOWMINNOACTIVE) {
        app_.Minimize();
        return;
    }
    app_.Show();
    IgnoreResult(ShowWindow(hwnd_, SW_SHOWNORMAL));
    IgnoreResult(SetForegroundWindow(hwnd_));
}

std::string MainWindow::Caption() {
    return Narrow(WindowTextW(hwnd_));
}
void MainWindow::SetCaption(const std::string& caption) {
    IgnoreResult(SetWindowTextW(hwnd_, Widen(caption).c_str()));
}

void MainWindow::SetClientHeight(int height) {
    clientHeight_ = height;
    ResizeToClient();
}

void MainWindow::SetLanguage(Language language) {
    language_ = language;
    for (const ControlLayout& l : kFormLayout) {
        if (l.kind == ControlKind::Button || l.kind == ControlKind::Label) {
            SetText(l.control, std::string(ControlText(l.control, language)));
        }
    }
    // Longer texts widen their labels, and the form with them.
    FitLabelsToTexts();
    ApplyLayout();
    ResizeToClient();
}

void MainWindow::SetSettingsAreaOpen(bool open) {
    HWND focus = GetFocus();
    for (const ControlLayout& l : kFormLayout) {
        if (l.area != FormArea::Settings) continue;
        HWND c = ControlHwnd(l.control);
        // The focus leaves first: a hidden control keeps the keys it has.
        if (!open && focus == c) IgnoreResult(SetFocus(ControlHwnd(FormControl::btnSetKey)));
        // Hidden and disabled: the dialog manager's Tab passes it by, and
        // no click or restored focus reaches it.
        IgnoreResult(ShowWindow(c, open ? SW_SHOWNA : SW_HIDE));
        IgnoreResult(EnableWindow(c, open));
    }
}

bool MainWindow::TakesFocus(HWND control) const {
    return control != nullptr && IsWindow(control) && IsWindowVisible(control) && IsWindowEnabled(control);
}

void MainWindow::Close() {
    // Closing hides the form and ends the message loop; the form is
    // destroyed after the loop, with its window still there.
    IgnoreResult(ShowWindow(hwnd_, SW_HIDE));
    Win32Tray::QuitMessageLoop();
}

void MainWindow::SetLockCaption(const std::string& caption) {
    SetText(FormControl::lblLockCaption, caption);
    FitLockCaption();
}

Failure MainWindow::SetEnabled(bool enabled) {
    // The lock keeps whether the timer runs; setting it again only restarts it.
    if (enabled) {
        if (!SetTimer(hwnd_, kLockTick, kLockTickInterval, nullptr)) return Error{"Not enough timers available"};
    } else {
        IgnoreResult(KillTimer(hwnd_, kLockTick));
    }
    lockTickOn_ = enabled;
    PollFreeKey();
    return std::nullopt;
}

std::string MainWindow::Text(FormControl c) const {
    return Narrow(WindowTextW(ControlHwnd(c)));
}

void MainWindow::SetText(FormControl c, const std::string& text) {
    IgnoreResult(SetWindowTextW(ControlHwnd(c), Widen(text).c_str()));
    FontFollowsText(c);
}

HotKeyCode MainWindow::HotKeyOf(FormControl c) const {
    const auto state = static_cast<WORD>(SendMessageW(ControlHwnd(c), HKM_GETHOTKEY, 0, 0));
    return EditStateToCode(LOBYTE(state), HIBYTE(state));
}

void MainWindow::SetHotKeyOf(FormControl c, HotKeyCode code) {
    std::uint8_t key = 0;
    EditModifiers mods = 0;
    CodeToEditState(code, key, mods);
    // A code set by the program is no change of the user's.
    settingHotKey_ = true;
    SendMessageW(ControlHwnd(c), HKM_SETHOTKEY, MAKEWORD(key, mods), 0);
    settingHotKey_ = false;
    FontFollowsText(c);
}

}  // namespace quorvelle::win32
