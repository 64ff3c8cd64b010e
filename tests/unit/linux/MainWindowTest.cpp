// The Qt form built from the form's description, on Qt's offscreen platform:
// places, names for screen readers, and the settings area's reach.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "form/FormLayout.h"
#include "form/MainForm.h"
#include "linux/qt/MainWindow.h"
#include "tests/support/AsciiKeyNames.h"

namespace quorvelle::qt {
namespace {

// Each test gets a new window, while one QApplication serves the whole process.
class QtMainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Must be set before the QApplication is built, which is when Qt picks its platform.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv, so they are static and outlive this
        // function.
        static int argc = 1;
        static char name[] = "quorvelle_linux_widget_tests";
        static char* argv[] = {name, nullptr};
        // Qt allows only one application object at a time, so one that already exists is used as
        // it is.
        if (QApplication::instance() == nullptr) app_ = new QApplication(argc, argv);
    }

    // Declared before the window, which takes it in its constructor, so it is built first and
    // destroyed last.
    test::AsciiKeyNames names;
    MainWindow window{names, nullptr};

    static QString AccessibleName(QWidget* w) {
        // Qt may have no accessible interface for a widget; the empty name then fails the
        // comparison instead of crashing the test.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        return a != nullptr ? a->text(QAccessible::Name) : QString();
    }

private:
    static QApplication* app_;
};

QApplication* QtMainWindowTest::app_ = nullptr;

QString Text(std::string_view text) {
    // A string_view need not end in a zero byte, so the length is passed along.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

TEST_F(QtMainWindowTest, ControlsStandWhereTheDescriptionPutsThem) {
    for (const ControlLayout& l : kFormLayout) {
        const QRect g = window.Widget(l.control)->geometry();
        EXPECT_EQ(g.topLeft(), QPoint(l.rect.left, l.rect.top)) << l.name;
        // Labels may grow down for a taller stand-in face; the caption grows with its text.
        if (l.kind != ControlKind::LockCaption) {
            EXPECT_EQ(g.width(), l.rect.width) << l.name;
        }
        EXPECT_GE(g.height(), l.rect.height) << l.name;
        EXPECT_EQ(window.Widget(l.control)->objectName(), Text(l.name));
    }
}

TEST_F(QtMainWindowTest, EachEditIsNamedByItsLabel) {
    for (FormControl edit :
         {FormControl::hkShow, FormControl::hkLock, FormControl::hkFree, FormControl::edtTH, FormControl::edtBW}) {
        const FormControl label = LabelOf(edit);
        auto* l = qobject_cast<QLabel*>(window.Widget(label));
        // The cast gives null when the widget is no QLabel, and the next line would dereference
        // it.
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->buddy(), window.Widget(edit));
        EXPECT_EQ(AccessibleName(window.Widget(edit)), Text(ControlText(label))) << LayoutOf(edit).name;
    }
}

TEST_F(QtMainWindowTest, TheLockedWindowCaptionIsNamedByWhatItShows) {
    EXPECT_EQ(AccessibleName(window.Widget(FormControl::lblLockCaption)), QString::fromUtf8("无"));
    // In Qt label text a double ampersand stands for one that is shown and a single one marks the
    // shortcut letter, so the name read out must be Save & Quit.
    window.SetLockCaption("Save && &Quit");
    EXPECT_EQ(AccessibleName(window.Widget(FormControl::lblLockCaption)), QStringLiteral("Save & Quit"));
}

TEST_F(QtMainWindowTest, NoHiddenDesignCaptionIsThereToBeRead) {
    for (QLabel* label : window.findChildren<QLabel*>()) {
        EXPECT_NE(label->text(), QStringLiteral("pnlShow"));
    }
}

