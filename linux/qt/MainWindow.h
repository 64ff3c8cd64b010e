// frmMain on Qt: the form's components built from its description, and the
// view of them the portable form reads and writes. Events go to MainForm, through
// its Dispatch, and nowhere else.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

#include "form/MainForm.h"
#include "linux/qt/HotKeyEdit.h"
#include "linux/qt/MnemonicLabel.h"

namespace quorvelle::qt {

class MainWindow final : public QWidget, public MainFormView, public LockTick {
public:
    MainWindow(KeyNameSource& names, const HotKeyEdit::KeycodeToVk& keycodeToVk);

    void SetForm(MainForm* form) { form_ = form; }
    void SetOnMinimized(std::function<void()> handler) { onMinimized_ = std::move(handler); }
    // Centred on the screen, the first time it is shown.
    void ShowFirstTime();
    // Centred for when it is first shown, shown not yet (a tray-only start).
    void CenterOnScreen();

    // MainFormView
    std::string Caption() override;
    void SetCaption(const std::string& caption) override;
    int ClientHeight() override { return height(); }
    void SetClientHeight(int height) override;
    void SetSettingsAreaOpen(bool open) override;
    void SetLanguage(Language language) override;
    void SetTitleText(const std::string& text) override;
    void SetIntroText(const std::string& text) override;
    void SetAuthorText(const std::string& text) override;
    void SetEMailText(const std::string& text) override;
    HotKeyCode FreeKey() override { return freeKeyEdit_->HotKey(); }
    void SetFreeKey(HotKeyCode code) override { freeKeyEdit_->SetHotKey(code); }
    void Close() override;
    // The hot-key and inset edits and the lock's caption
    std::string TitleHeightText() override { return titleHeightEdit_->text().toStdString(); }
    std::string BorderWidthText() override { return borderWidthEdit_->text().toStdString(); }
    void SetLockCaption(const std::string& caption) override;
    HotKeyCode ShowKey() override { return showKeyEdit_->HotKey(); }
    void SetShowKey(HotKeyCode code) override { showKeyEdit_->SetHotKey(code); }
    HotKeyCode LockKey() override { return lockKeyEdit_->HotKey(); }
    void SetLockKey(HotKeyCode code) override { lockKeyEdit_->SetHotKey(code); }
    void SetTitleHeightText(const std::string& text) override {
        titleHeightEdit_->setText(QString::fromStdString(text));
    }
    void SetBorderWidthText(const std::string& text) override {
        borderWidthEdit_->setText(QString::fromStdString(text));
    }
    // LockTick: the lock's timer.
    Failure SetEnabled(bool enabled) override;
    // Told when the tick starts and stops, which is when a lock comes into
    // force and ends.
    void SetOnLockInForce(std::function<void(bool)> handler) { onLockInForce_ = std::move(handler); }

    QWidget* Widget(FormControl control) const { return widgets_[static_cast<std::size_t>(control)]; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void Run(void (MainForm::*handler)());
    void Run(const FormEvent& event);
    // The places for the labels' texts of now in `language`.
    void FitLabelsToTexts(Language language);

    MainForm* form_ = nullptr;
    std::function<void()> onMinimized_;
    bool closing_ = false;
    std::array<QWidget*, kFormControlCount> widgets_{};
    QLabel* title_;
    QTextEdit* intro_;
    QLabel* author_;
    QLabel* eMail_;
    MnemonicLabel* lockCaption_;
    HotKeyEdit* showKeyEdit_;
    HotKeyEdit* lockKeyEdit_;
    HotKeyEdit* freeKeyEdit_;
    QLineEdit* titleHeightEdit_;
    QLineEdit* borderWidthEdit_;
    QTimer lockTick_;
    std::function<void(bool)> onLockInForce_;
    QFrame* bevel_;
    FittedLayout fitted_ = FitLabels(Language::Chinese, [](FormControl) { return 0; });
};

// The form's font: SimSun where installed, else a Simplified Chinese font
// fontconfig offers.
QFont FormFont();

}  // namespace quorvelle::qt
