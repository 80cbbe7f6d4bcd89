// The go-to field: Enter sends the reference, Escape gives up, a note tells what failed.
#include "window/gotobox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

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
    _message = new QLabel;
    _message->setObjectName(QStringLiteral("gotoMessage"));
    _message->setVisible(false);
    layout->addWidget(_field);
    layout->addWidget(_message);

    _field->installEventFilter(this);
    connect(_field, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(_field->text()); });
    connect(_field, &QLineEdit::textEdited, this, [this] { show_message(QString()); });
}

void GotoBox::start() {
    _field->setFocus(Qt::ShortcutFocusReason);
    _field->selectAll();
}

void GotoBox::show_message(const QString& text) {
    _message->setText(text);
    _message->setVisible(!text.isEmpty());
}

bool GotoBox::eventFilter(QObject* watched, QEvent* event) {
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