TEST_F(QtMainWindowTest, AClosedSettingsAreaTakesNoFocus) {
    window.SetSettingsAreaOpen(false);
    window.show();
    for (const ControlLayout& l : kFormLayout) {
        QWidget* w = window.Widget(l.control);
        // Tab reaches a widget only when all three hold. isVisibleTo leaves the window's own state
        // out and looks at the widget and the parents between them, so a hidden panel hides its
        // controls here too.
        const bool reachable = w->isVisibleTo(&window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
        EXPECT_EQ(reachable, l.tabOrder >= 0 && l.area == FormArea::Always) << l.name;
    }
    window.SetSettingsAreaOpen(true);
    for (const ControlLayout& l : kFormLayout) {
        QWidget* w = window.Widget(l.control);
        const bool reachable = w->isVisibleTo(&window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
        // With the area open its condition falls away: every control with a place in the tab order
        // must be reachable, and no other.
        EXPECT_EQ(reachable, l.tabOrder >= 0) << l.name;
    }
    window.hide();
}

// Every label's and button's text whole in its widget, each label clear of
// what follows it on its row, and every control inside the form.
void ExpectEveryTextWhole(MainWindow& window) {
    for (const ControlLayout& l : kFormLayout) {
        QWidget* w = window.Widget(l.control);
        if (l.kind == ControlKind::Label) {
            auto* label = static_cast<QLabel*>(w);
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << l.name;
            // What follows it: its edit, or the locked window's caption.
            const FormControl next = l.labels != FormControl::Count ? l.labels : FormControl::lblLockCaption;
            // Count stands for no control in these fields. A label that names no edit is checked
            // against the locked window's caption instead.
            EXPECT_LE(label->geometry().right(), window.Widget(next)->geometry().left()) << l.name;
        }
        if (l.kind == ControlKind::Button) {
            auto* button = static_cast<QPushButton*>(w);
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width()) << l.name;
        }
        // A widget's geometry is relative to its parent, so only controls that sit directly on the
        // form can be compared with the window's width.
        if (l.parent == FormControl::Count) {
            EXPECT_LE(w->geometry().right(), window.width()) << l.name;
        }
    }
}

TEST_F(QtMainWindowTest, InEnglishEveryLabelIsWholeAndTheFormWidensToHoldThem) {
    // Run again under QT_SCALE_FACTOR=2: measured at the scale in use.
    const double scale =
        qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
    // Makes sure the scale asked for is really in use, or the measurements below would not be made
    // at it.
    EXPECT_EQ(window.devicePixelRatioF(), scale);
    // Set before the language changes, so that the height check further down shows the change of
    // language widens the form and leaves its height alone.
    window.SetClientHeight(kClientHeightOpen);
    window.SetLanguage(Language::English);
    EXPECT_EQ(static_cast<QLabel*>(window.Widget(FormControl::lblTitleHeight))->text(),
              QStringLiteral("Title bar height:"));
    ExpectEveryTextWhole(window);
    EXPECT_GE(window.width(), kClientWidth);
    EXPECT_EQ(window.height(), kClientHeightOpen);
    // Back in Chinese: the designed places and width again.
    window.SetLanguage(Language::Chinese);
    // Going back must undo the widening completely: places and widths are compared for equality
    // with the design, not merely for being large enough.
    for (const ControlLayout& l : kFormLayout) {
        const QRect g = window.Widget(l.control)->geometry();
        EXPECT_EQ(g.topLeft(), QPoint(l.rect.left, l.rect.top)) << l.name;
        if (l.kind != ControlKind::LockCaption) {
            EXPECT_EQ(g.width(), l.rect.width) << l.name;
        }
    }
    EXPECT_EQ(window.width(), kClientWidth);
}

// In a face wider than the design's (DejaVu Sans, where no stand-in for
// SimSun is installed) the author's and the e-mail lines stay whole, inside
// their panel's designed margin, in either language.
TEST_F(QtMainWindowTest, TheCentredLinesGrowToTheirTextInAWiderFace) {
    QFont wide(QStringLiteral("DejaVu Sans"));
    // A size in pixels does not depend on the screen's resolution, so the text can be compared
    // with widths given in pixels.
    wide.setPixelSize(12);
    window.Widget(FormControl::lblAuthor)->setFont(wide);
    window.Widget(FormControl::lblEMail)->setFont(wide);
    window.SetAuthorText("Author: Ombrelin");
    window.SetEMailText("qv@example.org");
    for (Language language : {Language::English, Language::Chinese}) {
        window.SetLanguage(language);
        for (FormControl control : {FormControl::lblAuthor, FormControl::lblEMail}) {
            const auto* label = static_cast<QLabel*>(window.Widget(control));
            const FormRect& designed = LayoutOf(control).rect;
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->text().toStdString();
            // The designed margin on the right is the panel's width less the label's left and
            // width: a panel of 100 with a label of 89 at 5 would leave 6. It is taken from the
            // panel's present width, which may differ from the designed one.
            const FormRect& panel = LayoutOf(LayoutOf(control).parent).rect;
            EXPECT_GE(label->x(), 0);
            EXPECT_LE(label->x() + label->width(),
                      label->parentWidget()->width() - (panel.width - designed.left - designed.width));
        }
    }
    // Shows that the label really had to grow. Had the text fitted the designed width, the checks
    // above would hold without testing anything.
    EXPECT_GT(window.Widget(FormControl::lblAuthor)->width(), LayoutOf(FormControl::lblAuthor).rect.width)
        << "DejaVu Sans is wider than the design's 89 pixels";
}

}  // namespace
}  // namespace quorvelle::qt
