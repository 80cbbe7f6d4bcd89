// The go-to field: Enter sends the reference, Escape gives up, a note tells what failed.
#include "window/gotobox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>

#include "look/uiutil.h"

namespace {

// The note floats over the foot of the text, just above the field, as wide as the window
// lets it be and wrapped into lines beyond that: it is never part of a layout, so however
// long it is it never asks the window for room (a label in the bar widened the window past
// the screen for a long reference). Its text holds the typed reference and book names, so it
// is always plain.
class NoteLabel : public QLabel {
public:
    explicit NoteLabel(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setContentsMargins(8, 4, 8, 4);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor border = palette().color(QPalette::WindowText);
        border.setAlpha(110);
        painter.setPen(border);
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.end();
        QLabel::paintEvent(event);
    }
};

}  // namespace

GotoBox::GotoBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("gotoBox"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    _field = new QLineEdit;
    _field->setObjectName(QStringLiteral("gotoField"));
    _field->setPlaceholderText(tr("Go to (Ctrl+L)"));
    _field->setToolTip(tr("Go to a reference, such as John 3:16 (Ctrl+L)"));
    _field->setAccessibleName(tr("Go to a reference"));
    _field->setAccessibleDescription(
        tr("Type a reference, such as John 3:16, and press Enter to go there"));
    _field->setClearButtonEnabled(false);
    _field->setMaximumWidth(150);
    _message = new NoteLabel(this);
    _message->setObjectName(QStringLiteral("gotoMessage"));
    _message->setVisible(false);
    layout->addWidget(_field);

    _field->installEventFilter(this);
    connect(_field, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(_field->text()); });
    connect(_field, &QLineEdit::textEdited, this, [this] { show_message(QString()); });
}

void GotoBox::start() {
    _field->setFocus(Qt::ShortcutFocusReason);
    _field->selectAll();
}

void GotoBox::show_message(const QString& text) {
    set_plain_text(_message, text);
    if (text.isEmpty()) {
        _message->hide();
        return;
    }
    // Over the window's other widgets, which the box itself lies among.
    QWidget* top = window();
    if (_message->parentWidget() != top) {
        _message->setParent(top);
        top->installEventFilter(this);
    }
    _place_message();
    _message->show();
    _message->raise();
}

void GotoBox::_place_message() {
    QWidget* top = _message->parentWidget();
    if (top == nullptr) {
        return;
    }
    const int margin = 8;
    const QPoint field_at = _field->mapTo(top, QPoint(0, 0));
    const QMargins padding = _message->contentsMargins();
    const int room = std::max(1, top->width() - field_at.x() - margin);
    const int single_line = _message->fontMetrics().horizontalAdvance(_message->text()) +
                            padding.left() + padding.right() + 2;
    const int width = std::min(room, single_line);
    const int height = _message->heightForWidth(width);
    _message->setGeometry(field_at.x(), std::max(0, field_at.y() - height - 4), width, height);
}

bool GotoBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _message->parentWidget() && event->type() == QEvent::Resize &&
        _message->isVisible()) {
        _place_message();
    }
    if (watched == _field && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        show_message(QString());
        Q_EMIT dismissed();
        return true;
    }
    if (watched == _field && event->type() == QEvent::ShortcutOverride) {
        // The window's Left and Right keys step chapters; inside the field they move the
        // cursor.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Left || key == Qt::Key_Right) &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GotoBox::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (_message->isVisible()) {
        _place_message();
    }
}
