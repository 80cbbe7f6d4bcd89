// The window's way to a passage in every edition: the view, its key and the pane's menu.
#include <QAction>
#include <QKeySequence>

#include "views/compareview.h"
#include "window/mainwindow.h"
#include "window/readerpane.h"

Reference pane_passage(const AppState& state, int pane_index, int first, int last) {
    const PaneState& pane = state.pane(pane_index);
    Reference passage{pane.conical, pane.chapter, first, std::nullopt};
    // Only a last verse past the first makes a range: 3 and 5 keep both ends, while 4 and 4 leave
    // last_verse empty.
    if (last > first) {
        passage.last_verse = last;
    }
    return passage;
}

QKeySequence MainWindow::compare_key() {
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E);
}

void MainWindow::_add_compare_key() {
    auto* action = new QAction(this);
    action->setShortcut(compare_key());
    connect(action, &QAction::triggered, this, [this] {
        // Any value below 1 picks pane 0 and any other pane 1, so the index stays within the two
        // panes.
        const int active = _state.active_pane() < 1 ? 0 : 1;
        const auto [first, last] = _panes[active]->chosen_verses();
        open_compare(pane_passage(_state, active, first, last));
    });
    addAction(action);
}

void MainWindow::open_compare(const Reference& passage) {
    // Made on first use, then used again; connecting in here keeps one request from navigating
    // once per opening.
    if (_compare_view.isNull()) {
        _compare_view = new CompareView(_state, this);
        connect(_compare_view, &CompareView::navigation_requested, this, &MainWindow::navigate);
    }
    _compare_view->show_passage(passage);
    _compare_view->show();
    // A view already open behind another window comes to the front.
    _compare_view->raise();
    _compare_view->activateWindow();
}

// Null until open_compare has made the view.
CompareView* MainWindow::compare_view() const {
    return _compare_view.data();
}
