// Text from outside the program never reaches rich text: an edition whose id, names, book
// names and verses hold markup, and a catalogue that does, shown through the window, both
// panes, the go-to field and every dialog; every widget is walked for labels, tooltips,
// item tooltips and documents that would read the markup as markup.

#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include "appfixture.h"
#include "dialogs/bookmarksdialog.h"
#include "dialogs/randomizerdialog.h"
#include "dialogs/searchdialog.h"
#include "dialogs/settingsdialog.h"
#include "httpfixture.h"
#include "look/uiutil.h"

namespace {

// Every hostile text holds "<b>", which no text of the program's own holds, and an image that
// rich text would load: /dev/zero, read until memory runs out.
const std::string ZERO_IMG = "<img src=\"/dev/zero\">";
const std::string ID = "<b>HX</b>";
const std::string NAME = ZERO_IMG + "<b>Hostile</b> edition";
const std::string BOOK = "<b>Gen</b>" + ZERO_IMG;
const std::string VERSE = "<img src=\"/dev/zero\"><b>VerseMark</b> & <i>more</i>";
const QString MARK = QStringLiteral("<b>");

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Where a widget is, for the messages: its class and the object names up to the window.
QString where(const QObject* object) {
    QStringList names;
    for (const QObject* o = object; o != nullptr; o = o->parent()) {
        names.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                : o->objectName());
    }
    return names.join(QLatin1Char('/'));
}

bool rich_with_markup(const QString& text) {
    return text.contains(MARK) && Qt::mightBeRichText(text);
}

// The tooltips of a model's items, the whole tree.
void model_tips(const QAbstractItemModel* model, const QModelIndex& parent, const QString& at,
                QStringList& found) {
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            const QString tip = index.data(Qt::ToolTipRole).toString();
            if (rich_with_markup(tip)) {
                found << QStringLiteral("%1 item tooltip: %2").arg(at, tip);
            }
            model_tips(model, index, at, found);
        }
    }
}

// Every place under root (root included) where outside text would be read as markup: a
// label holding markup whose format is not plain text, a tooltip (of a widget or of an item)
// holding markup that Qt would read as rich text, an image in a document, or a verse shown
// in a document without its markup as text.
QStringList rich_outside_text(const QWidget* root) {
    QList<const QWidget*> widgets{root};
    for (const QWidget* child : root->findChildren<QWidget*>()) {
        widgets << child;
    }
    QStringList found;
    for (const QWidget* widget : widgets) {
        const QString at = where(widget);
        if (rich_with_markup(widget->toolTip())) {
            found << QStringLiteral("%1 tooltip: %2").arg(at, widget->toolTip());
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (label->text().contains(MARK) && label->textFormat() != Qt::PlainText) {
                found << QStringLiteral("%1 label: %2").arg(at, label->text());
            }
        }
        if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            model_tips(combo->model(), QModelIndex(), at, found);
        }
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
            if (view->model() != nullptr) {
                model_tips(view->model(), QModelIndex(), at, found);
            }
        }
        if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) {
            const QTextDocument* document = edit->document();
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    if (it.fragment().charFormat().isImageFormat()) {
                        found << QStringLiteral("%1 image in the document").arg(at);
                    }
                }
            }
            const QString shown = document->toPlainText();
            if (shown.contains(QLatin1String("VerseMark")) && !shown.contains(q(VERSE))) {
                found << QStringLiteral("%1 verse not shown literally: %2").arg(at, shown);
            }
        }
    }
    return found;
}

}  // namespace

