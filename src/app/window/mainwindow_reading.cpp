// The window's reading aids: the go-to field, back and forward, zoom, and the words on the
// glyph buttons.
#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QToolButton>
#include <algorithm>

#include "look/uiutil.h"
#include "window/gotobox.h"
#include "window/mainwindow.h"
#include "window/readerpane.h"

void MainWindow::_build_reading_tools(QHBoxLayout* bar) {
    // One nested row, so that the bar's own widgets keep their order.
    auto* tools = new QHBoxLayout;
    tools->setSpacing(4);
    _back_button = glyph_button(QStringLiteral("\u2190"), tr("Back"), tr("Back (Alt+Left)"));
    _back_button->setObjectName(QStringLiteral("backButton"));
    _forward_button =
        glyph_button(QStringLiteral("\u2192"), tr("Forward"), tr("Forward (Alt+Right)"));
    _forward_button->setObjectName(QStringLiteral("forwardButton"));
    _goto = new GotoBox;
    tools->addWidget(_back_button);
    tools->addWidget(_forward_button);
    tools->addWidget(_goto);
    bar->addLayout(tools);
    _update_history_buttons();

    connect(_back_button, &QToolButton::clicked, this, [this] { step_history(-1); });
    connect(_forward_button, &QToolButton::clicked, this, [this] { step_history(1); });
    connect(_goto, &GotoBox::submitted, this, &MainWindow::go_to_reference);
    connect(_goto, &GotoBox::dismissed, this,
            [this] { _panes[_state.active_pane() < 1 ? 0 : 1]->focus_text(); });
}

void MainWindow::_add_reading_shortcuts() {
    // What a screen reader says of the bar's other parts: the numbers alone tell nothing.
    _chapter_slider->setAccessibleName(tr("Chapter"));
    _chapter_slider->setAccessibleDescription(tr("Moves to another chapter of the book"));
    _chapter_label->setAccessibleDescription(tr("Current chapter"));
    _chapter_count_label->setAccessibleDescription(tr("Chapters in the book"));

    auto add = [this](const QList<QKeySequence>& keys, auto&& slot) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    add({QKeySequence(Qt::CTRL | Qt::Key_L)}, [this] { _goto->start(); });
    add({QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)},
        [this] { step_history(-1); });
    add({QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::Key_Forward)},
        [this] { step_history(1); });
    add({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)},
        [this] { zoom(1); });
    add({QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { zoom(-1); });
    add({QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { zoom(0); });
}

void MainWindow::go_to_reference(const QString& text) {
    ui::guarded(this, [&] {
        QString message;
        // "John 3:16 *": the passage in every edition instead of a move.
        bool every_edition = false;
        const QString typed = without_every_edition_mark(text, &every_edition);
        // The passage in every edition opens wherever an edition has it.
        const std::optional<Reference> reference =
            every_edition ? _state.resolve_reference_anywhere(typed, &message)
                          : _state.resolve_reference(typed, &message);
        _goto->show_message(message);
        if (!reference) {
            // Ready to be mended or typed over.
            _goto->start();
            return;
        }
        if (every_edition) {
            open_compare(*reference);
            return;
        }
        navigate([target = *reference](AppState& s) { s.go_to_reference(target); });
        // The reading keys (PageDown, Home, Ctrl+C) act on the text gone to.
        _panes[_state.active_pane() < 1 ? 0 : 1]->focus_text();
    });
}

void MainWindow::step_history(int step) {
    const int active = _state.active_pane() < 1 ? 0 : 1;
    _update_history_buttons();
    PlaceHistory& history = _history[active];
    const Place current = _places()[active];
    const std::optional<Place> target = step < 0 ? history.back(current) : history.forward(current);
    if (!target) {
        return;
    }
    _replaying = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{_replaying};
    navigate([active, place = *target](AppState& s) { s.go_to_place(active, place); });
}

void MainWindow::zoom(int step) {
    const int now = _state.font_size();
    const int size = step == 0
                         ? AppState::DEFAULT_FONT_SIZE
                         : std::clamp(now + step, AppState::MIN_FONT_SIZE, AppState::MAX_FONT_SIZE);
    // A hand-edited size beyond the zoom range is left by a step towards the range only:
    // a step larger must not bring a size of 99 down to 28.
    if (size == now || (step > 0 && size < now) || (step < 0 && size > now)) {
        return;
    }
    navigate([size](AppState& s) { s.set_font_size(size); });
}

void MainWindow::_after_move(const std::array<Place, 2>& before) {
    // A drag of the slider is remembered once, when it ends.
    if (!_replaying && !_chapter_slider->isSliderDown()) {
        _remember(before);
    }
    _state.mark_verses(before);
    _update_history_buttons();
}

void MainWindow::_update_history_buttons() {
    // Places in an edition removed since lead nowhere; they go before anyone steps to them.
    for (PlaceHistory& history : _history) {
        history.forget(
            [this](const Place& place) { return !_state.has_edition(place.edition_id); });
    }
    const PlaceHistory& active = _history[_state.active_pane() < 1 ? 0 : 1];
    _back_button->setEnabled(active.can_go_back());
    _forward_button->setEnabled(active.can_go_forward());
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
        step_history(event->button() == Qt::BackButton ? -1 : 1);
        event->accept();
        return;
    }
    QMainWindow::mousePressEvent(event);
}
