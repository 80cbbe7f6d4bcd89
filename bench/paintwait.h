#pragma once

// "Painted", as both bench_ui and floor_render measure it: the event loop has delivered a
// paint event to every watched widget, and the update that carried it (painting and flush)
// is over. Shared so that our code and the floors are measured alike.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace bench {

class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::vector<QWidget*> widgets)
        : _widgets(std::move(widgets)), _painted(_widgets.size(), false) {
        for (QWidget* widget : _widgets) {
            widget->installEventFilter(this);
        }
    }
    ~PaintWatch() override {
        for (QWidget* widget : _widgets) {
            widget->removeEventFilter(this);
        }
    }

    void reset() { std::fill(_painted.begin(), _painted.end(), false); }
    bool all_painted() const {
        return std::all_of(_painted.begin(), _painted.end(), [](bool b) { return b; });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            for (size_t i = 0; i < _widgets.size(); ++i) {
                if (_widgets[i] == watched) {
                    _painted[i] = true;
                }
            }
        }
        return false;
    }

private:
    std::vector<QWidget*> _widgets;
    std::vector<bool> _painted;
};

// Runs the event loop until every watched widget has been painted since the last reset.
inline void wait_painted(PaintWatch& watch, int timeout_ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!watch.all_painted()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (clock.elapsed() > timeout_ms) {
            throw std::runtime_error("nothing was painted");
        }
    }
}

// Lets the work that follows a paint (lazy layout, scroll bar updates) run out before the
// next measurement starts.
inline void settle(int ms = 40) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

}  // namespace bench