class TestHostile : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<appfix::Fixture> f;
    httpfixture::ScriptedServer server;

    MainWindow& window() { return *f->window; }
    AppState& state() { return *f->state; }

    void check_clean(const QWidget* root) {
        const QStringList found = rich_outside_text(root);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

private Q_SLOTS:
    void initTestCase() {
#if !defined(__SANITIZE_ADDRESS__)
        // Should /dev/zero be loaded after all, the test fails instead of filling memory.
        const rlimit limit{3UL << 30, 3UL << 30};
        setrlimit(RLIMIT_AS, &limit);
#endif
        ui::set_recording(true);
        QVERIFY(server.start());
        server.route("/hostile/manifest.json",
                     httpfixture::send(httpfixture::response(
                         200, "OK",
                         "{\"editions\": [{\"display_name\": "
                         "\"<img src=\\\"/nonexistent/x.png\\\"><b>Cat</b>\", "
                         "\"edition_id\": \"<b>CID</b>\", \"language_subtag\": \"<b>xx</b>\", "
                         "\"verse_count\": 6, \"file\": \"<b>file</b>.db\"}]}")));
    }

    void init() {
        ui::clear_recorded_messages();
        qunsetenv("VIRAVEDAD_DOWNLOAD_BASE_URL");
        f = std::make_unique<appfix::Fixture>(appfix::Texts::None);
        std::vector<fixture::VerseRow> verses;
        for (int verse = 1; verse <= 3; ++verse) {
            verses.push_back({ID, 1, 1, verse, VERSE});
            verses.push_back({"DOVI_Re", 1, 1, verse, "plain text"});
        }
        verses.push_back({ID, 40, 1, 1, VERSE});
        fixture::write_edition_db(f->db_path(), fixture::standard_books(),
                                  {{"DOVI_Re", "World English Bible", "en"}, {ID, NAME, "en"}},
                                  verses, {{ID, 1, BOOK}, {ID, 40, "<b>Mat</b>"}});
        const auto pane = [](const std::string& id) { return appfix::pane_json(id, 1, 1); };
        f->write_settings(nlohmann::ordered_json{{"split", true},
                                                 {"sync_locked", false},
                                                 {"active_pane", 0},
                                                 {"dark_mode", true},
                                                 {"font_key", "literata"},
                                                 {"font_size", 18},
                                                 {"panes", {pane(ID), pane(ID)}}});
        f->open();
        QCOMPARE(state().pane(0).edition_id, q(ID));
        QCOMPARE(state().pane(1).edition_id, q(ID));
    }

    void cleanup() {
        f.reset();
        qunsetenv("VIRAVEDAD_DOWNLOAD_BASE_URL");
    }

    void window_and_both_panes() {
        QVERIFY(f->ui().panes[1]->isVisible());
        check_clean(&window());
        // The verses are there, as text.
        for (int pane = 0; pane < 2; ++pane) {
            QVERIFY(f->parts(pane).browser->toPlainText().contains(q(VERSE)));
        }
    }

    void a_failed_go_to() {
        auto* field = testutil::part<QLineEdit>(&window(), "gotoField");
        // A book of the edition, a book it lacks (the message names the edition), and typing.
        for (const QString& typed : {QStringLiteral("Genesis 99"), QStringLiteral("Exodus 1"),
                                     q(ZERO_IMG) + QStringLiteral("<b>nobody</b> 3:16")}) {
            field->setFocus();
            field->setText(typed);
            QTest::keyClick(field, Qt::Key_Return);
            const auto* message = testutil::part<QLabel>(&window(), "gotoMessage");
            QVERIFY2(message->text().contains(MARK), qPrintable(typed + ": " + message->text()));
            check_clean(&window());
        }
    }

    void search_with_hits() {
        const auto dialog = f->make<SearchDialog>();
        const auto parts = appfix::parts_of(*dialog);
        dialog->show();
        parts.query->setText(QStringLiteral("VerseMark"));
        dialog->run_search();
        QCOMPARE(parts.results->count(), 4);
        parts.ignore_accents->setChecked(true);
        dialog->run_search();
        QCOMPARE(parts.results->count(), 4);
        QVERIFY(parts.title->text().contains(MARK));
        check_clean(dialog.get());
    }

    void bookmarks() {
        state().set_bookmarked(0, 1, true);
        const auto dialog = f->make<BookmarksDialog>();
        dialog->show();
        const auto parts = appfix::parts_of(*dialog);
        QCOMPARE(parts.list->count(), 1);
        QVERIFY(parts.list->item(0)->text().contains(q(VERSE)));
        check_clean(dialog.get());
    }

    void random_verse() {
        const auto dialog = f->make<RandomizerDialog>();
        dialog->show();
        const auto parts = appfix::parts_of(*dialog);
        QVERIFY(parts.reference->text().contains(MARK));
        QVERIFY(parts.verse->toPlainText().contains(q(VERSE)));
        check_clean(dialog.get());
    }

    void settings_and_a_hostile_catalogue() {
        qputenv("VIRAVEDAD_DOWNLOAD_BASE_URL", (server.base() + "hostile/").toUtf8());
        const auto dialog = f->make<SettingsDialog>();
        dialog->show();
        check_clean(dialog.get());
        // The chooser runs modally inside the handler: a timer walks it, then closes it.
        QStringList chooser_found;
        QString chooser_items;
        bool seen = false;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (seen || chooser == nullptr || chooser == dialog.get()) {
                return;
            }
            seen = true;
            chooser_found = rich_outside_text(chooser);
            if (const auto* list = chooser->findChild<QListWidget*>()) {
                chooser_items = list->item(0)->text();
            }
            chooser->reject();
        });
        timer.start(0);
        appfix::parts_of(*dialog).catalogue_button->click();
        QTRY_VERIFY_WITH_TIMEOUT(seen, 10000);
        QVERIFY2(chooser_items.contains(QLatin1String("<b>Cat</b>")), qPrintable(chooser_items));
        QVERIFY2(chooser_found.isEmpty(), qPrintable(chooser_found.join(QLatin1Char('\n'))));
        check_clean(dialog.get());
    }
};

QTEST_MAIN(TestHostile)
#include "test_hostile.moc"
