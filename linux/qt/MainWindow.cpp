#include "linux/qt/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "core/Exception.h"

namespace quorvelle::qt {

namespace {

constexpr int kClientWidth = 289;
constexpr int kTimerInterval = 100;
constexpr int kFontPixels = 12;   // SimSun at height -12
constexpr int kTitlePixels = 16;  // Arial at height -16

QColor ClBtnFace() {
    return QGuiApplication::palette().color(QPalette::Window);
}

void Fill(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QLabel* MakeLabel(QWidget* parent, int x, int y, int w, int h, const char* text, Qt::Alignment align = Qt::AlignLeft) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align | Qt::AlignTop);
    // A stand-in for SimSun may be taller than its 12 pixels: the label keeps
    // its place and width and grows down so no glyph is cut.
    l->setGeometry(x, y, w, std::max(h, l->fontMetrics().height()));
    return l;
}

}  // namespace

QFont FormFont() {
    const QStringList families = QFontDatabase::families();
    QString family;
    for (const char* wanted : {"SimSun", "宋体", "NSimSun"}) {
        if (families.contains(QString::fromUtf8(wanted))) {
            family = QString::fromUtf8(wanted);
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
    QFont font(family.isEmpty() ? QGuiApplication::font().family() : family);
    font.setPixelSize(kFontPixels);
    return font;
}

MainWindow::MainWindow(KeyNameSource& names, const HotKeyEdit::KeycodeToVk& keycodeToVk)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setWindowTitle(QStringLiteral("frmMain"));
    setFont(FormFont());
    Fill(this, ClBtnFace());
    setFixedSize(kClientWidth, kClientHeightOpen);

    // Shape1: the grey shadow behind the about panel.
    auto* shape1 = new QWidget(this);
    shape1->setGeometry(16, 16, 265, 129);
    Fill(shape1, QColor(0x80, 0x80, 0x80));

    auto* pnlClient = new QFrame(this);
    pnlClient->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlClient->setLineWidth(1);
    pnlClient->setGeometry(8, 8, 265, 129);
    Fill(pnlClient, Qt::white);

    lblTitle_ = MakeLabel(pnlClient, 8, 16, 249, 25, "lblTitle", Qt::AlignHCenter);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(kTitlePixels);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    lblTitle_->setFont(titleFont);

    // pnlShow: disabled, so the memo inside takes no input; its caption lies
    // hidden behind the memo.
    auto* pnlShow = new QFrame(pnlClient);
    pnlShow->setGeometry(8, 40, 249, 57);
    Fill(pnlShow, Qt::white);
    MakeLabel(pnlShow, 0, 0, 249, 57, "pnlShow", Qt::AlignHCenter | Qt::AlignVCenter);
    pnlShow->setEnabled(false);

    memShow_ = new QTextEdit(pnlShow);
    memShow_->setGeometry(8, 8, 233, 49);
    memShow_->setFrameStyle(QFrame::NoFrame);
    memShow_->setReadOnly(true);
    memShow_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memShow_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memShow_->document()->setDocumentMargin(0);
    {
        QPalette p = memShow_->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(group, QPalette::Text, Qt::black);
            p.setColor(group, QPalette::Base, Qt::white);
        }
        memShow_->setPalette(p);
    }
    memShow_->setPlainText(QStringLiteral("memShow"));
    memShow_->setTextInteractionFlags(Qt::NoTextInteraction);

    lblAuthor_ = MakeLabel(pnlClient, 168, 96, 89, 12, "lblAuthor", Qt::AlignHCenter);
    lblEMail_ = MakeLabel(pnlClient, 168, 112, 89, 12, "lblEMail", Qt::AlignHCenter);

    MakeLabel(this, 16, 152, 78, 12, "当前锁定窗口:");
    lblLockCaption_ = new MnemonicLabel(this);
    lblLockCaption_->setGeometry(96, 152, 12, std::max(12, lblLockCaption_->fontMetrics().height()));
    lblLockCaption_->SetText(QString::fromUtf8(CursorLock::kNoWindowCaption));

    auto* btnSetKey = new QPushButton(QString::fromUtf8("设置"), this);
    btnSetKey->setGeometry(16, 176, 81, 25);
    auto* btnExit = new QPushButton(QString::fromUtf8("退出"), this);
    btnExit->setGeometry(192, 176, 81, 25);

    auto* bevel1 = new QFrame(this);
    bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel1->setGeometry(0, 216, 297, 2);

    MakeLabel(this, 16, 227, 102, 12, "呼出本窗口快捷键:");
    hkShow_ = new HotKeyEdit(names, keycodeToVk, this);
    hkShow_->setGeometry(128, 224, 145, 19);
    hkShow_->SetHotKey(kDefaultShowKey);
    MakeLabel(this, 16, 251, 96, 12, "锁定/解锁快键键:");
    hkLock_ = new HotKeyEdit(names, keycodeToVk, this);
    hkLock_->setGeometry(128, 248, 145, 19);
    hkLock_->SetHotKey(kDefaultLockKey);
    MakeLabel(this, 16, 276, 66, 12, "标题栏高度:");
    edtTH_ = new QLineEdit(QStringLiteral("20"), this);
    edtTH_->setGeometry(88, 272, 49, 20);
    MakeLabel(this, 160, 276, 54, 12, "边框宽度:");
    edtBW_ = new QLineEdit(QStringLiteral("3"), this);
    edtBW_->setGeometry(224, 272, 49, 20);

    // The layout's tab order: btnExit 0, pnlClient 1, btnSetKey 2, then the settings.
    pnlClient->setFocusPolicy(Qt::NoFocus);
    setTabOrder(btnExit, btnSetKey);
    setTabOrder(btnSetKey, hkShow_);
    setTabOrder(hkShow_, hkLock_);
    setTabOrder(hkLock_, edtTH_);
    setTabOrder(edtTH_, edtBW_);
    btnExit->setFocus();

    lockTick_.setInterval(kTimerInterval);
    lockTick_.setTimerType(Qt::PreciseTimer);

    connect(btnSetKey, &QPushButton::clicked, this, [this] { Run(&MainForm::ToggleSettingsArea); });
    connect(btnExit, &QPushButton::clicked, this, [this] { Run(&MainForm::Exit); });
    connect(hkShow_, &HotKeyEdit::changed, this, [this] { Run(&MainForm::OnShowKeyEdited); });
    connect(hkLock_, &HotKeyEdit::changed, this, [this] { Run(&MainForm::OnLockKeyEdited); });
    connect(&lockTick_, &QTimer::timeout, this, [this] { Run(&MainForm::OnLockTick); });
}

