// Every dialog on a small screen (1280x720, see data/small_screen.json), in English and in
// Spanish, whose words are longer: the dialog fits the screen with room for a window
// manager's title bar, every button can be reached (scrolled to where the dialog scrolls),
// and no button, label or field's hint is cut short.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>
#include <functional>
#include <memory>

#include "appfixture.h"
#include "dialogs/bookmarksdialog.h"
#include "dialogs/cataloguechooser.h"
#include "dialogs/noteeditor.h"
#include "dialogs/notesdialog.h"
#include "dialogs/randomizerdialog.h"
#include "dialogs/searchdialog.h"
#include "dialogs/settingsdialog.h"
#include "look/language.h"
#include "net/download.h"

namespace {

// Room left for a window manager's frame: a title bar and borders.
constexpr int FRAME_ROOM = 48;

using Maker = std::function<std::unique_ptr<QDialog>(appfix::Fixture&)>;

}  // namespace

// Lets QtTest carry a Maker in a data column, since addColumn and QFETCH pass values through Qt's
// meta-type system. The macro specialises a Qt template, so it has to stand at global scope; that
// is why the unnamed namespace closes before it and opens again after.
Q_DECLARE_METATYPE(Maker)

namespace {

// Climbs the parents and returns the nearest scroll area, stopping at the dialog. Null means that
// nothing between the widget and the dialog scrolls.
QScrollArea* scroll_area_of(QWidget* widget, QWidget* dialog) {
    for (QWidget* up = widget->parentWidget(); up != nullptr && up != dialog;
         up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            return area;
        }
    }
    return nullptr;
}

// Labels a widget in failure messages by its object name and the text it shows; other kinds of
// widget get empty quotes. Both values go into one arg call, so a %1 inside a button's text is not
// replaced again.
QString name_of(const QWidget* widget) {
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text = button->text();
    } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        text = label->text();
    } else if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
        text = field->placeholderText();
    }
    return QStringLiteral("%1 \"%2\"").arg(widget->objectName(), text);
}

// Where the reader can see widget, in the dialog's coordinates, after scrolling to it.
QRect reached(QWidget* widget, QWidget* dialog) {
    QScrollArea* area = scroll_area_of(widget, dialog);
    if (area == nullptr) {
        // Nothing scrolls here, so the place is returned as laid out; the caller must still check
        // that it lies inside the dialog.
        return QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
    }
    // Scrolling moves the widget, so both rectangles must be measured after this call and after
    // the events it queues.
    area->ensureWidgetVisible(widget, 0, 0);
    QApplication::processEvents();
    const QRect seen(area->viewport()->mapTo(dialog, QPoint(0, 0)), area->viewport()->size());
    const QRect at(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
    // Only a widget wholly inside the viewport counts. If a button spans y 500 to 530 and the
    // viewport ends at 520, the intersection is shorter than the button, and the empty rectangle
    // tells the caller that it can't be reached.
    return at.intersected(seen) == at ? at : QRect();
}

}  // namespace

class TestSmallScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        ui::set_recording(true);
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen != nullptr);
        // The limits below are taken from the real screen, so a larger one would let oversized
        // dialogs pass. A failure here keeps QtTest from running the dialog rows at all.
        QCOMPARE(screen->geometry().size(), QSize(1280, 720));
    }

    // QtTest finds this by its _data suffix and runs it before every_dialog_fits. Seven dialogs in
    // two languages make 14 rows, named like "settings, es".
    void every_dialog_fits_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Maker>("make");
        // The rows hold functions, not dialogs, because a dialog needs the fixture, which exists
        // only once its row runs.
        const QList<std::pair<const char*, Maker>> dialogs = {
            {"settings",
             [](appfix::Fixture& f) -> std::unique_ptr<QDialog> {
                 return f.make<SettingsDialog>();
             }},
            {"bookmarks",
             [](appfix::Fixture& f) -> std::unique_ptr<QDialog> {
                 f.state->store().add_bookmark(QStringLiteral("DOVI_Re"), 1, 1, 2);
                 return f.make<BookmarksDialog>();
             }},
            {"search",
             [](appfix::Fixture& f) -> std::unique_ptr<QDialog> { return f.make<SearchDialog>(); }},
            {"random",
             [](appfix::Fixture& f) -> std::unique_ptr<QDialog> {
                 return f.make<RandomizerDialog>();
             }},
            {"notes",
             [](appfix::Fixture& f) -> std::unique_ptr<QDialog> {
                 return std::make_unique<NotesDialog>(*f.state, f.window.get());
             }},
            {"note editor",
             [](appfix::Fixture& f) -> std::unique_ptr<QDialog> {
                 auto editor = std::make_unique<NoteEditor>(*f.state, f.window.get());
                 editor->open_verse(1, 1, 2, QStringLiteral("Genesis 1:2"));
                 return editor;
             }},
            {"catalogue",
             [](appfix::Fixture& f) -> std::unique_ptr<QDialog> {
                 CatalogueEntry entry;
                 entry.display_name = QStringLiteral("World English Bible");
                 entry.edition_id = QStringLiteral("WEB");
                 entry.tag = QStringLiteral("en");
                 entry.verse_count = 31102;
                 entry.file = QStringLiteral("web.db");
                 // Twenty copies of one entry give the chooser a long list to fit.
                 return std::make_unique<CatalogueChooser>(QList<CatalogueEntry>(20, entry),
                                                           f.window.get());
             }},
        };
        for (const char* language : {"en", "es"}) {
            for (const auto& [name, make] : dialogs) {
                QTest::addRow("%s, %s", name, language) << QString::fromLatin1(language) << make;
            }
        }
    }

    void every_dialog_fits() {
        QFETCH(QString, language);
        QFETCH(Maker, make);
        // Must come before the fixture and the dialog are built, so that texts set in their
        // constructors are already in the row's language. It stays alive until the row ends.
        InterfaceLanguage words{QLocale(language)};
        words.install();
        const auto fixture = appfix::Fixture::for_dialogs();
        fixture->window->show();
        // Declared after the fixture so that it is destroyed first: the dialog is built on the
        // fixture's state and window, and a parent window deleted earlier would delete a child
        // dialog that this pointer still owns.
        const std::unique_ptr<QDialog> dialog = make(*fixture);
        dialog->show();
        // Layouts settle when the window is shown, so sizes read earlier could differ from what
        // the reader sees.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QApplication::processEvents();

        // With the whole 1280x720 available, a dialog may take up to 1280x672.
        const QRect screen = dialog->screen()->availableGeometry();
        const QSize room(screen.width(), screen.height() - FRAME_ROOM);
        const auto fits = [&](QSize size) {
            return size.width() <= room.width() && size.height() <= room.height();
        };
        QVERIFY2(fits(dialog->size()),
                 qPrintable(QStringLiteral("%1x%2").arg(dialog->width()).arg(dialog->height())));
        QVERIFY2(fits(dialog->minimumSize()), qPrintable(QStringLiteral("at least %1x%2")
                                                             .arg(dialog->minimumWidth())
                                                             .arg(dialog->minimumHeight())));

        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            // isVisibleTo also skips buttons whose parent is hidden, such as those on a tab page
            // that isn't showing. Buttons without text have nothing to cut short and are not
            // checked for reach either.
            if (!button->isVisibleTo(dialog.get()) || button->text().isEmpty()) {
                continue;
            }
            const QRect at = reached(button, dialog.get());
            QVERIFY2(!at.isEmpty() && dialog->rect().contains(at),
                     qPrintable(name_of(button) + QStringLiteral(" cannot be reached")));
            QVERIFY2(button->width() >= button->minimumSizeHint().width(),
                     qPrintable(name_of(button) + QStringLiteral(" is cut short")));
        }
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            // A label that wraps grows taller instead of wider, so its width says nothing about
            // lost words.
            if (!label->isVisibleTo(dialog.get()) || label->wordWrap() || label->text().isEmpty()) {
                continue;
            }
            QVERIFY2(label->width() >= label->minimumSizeHint().width(),
                     qPrintable(name_of(label) + QStringLiteral(" is cut short")));
        }
        for (const QLineEdit* field : dialog->findChildren<QLineEdit*>()) {
            // The line edit inside an editable combo box is a child of the combo, and is left out.
            if (!field->isVisibleTo(dialog.get()) || field->placeholderText().isEmpty() ||
                qobject_cast<const QComboBox*>(field->parentWidget()) != nullptr) {
                continue;
            }
            // The hint and the frame's and text margins around it.
            const int needed =
                field->fontMetrics().horizontalAdvance(field->placeholderText()) + 12;
            // A line edit's own size hints ignore its placeholder, so the hint is measured with
            // the field's font. A 150 px hint needs 162 px; a field of 160 fails with "160 of 162
            // px".
            QVERIFY2(
                field->width() >= needed,
                qPrintable(
                    name_of(field) +
                    QStringLiteral(" is cut short: %1 of %2 px").arg(field->width()).arg(needed)));
        }
    }
};

// Supplies main with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestSmallScreen)
#include "test_smallscreen.moc"
