// The window's side of reading aloud: the keys, the play controls, and the verse being read
// marked in its pane.
#include <QAction>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "dialogs/speechsettings.h"
#include "look/uiutil.h"
#include "reading/speechrecord.h"
#include "reading/state.h"
#include "views/readaloud.h"
#include "views/readaloudbar.h"
#include "window/mainwindow.h"
#include "window/readerpane.h"

namespace {

// After the first paint and the first look at the text.
constexpr int SPEECH_WARM_UP_MS = 1000;

}  // namespace

QKeySequence MainWindow::read_key() {
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A);
}

QKeySequence MainWindow::stop_reading_key() {
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X);
}

void MainWindow::_add_speech_shortcuts() {
    // Actions only: nothing of the speech engine is made before the reader asks for it.
    auto* read_action = new QAction(this);
    read_action->setShortcut(read_key());
    connect(read_action, &QAction::triggered, this, &MainWindow::toggle_reading);
    addAction(read_action);
    auto* stop_action = new QAction(this);
    stop_action->setShortcut(stop_reading_key());
    connect(stop_action, &QAction::triggered, this, &MainWindow::stop_reading);
    addAction(stop_action);
    // Escape in the text stops too, while reading only: elsewhere it keeps its own uses.
    _escape_stop = new QAction(this);
    _escape_stop->setShortcut(QKeySequence(Qt::Key_Escape));
    _escape_stop->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    _escape_stop->setEnabled(false);
    connect(_escape_stop, &QAction::triggered, this, &MainWindow::stop_reading);
    _splitter->addAction(_escape_stop);
    // A reader who used reading aloud before finds the engine started: it takes seconds, on
    // its own thread, once the window is up.
    if (read_speech_used(speech_used_file_beside(_state.settings_path()))) {
        QTimer::singleShot(SPEECH_WARM_UP_MS, this,
                           [this] { ui::guarded(this, [&] { read_aloud().warm_up(); }); });
    }
}

ReadAloud& MainWindow::read_aloud() {
    if (_read_aloud != nullptr) {
        return *_read_aloud;
    }
    _read_aloud = new ReadAloud(_state, this);
    // Queued: the key's handler ends once the verse is handed to the engine, and the pane
    // is drawn again with the verse marked while it is being said.
    connect(_read_aloud, &ReadAloud::verse_started, this, &MainWindow::_show_reading,
            Qt::QueuedConnection);
    connect(_read_aloud, &ReadAloud::changed, this, &MainWindow::_update_reading_bar);
    connect(_read_aloud, &ReadAloud::next_chapter_requested, this, [this](int pane) {
        navigate([pane](AppState& s) {
            s.set_active(pane);
            s.next_chapter();
        });
    });
    _reading_bar = new ReadAloudBar(*_read_aloud);
    _reading_bar->hide();
    // Above the chapter bar, below the panes.
    if (auto* column = qobject_cast<QVBoxLayout*>(centralWidget()->layout())) {
        column->insertWidget(1, _reading_bar);
    }
    connect(_reading_bar, &ReadAloudBar::toggle_requested, this, &MainWindow::toggle_reading);
    connect(_reading_bar, &ReadAloudBar::stop_requested, this, &MainWindow::stop_reading);
    return *_read_aloud;
}

void MainWindow::toggle_reading() {
    _reading_asked = true;
    ui::guarded(this, [&] {
        ReadAloud& reader = read_aloud();
        switch (reader.phase()) {
            case ReadAloud::Phase::Reading:
                reader.pause();
                break;
            case ReadAloud::Phase::Paused:
                reader.resume();
                break;
            case ReadAloud::Phase::Idle: {
                const int active = _state.active_pane() < 1 ? 0 : 1;
                std::optional<int> verse = _state.marked_verse(active);
                if (!verse) {
                    if (const std::optional<TopOfView> top = _panes[active]->top_of_view()) {
                        verse = top->verse;
                    }
                }
                reader.play(active, verse.value_or(0));
                break;
            }
        }
        _update_reading_bar();
    });
}

void MainWindow::stop_reading() {
    if (_read_aloud == nullptr) {
        return;
    }
    ui::guarded(this, [&] { _read_aloud->stop(); });
    _update_reading_bar();
}

void MainWindow::read_aloud_from(int pane, int verse) {
    _reading_asked = true;
    ui::guarded(this, [&] {
        set_active_pane(pane);
        read_aloud().play(pane, verse);
        _update_reading_bar();
    });
}

void MainWindow::_show_reading(int pane, int verse) {
    ui::guarded(this, [&] {
        _state.mark_verse(pane, verse);
        _panes[pane]->refresh();
        _panes[pane]->keep_verse_in_view(verse);
        _update_reading_bar();
    });
}

void MainWindow::_update_reading_bar() {
    if (_read_aloud == nullptr || _reading_bar == nullptr) {
        return;
    }
    const bool idle = _read_aloud->phase() == ReadAloud::Phase::Idle;
    _escape_stop->setEnabled(!idle);
    // While reading, and when reading was asked for and cannot start: the bar says why. The
    // engine started ahead, or for the voice list, shows nothing.
    _reading_bar->setVisible(!idle || (_reading_asked && !_read_aloud->trouble().isEmpty()));
    QString place;
    if (const std::optional<int> verse = _read_aloud->verse()) {
        const int pane = _read_aloud->pane();
        const PaneState& at = _state.pane(pane);
        QString book;
        for (const Book& candidate : _state.books(at.edition_id)) {
            if (candidate.conical == at.conical) {
                book = candidate.long_name;
            }
        }
        place = QStringLiteral("%1 %2:%3")
                    .arg(book, QString::number(at.chapter), QString::number(*verse));
    }
    _reading_bar->update_from(place);
}

VoiceList MainWindow::_voice_list() {
    VoiceList list;
    ReadAloud& reader = read_aloud();
    for (const SpeechVoice& voice : reader.voices()) {
        list.voices.append({voice.name, voice.locale.bcp47Name(),
                            QLocale::languageToString(voice.locale.language())});
    }
    list.trouble = reader.trouble();
    return list;
}
