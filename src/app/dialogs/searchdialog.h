#pragma once
// The search dialog: verses of the active edition that contain the typed text.

#include <QDialog>
#include <QMetaType>

#include "reading/state.h"
#include "search/editionsearch.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;

// Finds verses of the active pane's edition while the reader types, after a short pause.
// Its parts are named "searchTitle", "searchQuery", "ignoreAccents", "wholeWords", "allWords",
// "searchScope", "matchCount", "searchResults" and "moreButton"; the pause is the timer
// "searchPause".
class SearchDialog : public QDialog {
    Q_OBJECT
public:
    // Built afresh at each opening, with the window as parent; object name "searchDialog".
    SearchDialog(AppState& app_state, QWidget* parent = nullptr);

    // The pause between the last change of the query and the search, unless set otherwise.
    static constexpr int PAUSE_MS = 250;
    // Hits asked of the store at a time.
    static constexpr int PAGE = 100;
    void set_pause(int ms) { _pause_ms = ms; }
    int pause() const { return _pause_ms; }

    void refresh_title();
    void run_search();
    // The next page of the last search, appended to the list.
    void show_more();
    void open_hit(QListWidgetItem* item);

Q_SIGNALS:
    // Open the chosen hit: a move of the state, asked of the window.
    void navigation_requested(const StateAction& action);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _build_options();
    // The scope chosen, and its book, into options.
    void _read_scope(SearchOptions& options) const;
    void _options_changed();
    void _load(int offset);
    // Enter in the query: the selected hit, else the first one.
    void _open_selected_or_first();

    AppState& _state;
    int _pause_ms = PAUSE_MS;
    QTimer* _timer = nullptr;
    QLabel* _title = nullptr;
    QLineEdit* _query = nullptr;
    QCheckBox* _ignore_accents = nullptr;
    QCheckBox* _whole_words = nullptr;
    QCheckBox* _all_words = nullptr;
    // Item data: the SearchScope, as an int; a book's item holds its conical under BOOK_ROLE.
    static constexpr int BOOK_ROLE = Qt::UserRole + 1;
    QComboBox* _scope = nullptr;
    QLabel* _count = nullptr;
    QListWidget* _results = nullptr;
    QPushButton* _more = nullptr;
    // What the listed hits were searched with, for the next page.
    QString _searched;
    SearchOptions _searched_options;
};
