#pragma once
// The search dialog: verses of the active edition that contain the typed text.

#include <QDialog>
#include <QMetaType>

#include "repo.h"
#include "state.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTimer;

Q_DECLARE_METATYPE(SearchHit)

// Finds verses of the active pane's edition while the reader types, after a short pause.
class SearchDialog : public QDialog {
    Q_OBJECT
public:
    // Built afresh at each opening, with the window as parent; object name "searchDialog".
    SearchDialog(AppState& app_state, QWidget* parent = nullptr);

    // The pause between the last change of the query and the search, unless set otherwise.
    static constexpr int PAUSE_MS = 250;
    void set_pause(int ms) { _pause_ms = ms; }
    int pause() const { return _pause_ms; }

    QTimer* timer = nullptr;
    QLabel* title = nullptr;
    QLineEdit* query = nullptr;
    QLabel* count = nullptr;
    QListWidget* results = nullptr;

    void refresh_title();
    void run_search();
    void open_hit(QListWidgetItem* item);

Q_SIGNALS:
    // Open the chosen hit: a move of the state, asked of the window.
    void navigation_requested(const StateAction& action);

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppState& _state;
    int _pause_ms = PAUSE_MS;
};
