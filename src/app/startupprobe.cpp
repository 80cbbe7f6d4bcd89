// Start-up probe for the start-up benchmark (bench/run), linked into the program and into
// the benchmark's bare floor program alike. It does nothing unless VIRAVEDAD_STARTUP_PROBE
// is set: then the first paint of a rich-text browser (the chapter) prints
// "first-paint-ns <CLOCK_MONOTONIC in ns>" on standard output and ends the event loop.

#include <QCoreApplication>
#include <QEvent>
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

void install_startup_probe() {
    if (qEnvironmentVariableIsEmpty("VIRAVEDAD_STARTUP_PROBE")) {
        return;
    }
    QCoreApplication::instance()->installEventFilter(
        new FirstPaintProbe(QCoreApplication::instance()));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_startup_probe)
