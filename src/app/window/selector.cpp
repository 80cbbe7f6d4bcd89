// The pane selector's drawing with a shortened current item, and its naming label.
#include "window/selector.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <algorithm>
#include <cmath>

namespace {

// The label is drawn a pixel in from each side of the field.
constexpr int LABEL_INSET = 2;

int label_room(const QComboBox& combo, const QStyleOptionComboBox& option) {
    const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, &combo);
    return std::max(0, field.width() - LABEL_INSET);
}

QString elided(const QComboBox& combo, const QStyleOptionComboBox& option) {
    return combo.fontMetrics().elidedText(option.currentText, Qt::ElideRight,
                                          label_room(combo, option));
}

}  // namespace

Selector::Selector(QWidget* parent) : QComboBox(parent) {}

QString Selector::shown_text() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return elided(*this, option);
}

QSize Selector::sizeHint() const {
    QSize hint = QComboBox::sizeHint();
    if (sizeAdjustPolicy() != AdjustToContents) {
        return hint;
    }
    // The text's exact advance, rounded up: the whole pixels of QFontMetrics round it to the
    // nearest, and a label a fraction of a pixel too wide is cut.
    const QFontMetricsF metrics(font());
    int needed = 0;
    for (int i = 0; i < count(); ++i) {
        needed = std::max(needed,
                          static_cast<int>(std::ceil(metrics.horizontalAdvance(itemText(i)))) + 1);
    }
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The field grows with the box; a style may round, so it is measured again.
    for (int tries = 0; tries < 4; ++tries) {
        option.rect = QRect(QPoint(0, 0), hint);
        const int short_by = needed - label_room(*this, option);
        if (short_by <= 0) {
            break;
        }
        hint.rwidth() += short_by;
    }
    return hint;
}

QSize Selector::minimumSizeHint() const {
    return sizeAdjustPolicy() == AdjustToContents ? sizeHint() : QComboBox::minimumSizeHint();
}

void Selector::paintEvent(QPaintEvent* /*event*/) {
    // As the combo box draws itself, with the label cut by a "…" instead of mid-letter.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = elided(*this, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

QLabel* selector_label(const QString& text, QComboBox* selector) {
    // A sibling of the selector, which is where the toolkit looks for its label.
    auto* label = new QLabel(text, selector->parentWidget());
    label->setBuddy(selector);
    label->hide();
    return label;
}