void MainWindow::Run(void (MainForm::*handler)()) {
    if (form_ != nullptr) form_->Guarded([this, handler] { (form_->*handler)(); });
}

void MainWindow::CenterOnScreen() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2);
}

void MainWindow::ShowFirstTime() {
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
    setFixedSize(kClientWidth, h);
}

void MainWindow::SetTitleText(const std::string& text) {
    lblTitle_->setText(QString::fromStdString(text));
}

void MainWindow::SetIntroText(const std::string& text) {
    memShow_->setPlainText(QString::fromStdString(text));
    // SimSun's 12-pixel lines, whatever font stands in for it, so the four
    // lines fit the memo as they do on Windows.
    QTextCursor cursor(memShow_->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(kFontPixels, QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(format);
}

void MainWindow::SetAuthorText(const std::string& text) {
    lblAuthor_->setText(QString::fromStdString(text));
}

void MainWindow::SetEMailText(const std::string& text) {
    lblEMail_->setText(QString::fromStdString(text));
}

void MainWindow::SetLockCaption(const std::string& caption) {
    lblLockCaption_->SetText(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

void MainWindow::SetTimerEnabled(bool enabled) {
    if (enabled) {
        lockTick_.start();
        if (!lockTick_.isActive()) throw Exception("Not enough timers available");
    } else {
        lockTick_.stop();
    }
}

void MainWindow::Close() {
    // Hides the form and ends the message loop; Destroy runs after it.
    closing_ = true;
    hide();
    QApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // The window manager's close (title bar, Alt+F4) closes the form as the
    // Exit button does.
    e->ignore();
    if (!closing_) Close();
}

void MainWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && isVisible() &&
        onMinimized_) {
        onMinimized_();
    }
}

}  // namespace quorvelle::qt
