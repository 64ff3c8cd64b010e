// A label that shows "&" as Windows labels do: the next character underlined,
// "&&" as one "&". The text is drawn as text, never read as markup.
#pragma once

#include <QWidget>

namespace quorvelle::qt {

class MnemonicLabel : public QWidget {
public:
    explicit MnemonicLabel(QWidget* parent = nullptr);
    // Grows to the text's width, as an auto-sized label does.
    void SetText(const QString& text);
    QString Text() const { return text_; }

    // The text as shown and the positions of its underlined characters.
    static QString Displayed(const QString& text, QList<int>* underlined);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
};

}  // namespace quorvelle::qt
