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
    field = new QLineEdit;
    field->setObjectName(QStringLiteral("gotoField"));
    field->setPlaceholderText(tr("Go to (Ctrl+L)"));
    field->setToolTip(tr("Go to a reference, such as John 3:16 (Ctrl+L)"));
    field->setAccessibleName(tr("Go to a reference"));
    field->setClearButtonEnabled(false);
    field->setMaximumWidth(150);
    message = new QLabel;
    message->setObjectName(QStringLiteral("gotoMessage"));
    message->setVisible(false);
    layout->addWidget(field);
    layout->addWidget(message);

    field->installEventFilter(this);
    connect(field, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(field->text()); });
    connect(field, &QLineEdit::textEdited, this, [this] { show_message(QString()); });
}

void GotoBox::start() {
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
}

void GotoBox::show_message(const QString& text) {
    message->setText(text);
    message->setVisible(!text.isEmpty());
}

bool GotoBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        show_message(QString());
        Q_EMIT dismissed();
        return true;
    }
    if (watched == field && event->type() == QEvent::ShortcutOverride) {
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
