// The bookmarks dialog: the list nearest the active pane first, opening and removing.
#include "dialogs/bookmarksdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "look/uiutil.h"
#include "reading/state.h"

namespace {

// Lets the callers treat no row, a placeholder row and a bookmark's row alike. The bookmark is
// returned as a copy, so it stays valid after refresh() has deleted the item.
std::optional<Bookmark> bookmark_of(const QListWidgetItem* item) {
    if (item == nullptr) {
        return std::nullopt;
    }
    const QVariant data = item->data(Qt::UserRole);
    if (data.metaType() != QMetaType::fromType<Bookmark>()) {
        return std::nullopt;  // the "No bookmarks yet." placeholder carries nothing
    }
    return data.value<Bookmark>();
}

}  // namespace

BookmarksDialog::BookmarksDialog(AppState& app_state, QWidget* parent)
    : QDialog(parent), _state(app_state) {
    setWindowTitle(tr("Bookmarks"));
    resize(720, 520);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(tr("<h2>Bookmarks</h2>")), 1);
    auto* close = new QPushButton(tr("Close"));
    header->addWidget(close);
    layout->addLayout(header);

    _list = new QListWidget;
    _list->setObjectName(QStringLiteral("bookmarkList"));
    // Long verses wrap rather than scroll sideways.
    _list->setWordWrap(true);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setAccessibleName(tr("Bookmarks"));
    _list->setAccessibleDescription(tr("Nearest first; Enter goes to the verse"));
    // Added before the list so that the label chooser stands over it, though it is filled only by
    // _build_label_tools.
    auto* above = new QHBoxLayout;
    layout->addLayout(above);
    layout->addWidget(_list, 1);

    auto* remove = new QPushButton(tr("Remove Selected Bookmark"));
    layout->addWidget(remove);
    auto* below = new QVBoxLayout;
    layout->addLayout(below);
    // Must precede refresh(), which reads the chosen label and, through _labels_line, the label
    // names loaded here.
    _build_label_tools(above, below);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(_list, &QListWidget::itemActivated, this, &BookmarksDialog::open_bookmark);
    connect(remove, &QPushButton::clicked, this, &BookmarksDialog::remove_selected);

    refresh();
}

void BookmarksDialog::refresh() {
    // Deletes the rows, so no item pointer and no current row outlasts a refresh.
    _list->clear();
    ui::guarded(this, [&] {
        QList<Bookmark> bookmarks = _state.bookmarks_near_active();
        const QString label = chosen_label();
        if (!label.isEmpty()) {
            // Removes in place, so the bookmarks left keep their order, nearest first.
            bookmarks.removeIf([&](const Bookmark& bookmark) {
                return !_state.bookmark_labels(bookmark.id).contains(label);
            });
        }
        if (bookmarks.isEmpty() && !label.isEmpty()) {
            auto* item = new QListWidgetItem(tr("No bookmarks with this label."));
            item->setFlags(Qt::NoItemFlags);
            _list->addItem(item);
            return;
        }
        if (bookmarks.isEmpty()) {
            auto* item = new QListWidgetItem(tr("No bookmarks yet."));
            // Without flags the row can be neither selected nor activated.
            item->setFlags(Qt::NoItemFlags);
            _list->addItem(item);
            return;
        }
        for (const Bookmark& bookmark : bookmarks) {
            // One call to arg fills all five places, so a percent sign in a verse or name is left
            // alone. The labels' line is added after it and brings its own line break.
            auto* item = new QListWidgetItem(
                QStringLiteral("%1 %2:%3\n%4\n%5")
                    .arg(bookmark.book_name, QString::number(bookmark.chapter),
                         QString::number(bookmark.verse), bookmark.edition_name, bookmark.text) +
                _labels_line(bookmark));
            // The whole bookmark travels with its row; opening, removing and labelling read it
            // from here.
            item->setData(Qt::UserRole, QVariant::fromValue(bookmark));
            _list->addItem(item);
        }
    });
}

void BookmarksDialog::open_bookmark(QListWidgetItem* item) {
    const std::optional<Bookmark> bookmark = bookmark_of(item);
    if (!bookmark) {
        return;
    }
    // The action holds its own copy of the bookmark, as it may run when the dialog's rows are
    // gone.
    Q_EMIT navigation_requested([b = *bookmark](AppState& state) {
        state.go_to_bookmark(b.edition_id, b.conical, b.chapter, b.verse);
    });
    accept();
}

void BookmarksDialog::remove_selected() {
    const std::optional<Bookmark> bookmark = bookmark_of(_list->currentItem());
    if (!bookmark) {
        return;
    }
    ui::guarded(this, [&] {
        _state.remove_bookmark(bookmark->id);
        // Not reached when the removal throws, so the panes are told only of a removal that was
        // made.
        Q_EMIT store_changed();
    });
    // Outside the guarded step, so the list is read again whether or not the removal went through.
    refresh();
}
