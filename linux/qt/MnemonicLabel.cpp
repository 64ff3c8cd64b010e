/*
 * Shows a single line of text in which "&" marks the next character for underlining. SetText
 * stores the raw text and sizes the widget from the stripped form; paintEvent strips it again,
 * this time collecting the positions to underline. Both go through Displayed, so the measured and
 * the drawn text follow the same "&" rules.
 */
#include "linux/qt/MnemonicLabel.h"

#include <QPainter>
#include <QTextLayout>

namespace quorvelle::qt {

MnemonicLabel::MnemonicLabel(QWidget* parent) : QWidget(parent) {}

QString MnemonicLabel::Displayed(const QString& text, QList<int>* underlined) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone "&" at the very end has nothing to mark and is shown as it is. "&Save && E&xit"
        // gives "Save & Exit" with positions 0 and 8, counted in the shown text.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            if (text[i] != QLatin1Char('&') && underlined) underlined->append(static_cast<int>(shown.size()));
        }
        shown += text[i];
    }
    return shown;
}

void MnemonicLabel::SetText(const QString& text) {
    text_ = text;
    const QString shown = Displayed(text, nullptr);
    // Screen readers say what is shown, without the "&" marks.
    setAccessibleName(shown);
    // Empty text still gets a width of 1.
    resize(std::max(1, fontMetrics().horizontalAdvance(shown)), height());
    update();
}

void MnemonicLabel::paintEvent(QPaintEvent*) {
    QList<int> underlined;
    QString shown = Displayed(text_, &underlined);
    // Line breaks in a title stay on the one line, as a single-line label shows them.
    shown.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    QTextLayout layout(shown, font());
    QList<QTextLayout::FormatRange> formats;
    // These positions still fit, as each line break was replaced by exactly one space.
    for (int pos : underlined) {
        QTextLayout::FormatRange range;
        range.start = pos;
        range.length = 1;
        range.format.setFontUnderline(true);
        formats.append(range);
    }
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setLineWidth(1e6);
    layout.endLayout();
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    layout.draw(&painter, QPointF(0, 0));
}

}  // namespace quorvelle::qt
