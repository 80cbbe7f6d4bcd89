/*
 * Holds the window that shows one or two reading panes over a shared AppState. Buttons, shortcuts
 * and the slider pass an action to navigate, which runs it on the state; refresh_all then sets the
 * widgets from that state.
 */
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>

class AppState;
class ReaderPane;
class SearchDialog;
class QSplitter;
class QToolButton;
class QLabel;
class QSlider;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppState& state, QWidget* parent = nullptr);

    AppState& state;
    // Turns null when the dialog is destroyed, so open_search can delete the previous one without
    // a dangling pointer.
    QPointer<SearchDialog> search_dialog;
    std::array<ReaderPane*, 2> panes{};

    void set_active_pane(int index);
    // Runs action on the state, then refresh_all. A failure shows a critical message box.
    void navigate(const std::function<void(AppState&)>& action);
    void sync_scroll(int source_index, int value);
    void refresh_all();
    void apply_style();

    void open_search();
    void open_bookmarks();
    void open_randomizer();
    void open_settings();

    QSplitter* splitter = nullptr;
    QToolButton* first = nullptr;
    QToolButton* previous = nullptr;
    QToolButton* next = nullptr;
    QToolButton* last = nullptr;
    QLabel* chapter_label = nullptr;
    QSlider* chapter_slider = nullptr;
    QLabel* chapter_count_label = nullptr;
    QToolButton* split_button = nullptr;
    QToolButton* lock_button = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // True while sync_scroll moves the other pane, so the valueChanged this raises returns at
    // once.
    bool _syncing_scroll = false;
};
