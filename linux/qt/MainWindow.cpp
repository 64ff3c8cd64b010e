/*
 * Builds the form's widgets from the layout table and hands what the user does to the attached
 * MainForm through Run. The constructor files each widget under its control, and the other methods
 * find it there or through a typed pointer taken from there. SetLanguage changes the texts first
 * and then has them measured; the outcome stays in fitted_, which the centred lines and
 * SetClientHeight use later. A close request goes to the form's Exit handler, while Close hides
 * the window and ends the event loop.
 */
#include "linux/qt/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <vector>

#include "linux/x11/X11LockTick.h"

namespace quorvelle::qt {

namespace {

QColor ClBtnFace() {
    return QGuiApplication::palette().color(QPalette::Window);
}

// Both roles are set because some widgets paint their background from Window and others from Base.
// A child widget does not fill its background by itself, so the fill is switched on too.
void Fill(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QRect ToQRect(const FormRect& r) {
    return QRect(r.left, r.top, r.width, r.height);
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* MakeLabel(QWidget* parent, const FormRect& r, const QString& text, Qt::Alignment align) {
    auto* l = new QLabel(text, parent);
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // as such.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align | Qt::AlignTop);
    // A stand-in for SimSun may be taller than its 12 pixels: the label keeps
    // its place and width and grows down so no glyph is cut.
    l->setGeometry(r.left, r.top, r.width, std::max(r.height, l->fontMetrics().height()));
    return l;
}

// A centred line grows to its text in the face in use (a wider stand-in for
// SimSun, DejaVu Sans alone, would cut it): around its centre, and leftward
// once it reaches its panel's designed right margin.
void FitCentredLine(QLabel* label, const FormRect& r, const FormRect& panel) {
    const int width = std::max(r.width, label->fontMetrics().horizontalAdvance(label->text()));
    // The right limit keeps the designed margin even if the parent has been widened. For a line at
    // 40, 100 wide, in a panel designed and still 150 wide, it is 150 - 10 = 140. A text of 120
    // would centre at 30, but 140 - 120 = 20 is smaller, so it starts at 20 and ends at 140. A
    // text wider than 140 starts at 0 and runs past the margin.
    const int maxRight = label->parentWidget()->width() - (panel.width - (r.left + r.width));
    const int left = std::max(0, std::min(r.left - (width - r.width) / 2, maxRight - width));
    label->setGeometry(left, r.top, width, label->height());
}

void FitCentredLine(QLabel* label, FormControl control, const FittedLayout& fitted) {
    const FormControl parent = LayoutOf(control).parent;
    // A control directly on the form has no panel, so the form's fitted width stands in for one.
    // Only the width is used, hence the height of 0.
    const FormRect form{0, 0, fitted.clientWidth, 0};
    FitCentredLine(label, fitted.rects[static_cast<std::size_t>(control)],
                   parent == FormControl::Count ? form : LayoutOf(parent).rect);
}

QTextEdit* MakeMemo(QWidget* parent, const FormRect& r) {
    auto* memo = new QTextEdit(parent);
    memo->setGeometry(ToQRect(r));
    memo->setFrameStyle(QFrame::NoFrame);
    memo->setReadOnly(true);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->document()->setDocumentMargin(0);
    QPalette p = memo->palette();
    // The disabled group is set as well: inside a disabled panel the memo is painted from it and
    // would otherwise turn grey.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Text, Qt::black);
        p.setColor(group, QPalette::Base, Qt::white);
    }
    memo->setPalette(p);
    memo->setTextInteractionFlags(Qt::NoTextInteraction);
    return memo;
}

QFont TitleFont() {
    const FontSpec& spec = FontOf(quorvelle::FormFont::Title);
    QFont font(ToQString(spec.face));
    font.setPixelSize(spec.pixels);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    return font;
}

}  // namespace

namespace {

// The face the form is drawn in: the design's, else a Simplified Chinese one.
QString FormFamily() {
    const QStringList families = QFontDatabase::families();
    QString family;
    // Exact family names in order of preference: the first one installed wins, and a partial match
    // does not count.
    const QStringList wanted = {ToQString(FontOf(quorvelle::FormFont::Form).face), QString::fromUtf8("宋体"),
                                QStringLiteral("NSimSun")};
    for (const QString& face : wanted) {
        if (families.contains(face)) {
            family = face;
            break;
        }
    }
    if (family.isEmpty()) {
        // The first Simplified Chinese family, the WenQuanYi ones preferred.
        const QStringList cjk = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        for (const QString& f : cjk) {
            if (f.contains(QLatin1String("WenQuanYi"))) {
                family = f;
                break;
            }
        }
        if (family.isEmpty() && !cjk.isEmpty()) family = cjk.first();
    }
    // With no Simplified Chinese family installed, the application's own family serves, so a
    // family is named in any case.
    return family.isEmpty() ? QGuiApplication::font().family() : family;
}

}  // namespace

// The first call asks the font database, so the application object must exist by then.
QFont FormFont() {
    // Chosen once: the application's font and the window's are the same,
    // and the installed faces do not change while the form is made.
    static const QString family = FormFamily();
    QFont font(family);
    font.setPixelSize(FontOf(quorvelle::FormFont::Form).pixels);
    return font;
}

// The order of the steps matters. Siblings made later lie on top, so the shadow and the bevel come
// before the table's controls. The typed pointers, label buddies, Tab order and connections all
// look widgets up, so they come after the loop that makes them. Each hot-key edit keeps a
// reference to `names`, which must outlive the window.
MainWindow::MainWindow(KeyNameSource& names, const HotKeyEdit::KeycodeToVk& keycodeToVk)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setWindowTitle(QString::fromUtf8(kDesignCaption));
    setFont(FormFont());
    Fill(this, ClBtnFace());
    // A fixed size leaves the user nothing to resize; every later change of size goes through
    // setFixedSize again.
    setFixedSize(kClientWidth, kClientHeightOpen);

