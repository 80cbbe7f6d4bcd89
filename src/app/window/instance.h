#pragma once
// One running reader per data folder: a second start hands over to the first and ends.

#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

// Held by the running reader for its whole run. The first start on a data folder takes a
// lock that the system releases when the process ends (however it ends), then listens for
// later starts; a later start finds the lock taken, asks the running reader to bring its
// window to the front, and ends.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString& data_folder, QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Whether this process holds the folder. False: another reader does, and has been
    // asked to show its window when handed_over() is true.
    bool acquired() const { return _lock_fd >= 0; }
    bool handed_over() const { return _handed_over; }
    // The window brought to the front when a later start asks.
    void set_window(QWidget* window) { _window = window; }

private:
    void _listen();
    void _hand_over();
    void _show_window();

    QString _name;
    int _lock_fd = -1;
    bool _handed_over = false;
    QLocalServer* _server = nullptr;
    QWidget* _window = nullptr;
};
