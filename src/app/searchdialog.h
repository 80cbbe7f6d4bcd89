#pragma once

#include <QDialog>
#include <QMetaType>

#include "repo.h"

class MainWindow;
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
    // Built afresh at each opening, with the window as parent.
    explicit SearchDialog(MainWindow& window);

    // The pause between the last change of the query and the search.
    static constexpr int PAUSE_MS = 250;

    MainWindow& window;
    QTimer* timer = nullptr;
    QLabel* title = nullptr;
    QLineEdit* query = nullptr;
    QLabel* count = nullptr;
    QListWidget* results = nullptr;

    void refresh_title();
    void run_search();
    void open_hit(QListWidgetItem* item);

protected:
    void showEvent(QShowEvent* event) override;
};
