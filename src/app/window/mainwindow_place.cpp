// The window's places: its frame on the screen, kept across runs and always within the
// screen, and the reader's places in the history, each with the verse at the top of the view.
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>
#include <algorithm>

#include "window/mainwindow.h"
#include "window/readerpane.h"

namespace {

// The rectangle wanted for the window's inside, shrunk to fit the area with the window
// manager's frame around it, and moved into it.
QRect fitted(QRect wanted, const QRect& area, const QMargins& frame) {
    const QRect room = area.marginsRemoved(frame);
    if (room.width() < 1 || room.height() < 1) {
        return wanted;
    }
    wanted.setWidth(std::min(wanted.width(), room.width()));
    wanted.setHeight(std::min(wanted.height(), room.height()));
    wanted.moveLeft(std::clamp(wanted.left(), room.left(), room.right() - wanted.width() + 1));
    wanted.moveTop(std::clamp(wanted.top(), room.top(), room.bottom() - wanted.height() + 1));
    return wanted;
}

}  // namespace

void MainWindow::_place_on_screen() {
    const std::optional<WindowFrame> saved = _state.saved_view().frame;
    QRect wanted = saved ? QRect(saved->x, saved->y, saved->width, saved->height) : geometry();
    // The screen the window stood on last time; when that screen is gone, the main one.
    QScreen* screen = saved ? QGuiApplication::screenAt(wanted.center()) : nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    if (!saved) {
        // The first start keeps its size and leaves the placing to the window manager
        // wherever the screen has room for it; on a smaller screen it takes the screen.
        if (wanted.width() <= area.width() && wanted.height() <= area.height()) {
            return;
        }
        wanted.moveCenter(area.center());
    }
    setGeometry(fitted(wanted, area, QMargins()));
    if (saved && saved->maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!_shown_once && !event->spontaneous()) {
        _shown_once = true;
        // After the window manager has framed the window.
        QTimer::singleShot(0, this, &MainWindow::_keep_on_screen);
    }
}

void MainWindow::_keep_on_screen() {
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
        return;
    }
    const QScreen* shown_on = screen();
    if (shown_on == nullptr) {
        return;
    }
    const QRect inside = geometry();
    const QRect outside = frameGeometry();
    const QMargins frame(inside.left() - outside.left(), inside.top() - outside.top(),
                         outside.right() - inside.right(), outside.bottom() - inside.bottom());
    const QRect wanted = fitted(inside, shown_on->availableGeometry(), frame);
    if (wanted != inside) {
        setGeometry(wanted);
    }
}

ViewRecord MainWindow::_view_record() const {
    ViewRecord record = _state.saved_view();
    const bool maximized = isMaximized();
    // A maximised window keeps the frame it returns to.
    const QRect normal = maximized || isFullScreen() ? normalGeometry() : geometry();
    if (normal.isValid()) {
        record.frame =
            WindowFrame{normal.x(), normal.y(), normal.width(), normal.height(), maximized};
    } else if (record.frame) {
        record.frame->maximized = maximized;
    }
    for (int index = 0; index < 2; ++index) {
        const PaneState& pane = _state.pane(index);
        std::optional<TopOfView> top = _panes[index]->top_of_view();
        // A pane not shown this run still returns where it was last time.
        if (!top) {
            top = _state.pending_top(index);
        }
        record.tops[index].reset();
        if (top) {
            record.tops[index] = PaneTop{pane.edition_id, pane.conical, pane.chapter, *top};
        }
    }
    return record;
}

std::array<Place, 2> MainWindow::_places() const {
    std::array<Place, 2> places{_state.place(0), _state.place(1)};
    for (int index = 0; index < 2; ++index) {
        places[index].top = _panes[index]->top_of_view();
    }
    return places;
}

void MainWindow::_remember(const std::array<Place, 2>& from) {
    for (int index = 0; index < 2; ++index) {
        if (!from[index].same_chapter(_state.place(index))) {
            _history[index].left(from[index]);
        }
    }
}

void MainWindow::_watch_slider_drags() {
    // The slider moves the chapter at every step of a drag, each step a move of its own.
    connect(_chapter_slider, &QSlider::sliderPressed, this, [this] { _drag_start = _places(); });
    connect(_chapter_slider, &QSlider::sliderReleased, this, [this] {
        if (_drag_start) {
            _remember(*_drag_start);
            _drag_start.reset();
            _update_history_buttons();
        }
    });
}
