// The main form described once: its controls (kind, place at 96 dpi, font,
// text id, Tab order, area) and its sizes and shapes. Both programs build
// their window from this table; the texts are text/'s.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

#include "text/Language.h"
#include "text/Texts.h"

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

// The table is constant-initialized where it is defined; clang-tidy cannot
// see that from a declaration.
// The form's controls, indexed by FormControl.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
extern const std::array<ControlLayout, kFormControlCount> kFormLayout;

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
// A control's own text from the table.
std::string_view ControlText(FormControl control, Language language = Language::Chinese);
// The label whose text names `control`; Count when none does.
FormControl LabelOf(FormControl control);

}  // namespace quorvelle
