// The pane selector's drawing with a shortened current item, and its naming label.
#include "window/selector.h"

#include <QLabel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

QString elided(const QComboBox& combo, const QStyleOptionComboBox& option) {
    const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, &combo);
    // The label is drawn a pixel in from each side of the field.
    return combo.fontMetrics().elidedText(option.currentText, Qt::ElideRight,
                                          std::max(0, field.width() - 2));
}

}  // namespace

Selector::Selector(QWidget* parent) : QComboBox(parent) {}

QString Selector::shown_text() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return elided(*this, option);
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
