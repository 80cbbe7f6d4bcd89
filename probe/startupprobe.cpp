// Start-up probe, a Qt generic plugin loaded into an unmodified program (the reader, the
// benchmark's bare floor) with QT_QPA_GENERIC_PLUGINS=viravedadprobe: the first paint of a
// rich-text browser (the chapter) prints "first-paint-ns <CLOCK_MONOTONIC in ns>" on
// standard output and ends the event loop with status 0.

#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QTextBrowser>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

class FirstPaintProbe : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!_seen && event->type() == QEvent::Paint && _is_browser_viewport(watched)) {
            _seen = true;
            // Runs once the paint and the flush of this update are done.
            QTimer::singleShot(0, [] {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("first-paint-ns %lld\n",
                            static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    static bool _is_browser_viewport(QObject* watched) {
        auto* browser = qobject_cast<QTextBrowser*>(watched->parent());
        return browser != nullptr && browser->viewport() == watched;
    }

    bool _seen = false;
};

}  // namespace

class StartupProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "startupprobe.json")

public:
    // Called while the application object is being made; the filter lives as long as it.
    QObject* create(const QString&, const QString&) override {
        auto* probe = new FirstPaintProbe;
        QCoreApplication::instance()->installEventFilter(probe);
        return probe;
    }
};

#include "startupprobe.moc"
