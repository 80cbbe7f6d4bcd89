#pragma once
// The small "go to a reference" field of the bottom bar, with the note it shows above it.

#include <QWidget>

class QLabel;
class QMoveEvent;
class QLineEdit;

// A field that sends the typed reference on Enter and shows a short note when it led
// nowhere. Its parts are named "gotoField" and "gotoMessage".
class GotoBox : public QWidget {
    Q_OBJECT
public:
    explicit GotoBox(QWidget* parent = nullptr);

    // Focuses the field with its text selected, ready to be typed over.
    void start();
    // Shows why the last reference led nowhere, as plain text over the foot of the text just
    // above the field, never widening the window; an empty text hides the note.
    void show_message(const QString& text);

Q_SIGNALS:
    void submitted(const QString& text);
    // Escape: the reader gives up; the window hands the focus back to the text.
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void _place_message();

    QLineEdit* _field = nullptr;
    QLabel* _message = nullptr;
};
