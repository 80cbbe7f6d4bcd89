// The window's places: its frame on the screen, kept across runs and always within the
// screen, and the reader's places in the history, each with the verse at the top of the view.
#include <QApplication>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QStyle>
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

// What a window manager's frame usually takes before it is known: a title bar above and
// thin borders.
QMargins likely_frame() {
    const int title = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return {2, std::max(title, 24) + 2, 2, 2};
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
    // The window manager's frame is known only once it has framed the window; until then
    // the first start leaves room for a title bar, so that it does not reach below the
    // screen. A remembered frame comes back as it was, and is fitted again once framed.
    const QMargins frame = saved ? QMargins() : likely_frame();
    if (!saved) {
        // The first start keeps its size and leaves the placing to the window manager
        // wherever the screen has room for it; on a smaller screen it takes the screen.
        const QRect room = area.marginsRemoved(frame);
        if (wanted.width() <= room.width() && wanted.height() <= room.height()) {
            return;
        }
        wanted.moveCenter(room.center());
    }
    setGeometry(fitted(wanted, area, frame));
    if (saved && saved->maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!_shown_once && !event->spontaneous()) {
        _shown_once = true;
        _frame_unseen = true;
        // After the window manager has framed the window, when it is quick.
        QTimer::singleShot(0, this, &MainWindow::_keep_on_screen);
    }
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Framing moves the window's inside below the title bar. Only that first time: the
    // reader may later place the window partly off the screen.
    if (_frame_unseen && !_frame_margins().isNull()) {
        _keep_on_screen();
    }
}

QMargins MainWindow::_frame_margins() const {
    const QRect inside = geometry();
    const QRect outside = frameGeometry();
    return {inside.left() - outside.left(), inside.top() - outside.top(),
            outside.right() - inside.right(), outside.bottom() - inside.bottom()};
}

void MainWindow::_keep_on_screen() {
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
        return;
    }
    const QScreen* shown_on = screen();
    if (shown_on == nullptr) {
        return;
    }
    const QMargins frame = _frame_margins();
    if (!frame.isNull()) {
        _frame_unseen = false;
    }
    const QRect inside = geometry();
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