    // Below everything else: the grey shadow behind the about panel.
    auto* shadow = new QWidget(this);
    shadow->setGeometry(ToQRect(kShadowRect));
    Fill(shadow, QColor(kShadowColour[0], kShadowColour[1], kShadowColour[2]));
    bevel_ = new QFrame(this);
    bevel_->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel_->setGeometry(ToQRect(kBevelRect));

    for (const ControlLayout& l : kFormLayout) {
        // Count as the parent means the window itself. Any other parent is looked up among the
        // widgets already made, so a panel must stand before its children in the table.
        QWidget* parent = l.parent == FormControl::Count ? this : Widget(l.parent);
        const QString text = ToQString(ControlText(l.control));
        QWidget* w = nullptr;
        switch (l.kind) {
            case ControlKind::Button:
                w = new QPushButton(text, parent);
                w->setGeometry(ToQRect(l.rect));
                break;
            case ControlKind::RaisedPanel: {
                auto* panel = new QFrame(parent);
                panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
                panel->setLineWidth(1);
                w = panel;
                w->setGeometry(ToQRect(l.rect));
                Fill(w, Qt::white);
                break;
            }
            case ControlKind::FlatPanel:
                w = new QFrame(parent);
                w->setGeometry(ToQRect(l.rect));
                Fill(w, Qt::white);
                break;
            case ControlKind::Label:
                w = MakeLabel(parent, l.rect, text, Qt::AlignLeft);
                break;
            case ControlKind::CentredLabel:
                w = MakeLabel(parent, l.rect, text, Qt::AlignHCenter);
                break;
            case ControlKind::LockCaption: {
                auto* caption = new MnemonicLabel(parent);
                caption->setGeometry(l.rect.left, l.rect.top, l.rect.width,
                                     std::max(l.rect.height, caption->fontMetrics().height()));
                caption->SetText(text);
                w = caption;
                break;
            }
            case ControlKind::Memo:
                w = MakeMemo(parent, l.rect);
                break;
            case ControlKind::HotKeyEdit:
                w = new HotKeyEdit(names, keycodeToVk,
                                   l.control == FormControl::hkFree ? EditRule::FreeKey : EditRule::ShowAndLock,
                                   parent);
                w->setGeometry(ToQRect(l.rect));
                break;
            case ControlKind::Edit:
                w = new QLineEdit(text, parent);
                w->setGeometry(ToQRect(l.rect));
                break;
        }
        w->setObjectName(ToQString(l.name));
        if (l.font == quorvelle::FormFont::Title) w->setFont(TitleFont());
        // NoFocus shuts out the mouse as well as Tab: a control without a Tab position does not
        // take the focus by a click either.
        if (l.tabOrder < 0) w->setFocusPolicy(Qt::NoFocus);
        // A disabled panel: the memo inside takes no input.
        if (!l.enabled) w->setEnabled(false);
        widgets_[static_cast<std::size_t>(l.control)] = w;
    }

