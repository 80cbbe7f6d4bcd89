// The bookmarks dialog's labels: choosing one, making, renaming and removing them, and
// setting them on a bookmark.
#include <QAbstractListModel>
#include <QAction>
#include <QCollator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <exception>

#include "dialogs/bookmarksdialog.h"
#include "look/uiutil.h"
#include "reading/state.h"

namespace {

// The label chooser's rows, shown name and id, held as one list: a widget item or a model
// row object each cost seconds with a million labels.
class LabelRows : public QAbstractListModel {
public:
    LabelRows(QList<std::pair<QString, QString>> rows, QObject* parent)
        : QAbstractListModel(parent), _rows(std::move(rows)) {}
    // A list has no children, so only the invalid root index has rows.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= _rows.size()) {
            return {};
        }
        // The first of the pair is the name as shown, perhaps shortened; the second is the label's
        // id.
        const auto& [shown, id] = _rows[index.row()];
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            return shown;
        }
        // UserRole is the role QComboBox uses by default in currentData, itemData and findData, so
        // chosen_label, _fill_labels_menu and choose_label all get the id from here.
        return role == Qt::UserRole ? QVariant(id) : QVariant();
    }

private:
    QList<std::pair<QString, QString>> _rows;
};

// Beyond this many labels the chooser is not measured across every name for its width.
constexpr qsizetype MEASURED_LABELS = 1000;

}  // namespace

// Called once, from the constructor, with two layouts already placed in the dialog. The casts
// below are unchecked: above must be a QHBoxLayout and below a QBoxLayout. The list must exist
// already, since choosing a label refreshes it.
void BookmarksDialog::_build_label_tools(QLayout* above, QLayout* below) {
    auto* filter_label = new QLabel(tr("Label"));
    _label_filter = new QComboBox;
    _label_filter->setObjectName(QStringLiteral("labelFilter"));
    _label_filter->setAccessibleName(tr("Show bookmarks with label"));
    _label_filter->setAccessibleDescription(tr("Only the bookmarks that carry the chosen label"));
    filter_label->setBuddy(_label_filter);
    above->addWidget(filter_label);
    above->addWidget(_label_filter);
    static_cast<QHBoxLayout*>(above)->addStretch(1);

    // The name with its Add button on a row of their own, the other label commands below:
    // in one row the longer words of some languages left the name too narrow to read.
    auto* naming = new QHBoxLayout;
    auto* tools = new QHBoxLayout;
    _bookmark_labels = new QPushButton(tr("Labels of Bookmark"));
    _bookmark_labels->setObjectName(QStringLiteral("bookmarkLabelsButton"));
    _bookmark_labels->setAccessibleDescription(tr("Set or clear labels on the selected bookmark"));
    // The button is made the parent because setMenu does not take ownership of the menu.
    _labels_menu = new QMenu(_bookmark_labels);
    _labels_menu->setObjectName(QStringLiteral("bookmarkLabelsMenu"));
    _bookmark_labels->setMenu(_labels_menu);
    _label_name = new QLineEdit;
    _label_name->setObjectName(QStringLiteral("labelName"));
    _label_name->setPlaceholderText(tr("Label name"));
    _label_name->setAccessibleName(tr("Label name"));
    _label_name->setAccessibleDescription(
        tr("Name for a new label, or the new name of the chosen label"));
    naming->addWidget(_label_name, 1);
    auto* add = new QPushButton(tr("Add Label"));
    add->setObjectName(QStringLiteral("addLabelButton"));
    naming->addWidget(add);
    tools->addWidget(_bookmark_labels);
    _rename_label = new QPushButton(tr("Rename Label"));
    _rename_label->setObjectName(QStringLiteral("renameLabelButton"));
    _rename_label->setAccessibleDescription(tr("Give the chosen label the typed name"));
    tools->addWidget(_rename_label);
    _remove_label = new QPushButton(tr("Remove Label"));
    _remove_label->setObjectName(QStringLiteral("removeLabelButton"));
    _remove_label->setAccessibleDescription(tr("Remove the chosen label from every bookmark"));
    tools->addWidget(_remove_label);
    tools->addStretch(1);
    static_cast<QBoxLayout*>(below)->addLayout(naming);
    static_cast<QBoxLayout*>(below)->addLayout(tools);
    _label_status = new QLabel;
    _label_status->setObjectName(QStringLiteral("labelStatus"));
    // The line shows label names and error texts, and any markup in them must appear as typed.
    _label_status->setTextFormat(Qt::PlainText);
    _label_status->setWordWrap(true);
    below->addWidget(_label_status);

    // Row 0, "All bookmarks", has an empty id: with it chosen there is nothing to rename or
    // remove. Each change of choice filters the list anew.
    connect(_label_filter, &QComboBox::currentIndexChanged, this, [this] {
        const bool chosen = !chosen_label().isEmpty();
        _rename_label->setEnabled(chosen);
        _remove_label->setEnabled(chosen);
        refresh();
    });
    connect(add, &QPushButton::clicked, this, [this] { add_label(_label_name->text()); });
    // Enter in the name adds the label and stays: the field hands Enter on to the dialog,
    // whose default button would close it and send the reader's next Enter elsewhere.
    _label_name->installEventFilter(this);
    connect(_rename_label, &QPushButton::clicked, this,
            [this] { rename_chosen_label(_label_name->text()); });
    connect(_remove_label, &QPushButton::clicked, this, &BookmarksDialog::remove_chosen_label);
    // Filled at each opening, so it follows the bookmark selected at that moment and the labels it
    // then carries.
    connect(_labels_menu, &QMenu::aboutToShow, this, &BookmarksDialog::_fill_labels_menu);
    _rename_label->setEnabled(false);
    _remove_label->setEnabled(false);
    // Its signals are blocked, so the handler connected above does not refresh the list here; the
    // constructor does that next.
    _refresh_labels();
}

