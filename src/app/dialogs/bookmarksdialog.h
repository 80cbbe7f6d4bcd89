#pragma once
// The bookmarks dialog: every bookmark, to open or remove.

#include <QDialog>
#include <QHash>
#include <QMetaType>
#include <QString>

#include "reading/state.h"
#include "store/records.h"

class QComboBox;
class QLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

Q_DECLARE_METATYPE(Bookmark)

// Lists every bookmark, nearest to the active pane first; opens or removes one. Labels
// (bookmarksdialog_labels.cpp): a bookmark's labels show under it; one label chosen, only
// its bookmarks show; labels are made, renamed and removed here, and set on the selected
// bookmark. The list is named "bookmarkList"; the label parts "labelFilter", "labelName",
// "addLabelButton", "renameLabelButton", "removeLabelButton", "bookmarkLabelsButton" and
// "labelStatus".
class BookmarksDialog : public QDialog {
    Q_OBJECT
public:
    // Built afresh at each opening, with the window as parent.
    BookmarksDialog(AppState& app_state, QWidget* parent = nullptr);

    void refresh();
    void open_bookmark(QListWidgetItem* item);
    void remove_selected();

    // The label whose bookmarks show; empty for every bookmark.
    QString chosen_label() const;
    void choose_label(const QString& label_id);
    // Each reports a refusal in the label status line.
    void add_label(const QString& name);
    void rename_chosen_label(const QString& name);
    void remove_chosen_label();
    void set_selected_label(const QString& label_id, bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // Open the chosen bookmark: a move of the state, asked of the window.
    void navigation_requested(const StateAction& action);
    // A bookmark was removed: the panes must be shown again.
    void store_changed();

private:
    void _build_label_tools(QLayout* above, QLayout* below);
    void _refresh_labels();
    void _fill_labels_menu();
    // The bookmark's labels as its row shows them; empty when it has none.
    QString _labels_line(const Bookmark& bookmark) const;
    // Runs a label change, telling a refusal in the status line; true when done.
    template <class F>
    bool _label_change(F&& change);

    AppState& _state;
    QListWidget* _list = nullptr;
    QComboBox* _label_filter = nullptr;
    QLineEdit* _label_name = nullptr;
    QPushButton* _rename_label = nullptr;
    QPushButton* _remove_label = nullptr;
    QPushButton* _bookmark_labels = nullptr;
    QMenu* _labels_menu = nullptr;
    QLabel* _label_status = nullptr;
    // Label id -> name, as last listed.
    QHash<QString, QString> _label_names;
};