    // The casts are unchecked and rest on the kind each control has in the table. Changing a
    // control's kind there means changing its pointer type here.
    title_ = static_cast<QLabel*>(Widget(FormControl::lblTitle));
    intro_ = static_cast<QTextEdit*>(Widget(FormControl::memShow));
    author_ = static_cast<QLabel*>(Widget(FormControl::lblAuthor));
    eMail_ = static_cast<QLabel*>(Widget(FormControl::lblEMail));
    lockCaption_ = static_cast<MnemonicLabel*>(Widget(FormControl::lblLockCaption));
    showKeyEdit_ = static_cast<HotKeyEdit*>(Widget(FormControl::hkShow));
    lockKeyEdit_ = static_cast<HotKeyEdit*>(Widget(FormControl::hkLock));
    freeKeyEdit_ = static_cast<HotKeyEdit*>(Widget(FormControl::hkFree));
    titleHeightEdit_ = static_cast<QLineEdit*>(Widget(FormControl::edtTH));
    borderWidthEdit_ = static_cast<QLineEdit*>(Widget(FormControl::edtBW));
    // SetHotKey emits nothing, so the defaults do not count as edits. The free key's edit gets no
    // default here and stays as built.
    showKeyEdit_->SetHotKey(kDefaultShowKey);
    lockKeyEdit_->SetHotKey(kDefaultLockKey);

    // Screen readers name each edit by its label.
    for (const ControlLayout& l : kFormLayout) {
        if (l.labels == FormControl::Count) continue;
        auto* label = static_cast<QLabel*>(Widget(l.control));
        label->setBuddy(Widget(l.labels));
        Widget(l.labels)->setAccessibleName(MnemonicLabel::Displayed(ToQString(ControlText(l.control)), nullptr));
    }

    // The table's Tab order.
    std::vector<const ControlLayout*> focusable;
    for (const ControlLayout& l : kFormLayout) {
        if (l.tabOrder >= 0) focusable.push_back(&l);
    }
    std::sort(focusable.begin(), focusable.end(),
              [](const ControlLayout* a, const ControlLayout* b) { return a->tabOrder < b->tabOrder; });
    // Each call links one pair, so the pairs must be made in rising order: positions 2, 0, 1 are
    // sorted to 0, 1, 2 and linked as 0-1, then 1-2. Starting at 1 makes no link for an empty list
    // or a single control.
    for (std::size_t i = 1; i < focusable.size(); ++i) {
        setTabOrder(Widget(focusable[i - 1]->control), Widget(focusable[i]->control));
    }
    if (!focusable.empty()) Widget(focusable.front()->control)->setFocus();

    // Events heal the lock at once: the tick is only the safety net.
    lockTick_.setInterval(x11::kLockTickPeriod);
    // Qt's default coarse timer may stray from the interval by some five percent.
    lockTick_.setTimerType(Qt::PreciseTimer);

