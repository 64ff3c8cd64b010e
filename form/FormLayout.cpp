/*
 * The form's table of controls stands here with the lookups that read it, by control, by font and
 * by the control a label names, and the pass that refits it for another language. The lookups
 * index straight by enum value, so the rows of a table must stand in the order of its enum.
 * FitLabels works on a copy of the places: it widens each plain label whose text does not fit,
 * shifts its neighbours on the row, then sizes the form and its bevel line to the result. Nothing
 * here changes the table itself.
 */
#include "form/FormLayout.h"

#include <algorithm>

namespace quorvelle {
namespace {

using C = FormControl;
using K = ControlKind;
using A = FormArea;
using T = TextId;
// Two names for one value: Count in the parent column means the form itself, in the labels column
// it means no control. Code that reads a column has to know which meaning applies there.
constexpr auto kForm = C::Count;
constexpr auto kNone = C::Count;

}  // namespace

// clang-format off
const std::array<ControlLayout, kFormControlCount> kFormLayout = {{
    // control            name              parent        kind              rect at 96 dpi         font            text                    tab area       labels      enabled
    {C::btnExit,         "btnExit",        kForm,        K::Button,       {192, 176, 81, 25},  FormFont::Form,  T::ExitButton,        0, A::Always,   kNone,      true},
    {C::pnlClient,       "pnlClient",      kForm,        K::RaisedPanel,  {8, 8, 265, 129},    FormFont::Form,  T::None,             -1, A::Always,   kNone,      true},
    {C::lblTitle,        "lblTitle",       C::pnlClient, K::CentredLabel, {8, 16, 249, 25},    FormFont::Title, T::None,             -1, A::Always,   kNone,      true},
    // Disabled, so the memo inside takes no input.
    {C::pnlShow,         "pnlShow",        C::pnlClient, K::FlatPanel,    {8, 40, 249, 57},    FormFont::Form,  T::None,             -1, A::Always,   kNone,      false},
    {C::memShow,         "memShow",        C::pnlShow,   K::Memo,         {8, 8, 233, 49},     FormFont::Form,  T::None,             -1, A::Always,   kNone,      true},
    {C::lblAuthor,       "lblAuthor",      C::pnlClient, K::CentredLabel, {168, 96, 89, 12},   FormFont::Form,  T::None,             -1, A::Always,   kNone,      true},
    {C::lblEMail,        "lblEMail",       C::pnlClient, K::CentredLabel, {168, 112, 89, 12},  FormFont::Form,  T::None,             -1, A::Always,   kNone,      true},
    {C::btnSetKey,       "btnSetKey",      kForm,        K::Button,       {16, 176, 81, 25},   FormFont::Form,  T::SettingsButton,    1, A::Always,   kNone,      true},
    {C::lblLockedWindow, "Label3",         kForm,        K::Label,        {16, 152, 78, 12},   FormFont::Form,  T::LockedWindowLabel, -1, A::Always,   kNone,      true},
    {C::lblLockCaption,  "lblLockCaption", kForm,        K::LockCaption,  {96, 152, 12, 12},   FormFont::Form,  T::NoLockedWindow,    -1, A::Always,   kNone,      true},
    {C::lblShowKey,      "Label1",         kForm,        K::Label,        {16, 227, 102, 12},  FormFont::Form,  T::ShowKeyLabel,      -1, A::Settings, C::hkShow,  true},
    {C::hkShow,          "hkShow",         kForm,        K::HotKeyEdit,   {128, 224, 145, 19}, FormFont::Form,  T::None,              2, A::Settings, kNone,      true},
    {C::lblLockKey,      "Label2",         kForm,        K::Label,        {16, 251, 96, 12},   FormFont::Form,  T::LockKeyLabel,      -1, A::Settings, C::hkLock,  true},
    {C::hkLock,          "hkLock",         kForm,        K::HotKeyEdit,   {128, 248, 145, 19}, FormFont::Form,  T::None,              3, A::Settings, kNone,      true},
    {C::lblFreeKey,      "lblFreeKey",     kForm,        K::Label,        {16, 275, 78, 12},   FormFont::Form,  T::FreeKeyLabel,      -1, A::Settings, C::hkFree,  true},
    {C::hkFree,          "hkFree",         kForm,        K::HotKeyEdit,   {128, 272, 145, 19}, FormFont::Form,  T::None,              4, A::Settings, kNone,      true},
    {C::lblTitleHeight,  "Label4",         kForm,        K::Label,        {16, 300, 66, 12},   FormFont::Form,  T::TitleHeightLabel,  -1, A::Settings, C::edtTH,   true},
    {C::edtTH,           "edtTH",          kForm,        K::Edit,         {88, 296, 49, 20},   FormFont::Form,  T::DefaultTitleHeight, 5, A::Settings, kNone,      true},
    {C::lblBorderWidth,  "Label5",         kForm,        K::Label,        {160, 300, 54, 12},  FormFont::Form,  T::BorderWidthLabel,  -1, A::Settings, C::edtBW,   true},
    {C::edtBW,           "edtBW",          kForm,        K::Edit,         {224, 296, 49, 20},  FormFont::Form,  T::DefaultBorderWidth, 6, A::Settings, kNone,      true},
}};

// In the order of FormFont, since FontOf indexes by the enum's value.
constexpr FontSpec kFonts[] = {
    /* Form  */ {"SimSun", 12, false, false},
    /* Title */ {"Arial", 16, true, true},
};
// clang-format on

namespace {

// True when the two vertical spans overlap; edges that only touch do not count. Label1 spans 227
// to 239 and hkShow 224 to 243, so they share a row although their tops differ; hkLock starts at
// 248 and is on another. Both rects must be in the same parent for the answer to mean anything.
bool SameRow(const FormRect& a, const FormRect& b) {
    return a.top < b.top + b.height && b.top < a.top + a.height;
}

int Right(const FormRect& r) {
    return r.left + r.width;
}

}  // namespace

// Chinese returns before `textWidth` is called, so the designed rects, client width and bevel come
// back unchanged.
FittedLayout FitLabels(Language language, const std::function<int(FormControl)>& textWidth) {
    FittedLayout fitted;
    for (const ControlLayout& l : kFormLayout) fitted.rects[static_cast<std::size_t>(l.control)] = l.rect;
    if (language == Language::Chinese) return fitted;

    // The designed gap between the form's right edge and its controls.
    const int rightMargin = kClientWidth - Right(LayoutOf(FormControl::btnExit).rect);
    // In the table's order, which is left to right along each row: a label
    // pushed right by the one before it is measured where it stands.
    for (const ControlLayout& label : kFormLayout) {
        // Centred labels and the lock caption are not measured, but the caption still moves when
        // Label3, left of it on its row, grows.
        if (label.kind != ControlKind::Label) continue;
        FormRect& place = fitted.rects[static_cast<std::size_t>(label.control)];
        const int growth = textWidth(label.control) - place.width;
        // A label only ever grows: a shorter text leaves it and its row where they were designed.
        if (growth <= 0) continue;
        // Taken before the label widens, so that what counts as right of it is judged by the old
        // places. With a text 130 wide, Label1 grows from 102 by 28: its old right edge is 118, so
        // hkShow at 128 moves to 156 and the gap of 10 stays. Measured against the new edge of
        // 146, hkShow would be missed and overlapped.
        const int oldRight = Right(place);
        place.width += growth;
        for (const ControlLayout& other : kFormLayout) {
            FormRect& r = fitted.rects[static_cast<std::size_t>(other.control)];
            if (other.control != label.control && other.parent == label.parent && r.left >= oldRight &&
                SameRow(r, place)) {
                r.left += growth;
            }
        }
    }
    // Only the form's own children count, since a rect inside a panel is relative to that panel.
    // The width starts at 289 and never shrinks; in the example above hkShow ends at 301, and the
    // margin of 16 makes the form 317 wide.
    for (const ControlLayout& l : kFormLayout) {
        if (l.parent != FormControl::Count) continue;
        fitted.clientWidth =
            std::max(fitted.clientWidth, Right(fitted.rects[static_cast<std::size_t>(l.control)]) + rightMargin);
    }
    // The bevel keeps its designed overhang past the right edge: it widens by as much as the form
    // does, here from 297 to 325.
    fitted.bevel.width += fitted.clientWidth - kClientWidth;
    return fitted;
}

// `control` must be a real control: Count is one past the last row, and the index is not checked.
const ControlLayout& LayoutOf(FormControl control) {
    return kFormLayout[static_cast<std::size_t>(control)];
}

const FontSpec& FontOf(FormFont font) {
    return kFonts[static_cast<std::size_t>(font)];
}

std::string_view ControlText(FormControl control, Language language) {
    return TextOf(LayoutOf(control).text, language);
}

FormControl LabelOf(FormControl control) {
    // Without this, Count would match the first row that labels nothing, and btnExit would be
    // returned as a label.
    if (control == FormControl::Count) return FormControl::Count;
    for (const ControlLayout& l : kFormLayout) {
        if (l.labels == control) return l.control;
    }
    return FormControl::Count;
}

}  // namespace quorvelle
