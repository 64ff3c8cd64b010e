// The main form described once: its controls (kind, place at 96 dpi, font,
// text, Tab order, area), its sizes and shapes, and its texts in every
// language. Both programs build their window from these tables.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

#include "form/Language.h"

namespace quorvelle {

// The form's components that are controls, in creation order: on Windows
// that order is the Tab order and puts each label right before its edit.
enum class FormControl {
    btnExit,
    pnlClient,
    lblTitle,
    pnlShow,
    memShow,
    lblAuthor,
    lblEMail,
    btnSetKey,
    lblLockedWindow,
    lblLockCaption,
    lblShowKey,
    hkShow,
    lblLockKey,
    hkLock,
    lblFreeKey,
    hkFree,
    lblTitleHeight,
    edtTH,
    lblBorderWidth,
    edtBW,
    Count
};
constexpr std::size_t kFormControlCount = static_cast<std::size_t>(FormControl::Count);

enum class ControlKind {
    Button,
    RaisedPanel,   // white, a one-pixel raised bevel
    FlatPanel,     // white, no bevel
    Label,         // one line, left, cut at its edge
    CentredLabel,  // each line centred, never broken at a word
    LockCaption,   // one line that grows with its text, "&" underlining
    Memo,          // read-only, several lines
    HotKeyEdit,
    Edit,
};

enum class FormFont { Form, Title };

// The always-shown part, or the settings area below the fold, which the
// settings button opens and closes.
enum class FormArea { Always, Settings };

// Every text the user sees, by what it says: the form's, the tray menu's
// and tip's, the balloons'.
enum class TextId {
    None,  // a control without a text of its own
    ExitButton,
    SettingsButton,
    LockedWindowLabel,
    NoLockedWindow,
    ShowKeyLabel,
    LockKeyLabel,
    TitleHeightLabel,
    BorderWidthLabel,
    DefaultTitleHeight,
    DefaultBorderWidth,
    Intro,
    Author,
    EMail,
    AlreadyRunningSuffix,
    FreeKeyLabel,
    MenuShowForm,
    MenuClipTo,
    MenuClipWindow,
    MenuClipClient,
    MenuClipMonitor,
    MenuAutoLockProgram,
    MenuAutostart,
    MenuLanguage,
    MenuChinese,
    MenuEnglish,
    MenuExit,
    LockedTip,                 // between the program's name and the window's title
    RefusedKeyPrefix,          // one key refused: prefix, key, suffix
    RefusedKeysPrefix,         // more than one
    RefusedKeysSeparator,      // between two keys but the last two
    RefusedKeysLastSeparator,  // between the last two
    RefusedKeySuffix,
    RefusedKeysSuffix,
    InsetsTooLarge,  // a lock not taken: the insets leave nothing of the window
    Count
};
constexpr std::size_t kTextCount = static_cast<std::size_t>(TextId::Count);

struct FormRect {
    int left, top, width, height;
    friend bool operator==(const FormRect&, const FormRect&) = default;
};

struct ControlLayout {
    FormControl control;
    std::string_view name;  // the component's name, for tools that find it
    FormControl parent;     // Count: the form itself
    ControlKind kind;
    FormRect rect;  // in the parent, at 96 dpi
    FormFont font;
    TextId text;
    int tabOrder;  // -1: takes no focus from Tab
    FormArea area;
    FormControl labels;  // a label's edit, which takes its text as its name; Count: none
    bool enabled;
};

struct FontSpec {
    std::string_view face;
    int pixels;  // the character height
    bool bold;
    bool italic;
};

struct FormTextRow {
    TextId id;
    std::array<const char*, kLanguageCount> text;
};

// The two tables are constant-initialized where they are defined; clang-tidy
// cannot see that from a declaration.
// The form's controls, indexed by FormControl.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
extern const std::array<ControlLayout, kFormControlCount> kFormLayout;
// The form's texts, indexed by TextId; None's row is empty.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
extern const std::array<FormTextRow, kTextCount> kFormTexts;

constexpr const char* kDesignCaption = "frmMain";
constexpr int kClientWidth = 289;
constexpr int kClientHeightClosed = 215;
// One hot-key row's pitch in the settings area.
constexpr int kSettingsRowPitch = 24;
constexpr int kClientHeightOpen = 305 + kSettingsRowPitch;
// Shape1, the grey shadow behind the about panel, and Bevel1, the lowered
// line above the settings area; the form paints them.
constexpr FormRect kShadowRect{16, 16, 265, 129};
constexpr FormRect kBevelRect{0, 216, 297, 2};
constexpr std::array<unsigned char, 3> kShadowColour{0x80, 0x80, 0x80};

// The form laid out for the texts of one language, at 96 dpi: a label whose
// text is wider than its place grows to fit it and pushes what stands right
// of it on its row as far, and the form widens to keep its right margin.
struct FittedLayout {
    std::array<FormRect, kFormControlCount> rects;  // in each control's parent
    int clientWidth = kClientWidth;
    FormRect bevel = kBevelRect;
};
// `textWidth` measures a label's text in the face in use, in the layout's
// 96-dpi pixels. Chinese keeps the designed places: the form was drawn for
// its texts in SimSun.
FittedLayout FitLabels(Language language, const std::function<int(FormControl)>& textWidth);

const ControlLayout& LayoutOf(FormControl control);
const FontSpec& FontOf(FormFont font);
// The text in `language`; "" for TextId::None.
std::string_view FormText(TextId id, Language language = Language::Chinese);
// A control's own text from the table.
std::string_view ControlText(FormControl control, Language language = Language::Chinese);
// The label whose text names `control`; Count when none does.
FormControl LabelOf(FormControl control);

}  // namespace quorvelle