    auto* btnSetKey = static_cast<QPushButton*>(Widget(FormControl::btnSetKey));
    auto* btnExit = static_cast<QPushButton*>(Widget(FormControl::btnExit));
    connect(btnSetKey, &QPushButton::clicked, this, [this] { Run(&MainForm::ToggleSettingsArea); });
    connect(btnExit, &QPushButton::clicked, this, [this] { Run(&MainForm::Exit); });
    const std::pair<HotKeyEdit*, HotKeySlot> edits[] = {
        {showKeyEdit_, HotKeySlot::Show}, {lockKeyEdit_, HotKeySlot::Lock}, {freeKeyEdit_, HotKeySlot::Free}};
    // The slot is copied into each closure, because the loop's binding is gone by the time a
    // signal fires. The edit emits changed before mayHaveChanged, so for one key the form gets
    // KeyEdited first.
    for (const auto& [edit, slot] : edits) {
        connect(edit, &HotKeyEdit::changed, this, [this, slot = slot] { Run(form_event::KeyEdited{slot}); });
        connect(edit, &HotKeyEdit::mayHaveChanged, this,
                [this, slot = slot] { Run(form_event::KeyMayHaveChanged{slot}); });
    }
    connect(&lockTick_, &QTimer::timeout, this, [this] { Run(form_event::LockTick{}); });
}

// A child that leaves the event alone passes it up to its parent, so a right click on a panel can
// end here as one on the form. Accepting it stops it from going further.
void MainWindow::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
    Run(&MainForm::OnContextMenu);
}

// The single way for events to the form. With no form attached they are dropped, not queued.
void MainWindow::Run(const FormEvent& event) {
    if (form_ != nullptr) form_->Dispatch(event);
}

// Wraps a handler in a Control event, so button clicks and the context menu take the same Dispatch
// path as keys and ticks.
void MainWindow::Run(void (MainForm::*handler)()) {
    if (form_ != nullptr) form_->Dispatch(form_event::Control{handler});
}

void MainWindow::CenterOnScreen() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The screen's own origin is added because the primary screen need not start at 0: for one
    // 1920 wide at x = 1280 and a window 400 wide, x is 1280 + 760 = 2040.
    move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2);
}

void MainWindow::ShowFirstTime() {
    // Placed before it is shown, so the window does not appear elsewhere and then jump.
    CenterOnScreen();
    show();
}

std::string MainWindow::Caption() {
    return windowTitle().toStdString();
}

void MainWindow::SetCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void MainWindow::SetClientHeight(int h) {
    // The width comes from the last fit, so a change of height does not undo the widening a longer
    // language needed.
    setFixedSize(fitted_.clientWidth, h);
}

// Call it after the texts are set, since it measures what the labels hold at that moment, each in
// its own font. The result replaces fitted_, which SetAuthorText and SetEMailText use to place
// their lines afterwards.
void MainWindow::FitLabelsToTexts(Language language) {
    fitted_ = FitLabels(language, [this](FormControl label) {
        const auto* l = static_cast<QLabel*>(Widget(label));
        return l->fontMetrics().horizontalAdvance(l->text());
    });
    // Panels come before their children in the table, so a centred line in a panel sees the
    // panel's fitted width, not the old one.
    for (const ControlLayout& l : kFormLayout) {
        QWidget* w = Widget(l.control);
        const FormRect& r = fitted_.rects[static_cast<std::size_t>(l.control)];
        // Heights stay as built (a taller stand-in face), and the caption
        // keeps the width its text gave it.
        const int width = l.kind == ControlKind::LockCaption ? w->width() : r.width;
        w->setGeometry(r.left, r.top, width, w->height());
        if (l.kind == ControlKind::CentredLabel) FitCentredLine(static_cast<QLabel*>(w), l.control, fitted_);
    }
    // The bevel is not in the table, so the loop does not reach it.
    bevel_->setGeometry(ToQRect(fitted_.bevel));
    // The current height is kept, whether or not the settings area is open.
    setFixedSize(fitted_.clientWidth, height());
}