// Returning true stops the key here, before the field sees it. The other keys and events go the
// usual way.
bool BookmarksDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _label_name && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            add_label(_label_name->text());
            _label_name->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Null until _build_label_tools has made the chooser; that counts as no label chosen.
QString BookmarksDialog::chosen_label() const {
    return _label_filter == nullptr ? QString() : _label_filter->currentData().toString();
}

void BookmarksDialog::choose_label(const QString& label_id) {
    // findData gives -1 for an id that is not listed, which the next line turns into row 0, every
    // bookmark. Choosing the row that is already current sends no signal, so the list is not
    // refreshed then.
    const int at = label_id.isEmpty() ? 0 : _label_filter->findData(label_id);
    _label_filter->setCurrentIndex(std::max(0, at));
}

// Reloads the names and the chooser, keeping the choice by id, since a row may move when labels
// are added or renamed. It leaves the bookmark list as it is: a caller whose change shows there
// must call refresh() afterwards.
void BookmarksDialog::_refresh_labels() {
    const QString chosen = chosen_label();
    QList<Label> labels;
    ui::guarded(this, [&] { labels = _state.labels(); });
    // One collator for every comparison: one made per comparison was most of the time.
    QCollator collator;
    std::sort(labels.begin(), labels.end(), [&collator](const Label& a, const Label& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    _label_names.clear();
    _label_names.reserve(labels.size());
    QList<std::pair<QString, QString>> rows;
    // One more than the labels, for the "All bookmarks" row.
    rows.reserve(labels.size() + 1);
    rows.append({tr("All bookmarks"), QString()});
    int chosen_row = 0;
    for (const Label& label : labels) {
        _label_names.insert(label.id, label.name);
        if (label.id == chosen) {
            // The size before the append is the row this label is about to take: the first label
            // finds one row there and becomes row 1. A chosen label that is gone leaves 0.
            chosen_row = static_cast<int>(rows.size());
        }
        // Only the chooser shows the shortened name; _label_names keeps the full one for the
        // bookmark rows and the question before removal.
        rows.append({elided_name(label.name), label.id});
    }
    // Setting the model and the row would each report a change and rebuild the bookmark list. The
    // block lasts to the end of the method, so the two buttons are set by hand below.
    const QSignalBlocker quiet(_label_filter);
    // From 1001 labels on, the width comes from a fixed 24 characters instead of the longest name,
    // and the popup list takes all rows to be as tall as one.
    if (labels.size() > MEASURED_LABELS) {
        _label_filter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        _label_filter->setMinimumContentsLength(24);
        if (auto* view = qobject_cast<QListView*>(_label_filter->view())) {
            view->setUniformItemSizes(true);
        }
    }
    // The combo box deletes the model it owned before.
    _label_filter->setModel(new LabelRows(std::move(rows), _label_filter));
    _label_filter->setCurrentIndex(chosen_row);
    const bool still = !chosen_label().isEmpty();
    _rename_label->setEnabled(still);
    _remove_label->setEnabled(still);
}

// Uses the names last loaded by _refresh_labels, so after a label change that must run before
// refresh(). An id without a loaded name is passed over.
QString BookmarksDialog::_labels_line(const Bookmark& bookmark) const {
    QStringList names;
    for (const QString& id : _state.bookmark_labels(bookmark.id)) {
        if (_label_names.contains(id)) {
            names.append(_label_names.value(id));
        }
    }
    if (names.isEmpty()) {
        return {};
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::localeAwareCompare(a, b) < 0;
    });
    return QLatin1Char('\n') + tr("Labels: %1").arg(names.join(QStringLiteral(", ")));
}

// Success also clears the status line, so a caller with a message of its own must set it after
// this returns. Being a template defined here, it can be used only in this file.
template <class F>
bool BookmarksDialog::_label_change(F&& change) {
    try {
        change();
    } catch (const std::exception& e) {
        _label_status->setText(QString::fromUtf8(e.what()));
        return false;
    }
    _label_status->clear();
    return true;
}

void BookmarksDialog::add_label(const QString& name) {
    QString made;
    // After a refusal the typed name stays in the field to be corrected.
    if (!_label_change([&] { made = _state.add_label(name.trimmed()); })) {
        return;
    }
    _label_name->clear();
    // The bookmark list needs no refresh: no bookmark carries the new label yet, and the chosen
    // one is kept.
    _refresh_labels();
    _label_status->setText(tr("Label \"%1\" added.").arg(name.trimmed()));
}

void BookmarksDialog::rename_chosen_label(const QString& name) {
    const QString chosen = chosen_label();
    // The test for a chosen label comes first, so the change is not tried with an empty id. The
    // name is trimmed as in add_label.
    if (chosen.isEmpty() || !_label_change([&] { _state.rename_label(chosen, name.trimmed()); })) {
        return;
    }
    _label_name->clear();
    // Before refresh(), whose rows take their label names from what this loads.
    _refresh_labels();
    refresh();
}

void BookmarksDialog::remove_chosen_label() {
    const QString chosen = chosen_label();
    if (chosen.isEmpty()) {
        return;
    }
    // No is the default button, so a stray Enter removes nothing.
    const auto answer = ui::question(
        this, tr("Remove Label"),
        tr("Remove the label \"%1\"? Its bookmarks stay.").arg(_label_names.value(chosen)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes || !_label_change([&] { _state.remove_label(chosen); })) {
        return;
    }
    // The removed label is no longer found, so the chooser falls back to "All bookmarks" without a
    // signal; refresh() then shows the full list.
    _refresh_labels();
    refresh();
}

void BookmarksDialog::set_selected_label(const QString& label_id, bool on) {
    const QListWidgetItem* item = _list->currentItem();
    if (item == nullptr || item->data(Qt::UserRole).metaType() != QMetaType::fromType<Bookmark>()) {
        return;
    }
    // Taken out of the item now, as refresh() below deletes it.
    const qint64 id = item->data(Qt::UserRole).value<Bookmark>().id;
    if (!_label_change([&] { _state.set_bookmark_label(id, label_id, on); })) {
        return;
    }
    const int row = _list->currentRow();
    refresh();
    // With a label chosen, clearing it from a bookmark drops that row. If it was the last of five,
    // row 4, four remain and row 3 becomes current; otherwise the row that moved up takes its
    // place.
    _list->setCurrentRow(std::min(row, _list->count() - 1));
}

void BookmarksDialog::_fill_labels_menu() {
    _labels_menu->clear();
    const QListWidgetItem* item = _list->currentItem();
    const bool bookmark =
        item != nullptr && item->data(Qt::UserRole).metaType() == QMetaType::fromType<Bookmark>();
    if (!bookmark) {
        // A disabled entry tells the reader why there is nothing to set; an empty menu would not.
        _labels_menu->addAction(tr("Select a bookmark first"))->setEnabled(false);
        return;
    }
    if (_label_names.isEmpty()) {
        _labels_menu->addAction(tr("No labels yet: type a name and add one"))->setEnabled(false);
        return;
    }
    QStringList carried;
    ui::guarded(this, [&] {
        carried = _state.bookmark_labels(item->data(Qt::UserRole).value<Bookmark>().id);
    });
    // In the order the label chooser lists them.
    for (int i = 1; i < _label_filter->count(); ++i) {
        const QString id = _label_filter->itemData(i).toString();
        // A name is the reader's text: an ampersand in it is no mnemonic.
        QAction* action = _labels_menu->addAction(
            _label_filter->itemText(i).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setCheckable(true);
        // Set before the signal is connected; otherwise filling the menu would itself set the
        // labels again and refresh the list.
        action->setChecked(carried.contains(id));
        connect(action, &QAction::toggled, this,
                [this, id](bool on) { set_selected_label(id, on); });
    }
}
