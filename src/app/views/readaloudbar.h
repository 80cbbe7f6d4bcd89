#pragma once
// The small bar of play controls that shows while a chapter is read aloud.

#include <QFrame>
#include <QString>

class QLabel;
class QToolButton;
class ReadAloud;

// Play or pause, stop, and a line saying what is read or why nothing can be. Shown while
// reading, and when reading was asked for and cannot start: then the play control is
// disabled and says why, and "Close" hides the bar. Its parts are named "readAloudBar",
// "readAloudPlay", "readAloudStop", "readAloudStatus" and "readAloudClose".
class ReadAloudBar : public QFrame {
    Q_OBJECT
public:
    explicit ReadAloudBar(ReadAloud& reader, QWidget* parent = nullptr);

    // Follows the reader's phase; place is the reference read, such as "John 3:16".
    void update_from(const QString& place);

Q_SIGNALS:
    void toggle_requested();
    void stop_requested();

private:
    ReadAloud& _reader;
    QToolButton* _play = nullptr;
    QToolButton* _stop = nullptr;
    QToolButton* _close = nullptr;
    QLabel* _status = nullptr;
};