// Only buttons and plain labels get their texts from the table here. Centred lines, the lock
// caption and the memo keep theirs, which come through their own setters. An edit's accessible
// name is renewed with its label's text, so a screen reader speaks the language on screen.
void MainWindow::SetLanguage(Language language) {
    for (const ControlLayout& l : kFormLayout) {
        const QString text = ToQString(ControlText(l.control, language));
        if (l.kind == ControlKind::Button) static_cast<QPushButton*>(Widget(l.control))->setText(text);
        if (l.kind == ControlKind::Label) static_cast<QLabel*>(Widget(l.control))->setText(text);
        if (l.labels != FormControl::Count) {
            Widget(l.labels)->setAccessibleName(MnemonicLabel::Displayed(text, nullptr));
        }
        if (l.kind == ControlKind::HotKeyEdit) {
            static_cast<HotKeyEdit*>(Widget(l.control))
                ->SetNoKeyText(std::string(TextOf(TextId::NoLockedWindow, language)));
        }
    }
    // Longer texts widen their labels, and the form with them.
    FitLabelsToTexts(language);
}

// Changes visibility only; the height of the window is set separately through SetClientHeight.
void MainWindow::SetSettingsAreaOpen(bool open) {
    // Hidden, a widget is out of the Tab chain and takes no focus.
    for (const ControlLayout& l : kFormLayout) {
        if (l.area == FormArea::Settings) Widget(l.control)->setVisible(open);
    }
}

void MainWindow::SetTitleText(const std::string& text) {
    title_->setText(QString::fromStdString(text));
}

// The line height goes in after the text, because setPlainText replaces the paragraphs that carry
// it. The whole document is selected so that every paragraph gets it.
void MainWindow::SetIntroText(const std::string& text) {
    intro_->setPlainText(QString::fromStdString(text));
    // SimSun's 12-pixel lines, whatever font stands in for it, so the four
    // lines fit the memo as they do on Windows.
    QTextCursor cursor(intro_->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(FontOf(quorvelle::FormFont::Form).pixels, QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(format);
}

void MainWindow::SetAuthorText(const std::string& text) {
    author_->setText(QString::fromStdString(text));
    // Fitting measures the label's text, so it has to follow setText. It starts from the fitted
    // rectangle and not from the label's present one, so a short text after a long one shrinks the
    // line back.
    FitCentredLine(author_, FormControl::lblAuthor, fitted_);
}

void MainWindow::SetEMailText(const std::string& text) {
    eMail_->setText(QString::fromStdString(text));
    FitCentredLine(eMail_, FormControl::lblEMail, fitted_);
}

void MainWindow::SetLockCaption(const std::string& caption) {
    lockCaption_->SetText(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

// The callback, if set, hears of the change before the timer is touched, when switching on and
// when switching off. An empty result means success; stopping cannot fail here.
Failure MainWindow::SetEnabled(bool enabled) {
    if (onLockInForce_) onLockInForce_(enabled);
    if (enabled) {
        lockTick_.start();
        // QTimer::start returns nothing, so a timer still inactive right after it is how a failure
        // shows.
        if (!lockTick_.isActive()) return Error{"Not enough timers available"};
    } else {
        lockTick_.stop();
    }
    return std::nullopt;
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // The window manager's close (title bar, Alt+F4) closes the form as the
    // Exit button does.
    e->ignore();
    // A close request that arrives once Close has begun is dropped, so Exit is not run again.
    if (closing_) return;
    if (form_ != nullptr) {
        Run(&MainForm::Exit);
    } else {
        // With no form attached Run would drop the request and the window could not be closed, so
        // it closes itself.
        Close();
    }
}

void MainWindow::Close() {
    // Hides the form and ends the message loop; Destroy runs after it.
    closing_ = true;
    // closing_ is already set by now, so a close event brought on by hiding or quitting is turned
    // away in closeEvent.
    hide();
    QApplication::quit();
}

void MainWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Restoring sends the same event with the minimized flag clear, and a hidden window can change
    // state too; both are left out. The callback is optional.
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && isVisible() &&
        onMinimized_) {
        onMinimized_();
    }
}

}  // namespace quorvelle::qt
