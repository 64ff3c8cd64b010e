/*
 * Checks the tables that describe the form's controls and texts, then how FitLabels moves those
 * controls when labels need more room. The table tests hold the rules that the rest leans on: a
 * row's position is its id, a parent comes before its children, and an edit directly follows its
 * label. The fitting tests pass in their own measuring function, so they need neither a window nor
 * a font and can state results in exact pixels. FormControl::Count stands for "no control"
 * throughout, as a parent and as a label.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "form/FormLayout.h"
#include "lock/CursorLock.h"

namespace quorvelle {
namespace {

bool IsEdit(ControlKind kind) {
    return kind == ControlKind::Edit || kind == ControlKind::HotKeyEdit;
}

std::size_t Index(FormControl c) {
    return static_cast<std::size_t>(c);
}

// Each rect is relative to the control's parent, so every ancestor adds its own top until Count
// marks the form itself. The walk ends because a parent's id is lower than its child's, which
// ParentsComeBeforeTheirChildren checks.
int Bottom(const ControlLayout& l) {
    // In the form's client area: the parents' places added up.
    int top = l.rect.top + l.rect.height;
    for (FormControl p = l.parent; p != FormControl::Count; p = LayoutOf(p).parent) top += LayoutOf(p).rect.top;
    return top;
}

TEST(FormLayout, EachTableIsIndexedByItsOwnIds) {
    // Index casts an id straight to a position in the fitted rects, so a row placed out of its
    // enum's order would pair one control with another's place.
    for (std::size_t i = 0; i < kFormControlCount; ++i) {
        EXPECT_EQ(static_cast<std::size_t>(kFormLayout[i].control), i) << kFormLayout[i].name;
    }
    for (std::size_t i = 0; i < kTextCount; ++i) EXPECT_EQ(static_cast<std::size_t>(kTexts[i].id), i);
}

TEST(FormLayout, EveryTextHasEveryLanguage) {
    for (const TextRow& row : kTexts) {
        for (std::size_t lang = 0; lang < kLanguageCount; ++lang) {
            // This must stop the test: building a std::string from a null pointer below is
            // undefined behaviour.
            ASSERT_NE(row.text[lang], nullptr) << static_cast<int>(row.id);
            // Holds both ways: a blank text under any other id fails, and so does a None that has
            // words.
            EXPECT_EQ(std::string(row.text[lang]).empty(), row.id == TextId::None) << static_cast<int>(row.id);
        }
    }
}

TEST(FormLayout, ControlsCarryTheFormsTexts) {
    const std::pair<FormControl, std::string> cases[] = {
        {FormControl::btnExit, "退出"},
        {FormControl::btnSetKey, "设置"},
        {FormControl::lblLockedWindow, "当前锁定窗口:"},
        {FormControl::lblLockCaption, "无"},
        {FormControl::lblShowKey, "呼出本窗口快捷键:"},
        {FormControl::lblLockKey, "锁定/解锁快键键:"},
        {FormControl::lblTitleHeight, "标题栏高度:"},
        {FormControl::lblBorderWidth, "边框宽度:"},
        {FormControl::edtTH, "20"},
        {FormControl::edtBW, "3"},
        // Their texts come at creation; pnlShow's design-time caption, which
        // the memo covers, is not there to be read out.
        {FormControl::pnlShow, ""},
        {FormControl::lblTitle, ""},
        {FormControl::memShow, ""},
    };
    // No language is passed, so the Chinese expected here is what ControlText gives by default.
    for (const auto& [control, text] : cases) EXPECT_EQ(ControlText(control), text) << LayoutOf(control).name;
    // substr counts bytes: one ideographic space is three bytes in UTF-8, so two of them take six.
    EXPECT_EQ(TextOf(TextId::Intro).substr(0, 6), "\xE3\x80\x80\xE3\x80\x80");  // two ideographic spaces
    EXPECT_EQ(TextOf(TextId::AlreadyRunningSuffix), "已经在运行！");
}

TEST(FormLayout, ComponentNamesStayInTheTable) {
    const std::pair<FormControl, std::string_view> cases[] = {
        {FormControl::lblShowKey, "Label1"},      {FormControl::lblLockKey, "Label2"},
        {FormControl::lblLockedWindow, "Label3"}, {FormControl::lblTitleHeight, "Label4"},
        {FormControl::lblBorderWidth, "Label5"},  {FormControl::edtTH, "edtTH"},
        {FormControl::hkShow, "hkShow"},          {FormControl::lblLockCaption, "lblLockCaption"},
    };
    for (const auto& [control, name] : cases) EXPECT_EQ(LayoutOf(control).name, name);
}

TEST(FormLayout, TabOrderFollowsTheTableAndSkipsWhatTakesNoFocus) {
    // On Windows the creation order is the Tab order: it must agree.
    std::vector<FormControl> order;
    // Starting at -1 lets a first tabOrder of 0 pass, and the strict comparison below also rejects
    // two controls with the same number.
    int last = -1;
    for (const ControlLayout& l : kFormLayout) {
        if (l.tabOrder < 0) continue;
        EXPECT_GT(l.tabOrder, last) << l.name;
        last = l.tabOrder;
        order.push_back(l.control);
    }
    // Rising numbers alone would not notice a control that lost its place in the order, so the
    // whole list is compared too.
    EXPECT_EQ(order, (std::vector<FormControl>{FormControl::btnExit, FormControl::btnSetKey, FormControl::hkShow,
                                               FormControl::hkLock, FormControl::hkFree, FormControl::edtTH,
                                               FormControl::edtBW}));
}

TEST(FormLayout, EachEditIsNamedByTheLabelRightBeforeIt) {
    for (const ControlLayout& l : kFormLayout) {
        if (!IsEdit(l.kind)) continue;
        const FormControl label = LabelOf(l.control);
        // Count means no label was found, and the lookups below need a real control.
        ASSERT_NE(label, FormControl::Count) << l.name;
        EXPECT_EQ(static_cast<std::size_t>(label) + 1, static_cast<std::size_t>(l.control)) << l.name;
        EXPECT_EQ(LayoutOf(label).kind, ControlKind::Label);
        EXPECT_EQ(LayoutOf(label).area, l.area);
    }
    // A control that is no edit has no label, and asking for Count itself gives Count back.
    EXPECT_EQ(LabelOf(FormControl::btnExit), FormControl::Count);
    EXPECT_EQ(LabelOf(FormControl::Count), FormControl::Count);
}

TEST(FormLayout, TheSettingsAreaIsWhatLiesBelowTheClosedForm) {
    for (const ControlLayout& l : kFormLayout) {
        if (l.area == FormArea::Settings) {
            EXPECT_GE(l.rect.top, kClientHeightClosed) << l.name;
            EXPECT_LE(Bottom(l), kClientHeightOpen) << l.name;
            // Without a parent, the rect's top is already in client coordinates; the comparison
            // with kClientHeightClosed above rests on that.
            EXPECT_EQ(l.parent, FormControl::Count) << l.name;
        } else {
            EXPECT_LE(Bottom(l), kClientHeightClosed) << l.name;
        }
    }
}

TEST(FormLayout, ParentsComeBeforeTheirChildren) {
    for (const ControlLayout& l : kFormLayout) {
        if (l.parent != FormControl::Count) {
            EXPECT_LT(l.parent, l.control) << l.name;
        }
    }
}

// SimSun's widths: 6 pixels a Latin character, 12 a Chinese one.
int SimSunWidth(FormControl label, Language language) {
    int width = 0;
    // The bytes are read as unsigned: a negative char would pass the test for Latin below.
    // Continuation bytes, 0x80 to 0xBF, match neither test, so "无", three bytes long, counts 12
    // once.
    for (unsigned char c : ControlText(label, language)) {
        if (c < 0x80) width += 6;
        if (c >= 0xE0) width += 12;  // the lead byte of a three-byte character
    }
    return width;
}

TEST(FormLayout, ChineseKeepsTheDesignedPlacesWhateverItsTextsMeasure) {
    for (int measured : {0, 78, 500}) {
        // Whatever the callback answers, Chinese must come back with the table's own rects, width
        // and bevel.
        const FittedLayout fitted = FitLabels(Language::Chinese, [measured](FormControl) { return measured; });
        for (const ControlLayout& l : kFormLayout) EXPECT_EQ(fitted.rects[Index(l.control)], l.rect) << l.name;
        EXPECT_EQ(fitted.clientWidth, kClientWidth);
        EXPECT_EQ(fitted.bevel, kBevelRect);
    }
    // Measured in SimSun, every Chinese label fits the place it was drawn for.
    for (const ControlLayout& l : kFormLayout) {
        if (l.kind == ControlKind::Label) {
            EXPECT_LE(SimSunWidth(l.control, Language::Chinese), l.rect.width) << l.name;
        }
    }
}

TEST(FormLayout, WiderLabelsPushWhatStandsRightOfThemOnTheirRowAndWidenTheForm) {
    // English in SimSun: "Title bar height:" 102, "Border width:" 78,
    // "Locked window:" 84; the hot-key labels fit as they are.
    const FittedLayout fitted =
        FitLabels(Language::English, [](FormControl c) { return SimSunWidth(c, Language::English); });
    // The pushes add up along a row. lblTitleHeight ends at 16 + 102 = 118, before edtTH at 124;
    // lblBorderWidth, itself moved to 196, ends at 274, before edtBW at 284.
    const auto at = [&](FormControl c) { return fitted.rects[Index(c)]; };
    const struct {
        FormControl Control;
        FormRect Rect;
    } cases[] = {
        // clang-format off
        {FormControl::lblLockedWindow, {16, 152, 84, 12}},
        {FormControl::lblLockCaption, {102, 152, 12, 12}},
        {FormControl::lblShowKey, {16, 227, 102, 12}},
        {FormControl::hkShow, {128, 224, 145, 19}},
        {FormControl::lblLockKey, {16, 251, 96, 12}},
        {FormControl::lblFreeKey, {16, 275, 78, 12}},
        {FormControl::hkFree, {128, 272, 145, 19}},
        {FormControl::lblTitleHeight, {16, 300, 102, 12}},
        {FormControl::edtTH, {124, 296, 49, 20}},
        {FormControl::lblBorderWidth, {196, 300, 78, 12}},
        {FormControl::edtBW, {284, 296, 49, 20}},
        {FormControl::btnExit, {192, 176, 81, 25}},
        {FormControl::memShow, {8, 8, 233, 49}},
        // clang-format on
    };
    for (const auto& c : cases) EXPECT_EQ(at(c.Control), c.Rect) << LayoutOf(c.Control).name;
    // The right margin kept past edtBW, the line above the settings as wide.
    EXPECT_EQ(fitted.clientWidth, 284 + 49 + 16);
    // By SimSunWidth the two labels of the title and border row measure 66 and 54 in Chinese, 102
    // and 78 in English: 36 + 24 more, the 60 added here.
    EXPECT_EQ(fitted.bevel, (FormRect{0, 216, 297 + 60, 2}));
}

TEST(FormLayout, TextsThatFitChangeNothingAndNothingShrinks) {
    // One pixel is narrower than the labels' places, so a label that needs less room must keep its
    // designed width and leave its neighbours where they are.
    const FittedLayout fitted = FitLabels(Language::English, [](FormControl) { return 1; });
    for (const ControlLayout& l : kFormLayout) EXPECT_EQ(fitted.rects[Index(l.control)], l.rect) << l.name;
    EXPECT_EQ(fitted.clientWidth, kClientWidth);
}

}  // namespace
}  // namespace quorvelle
