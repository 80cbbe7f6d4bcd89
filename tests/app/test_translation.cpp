// The interface language: Spanish from the system locale, English left exactly as it is.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "appfixture.h"
#include "look/language.h"
#include "store/keepstore.h"
#include "testutil.h"

namespace {

// Looks through all descendants of the window, not just its direct children. When no tool button
// has the name, the result is a text such as "<no splitButton>", so the QCOMPARE that called it
// fails with the missing name in its message.
QString tool_text(QWidget* window, const char* name) {
    auto* button = window->findChild<QToolButton*>(QLatin1String(name));
    return button != nullptr ? button->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

bool has_button(QWidget* dialog, const QString& text) {
    return appfix::button(dialog, text) != nullptr;
}

// The match is exact: QCheckBox::text() gives the label with any mnemonic ampersand still in it,
// so a label written as "&Modo oscuro" would not be found as "Modo oscuro".
bool has_check_box(QWidget* dialog, const QString& text) {
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
        if (box->text() == text) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Each in-process test makes its own InterfaceLanguage and installs it before it builds any
// widget, so that texts set during construction already come out in the chosen language. Slots
// ending in _data fill the table for the slot of the same name without that ending, which QtTest
// then runs once per row.
class TestTranslation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The process starts with a Spanish system locale (see main): the language is found the
    // way the program finds it, and the window and its dialogs speak Spanish.
    void system_spanish_reaches_the_window() {
        InterfaceLanguage language;
        // Checked before install(), so a wrong choice of language shows up here and not as a row
        // of untranslated labels further down.
        QCOMPARE(language.language(), QStringLiteral("es"));
        language.install();
        appfix::Fixture fixture(appfix::Texts::Dialogs);
        fixture.build();
        QWidget* window = fixture.window.get();
        QCOMPARE(tool_text(window, "splitButton"), QStringLiteral("Dividir"));
        QCOMPARE(tool_text(window, "lockButton"), QStringLiteral("Enlazar"));
        QCOMPARE(tool_text(window, "searchButton"), QStringLiteral("Buscar"));
        QCOMPARE(tool_text(window, "bookmarksButton"), QStringLiteral("Marcadores"));
        QCOMPARE(tool_text(window, "randomButton"), QStringLiteral("Al azar"));
        QCOMPARE(tool_text(window, "settingsButton"), QStringLiteral("Ajustes"));
        // The key name inside the brackets has to be Spanish too, not just the word before it.
        QCOMPARE(window->findChild<QToolButton*>(QStringLiteral("backButton"))->toolTip(),
                 QStringLiteral("Atrás (Alt+Izquierda)"));

        const auto settings = fixture.make<SettingsDialog>();
        QCOMPARE(settings->windowTitle(), QStringLiteral("Ajustes"));
        QVERIFY(has_button(settings.get(), QStringLiteral("Listo")));
        QVERIFY(has_button(settings.get(), QStringLiteral("Quitar la edición elegida")));
        QVERIFY(has_check_box(settings.get(), QStringLiteral("Modo oscuro")));
        // Without a name, findChild gives the first line edit it meets. Another one placed ahead
        // of the download address in the dialog would be compared instead.
        QCOMPARE(settings->findChild<QLineEdit*>()->placeholderText(),
                 QStringLiteral("Dirección de descarga (.db)"));

        const auto bookmarks = fixture.make<BookmarksDialog>();
        QCOMPARE(bookmarks->windowTitle(), QStringLiteral("Marcadores"));
        QVERIFY(has_button(bookmarks.get(), QStringLiteral("Cerrar")));
        QVERIFY(has_button(bookmarks.get(), QStringLiteral("Quitar el marcador elegido")));
    }

    // Messages made in the core go through the same catalogue.
    void core_messages_follow() {
        InterfaceLanguage language;
        language.install();
        appfix::Fixture fixture(appfix::Texts::Dialogs);
        fixture.build();
        try {
            fixture.state->remove_edition(QStringLiteral("NONE"));
            // QFAIL records the failure and leaves the test function, so the catch block below
            // runs only when the call really threw.
            QFAIL("removing an absent edition succeeded");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("No hay ninguna edición NONE que quitar."));
        }
        try {
            // One character over the limit is the shortest note that must be refused, so this also
            // pins the exact boundary.
            fixture.state->set_note(1, 1, 1, QString(keepstore::MAX_NOTE_CHARS + 1, QChar('x')));
            QFAIL("a note over the limit was kept");
        } catch (const std::exception& e) {
            // The number goes in through %1 and not %L1, so it must appear as plain digits with no
            // thousands separator.
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("La nota es demasiado larga: %1 caracteres como máximo.")
                         .arg(keepstore::MAX_NOTE_CHARS));
        }
    }

    // Qt's own buttons follow when its catalogue is installed.
    void standard_buttons_follow() {
        InterfaceLanguage language;
        // Qt's own translations are installed separately from the program's, so their absence says
        // nothing about this code. QSKIP leaves the test here and counts it as skipped, not
        // failed.
        if (!language.has_qt_catalogue()) {
            QSKIP("Qt's Spanish catalogue is not installed here");
        }
        language.install();
        // The box is never shown; creating it is enough to give its standard buttons their texts.
        // It has to come after install(), and the ampersand in the expected text is the keyboard
        // mnemonic.
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                        QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Sí"));
    }

    // Which locales get which language: the first preferred language decides, English and C
    // load nothing, a regional variant falls back to its language, others stay in English.
    void language_of_locale_data() {
        // Column names and types must match the QFETCH lines in language_of_locale, and the order
        // must match the values streamed in row().
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("split");
        QTest::addColumn<QString>("close");
        const QString english[] = {QString(), QStringLiteral("Split"), QStringLiteral("Close")};
        const QString spanish[] = {QStringLiteral("es"), QStringLiteral("Dividir"),
                                   QStringLiteral("Cerrar")};
        // Each array holds language, split text and close text, in that order. Taking it by
        // reference to exactly three elements lets the compiler reject an array of another length.
        auto row = [](const char* name, const char* locale, const QString(&texts)[3]) {
            QTest::newRow(name) << QString::fromLatin1(locale) << texts[0] << texts[1] << texts[2];
        };
        row("C", "C", english);
        row("English", "en_US", english);
        row("British English", "en_GB", english);
        row("Spanish", "es_ES", spanish);
        // No es_MX result is expected as such: the language must come out as "es", with the same
        // texts as for es_ES.
        row("Mexican Spanish", "es_MX", spanish);
        row("plain Spanish", "es", spanish);
        // An unsupported language expects the same values as English, so the process's own Spanish
        // environment must not leak in here.
        row("French, no catalogue", "fr_FR", english);
    }
    void language_of_locale() {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QFETCH(QString, split);
        QFETCH(QString, close);
        // The braces matter: with round brackets this line would declare a function named chosen
        // that takes a QLocale. The locale passed in has to win over the Spanish environment set
        // in main, which the English rows prove.
        InterfaceLanguage chosen{QLocale(locale)};
        QCOMPARE(chosen.language(), language);
        chosen.install();
        appfix::Fixture fixture(appfix::Texts::Dialogs);
        fixture.build();
        QCOMPARE(tool_text(fixture.window.get(), "splitButton"), split);
        const auto bookmarks = fixture.make<BookmarksDialog>();
        // The wanted text is passed as the message, so a failing row names the button it did not
        // find.
        QVERIFY2(has_button(bookmarks.get(), close), qPrintable(close));
    }

    // The real program under a system language: --help answers before any window, so it
    // shows that the choice is made from the environment alone.
    void help_follows_environment_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("first_line");
        QTest::newRow("C") << "C.UTF-8"
                           << ""
                           << "Usage: viravedad [Qt options]";
        QTest::newRow("English") << "en_US.UTF-8"
                                 << ""
                                 << "Usage: viravedad [Qt options]";
        QTest::newRow("Spanish") << "es_ES.UTF-8"
                                 << ""
                                 << "Uso: viravedad [opciones de Qt]";
        // LANGUAGE is a colon-separated list in order of preference and outranks LANG for
        // messages. With "en:es" English comes first, so the help is English although LANG is
        // Spanish.
        QTest::newRow("English preferred") << "es_ES.UTF-8"
                                           << "en:es"
                                           << "Usage: viravedad [Qt options]";
    }
    void help_follows_environment() {
        QFETCH(QString, lang);
        QFETCH(QString, language);
        QFETCH(QString, first_line);
        // A copy of this process's environment, which main has made Spanish. Without the changes
        // below, the program would inherit that in every row.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL outranks LC_MESSAGES, and both outrank LANG. Either one left in place would hide
        // the row's LANG value.
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        env.insert(QStringLiteral("LANG"), lang);
        // Set in every row, so the "es" from main never reaches the program.
        env.insert(QStringLiteral("LANGUAGE"), language);
        const testutil::Run program = testutil::run_program(QStringLiteral(VIRAVEDAD_EXE),
                                                            {QStringLiteral("--help")}, 30000, env);
        // Comes before the exit code and the output, which mean little for a run that did not end.
        QVERIFY(program.ended);
        QCOMPARE(program.exit_code, 0);
        QString out = program.out;
        // The name the program was started by, whatever folder holds it.
        out.replace(QStringLiteral(VIRAVEDAD_EXE), QStringLiteral("viravedad"));
        QCOMPARE(out.section(QLatin1Char('\n'), 0, 0), first_line);
        // Spanish rows compare the first line only. For English, section() from field 1 returns
        // all that follows the first line break, including the final one, so a changed space or a
        // missing last newline fails the test.
        if (first_line.startsWith(QLatin1String("Usage"))) {
            // The English help, to the character.
            QCOMPARE(
                out.section(QLatin1Char('\n'), 1),
                QStringLiteral("Vira Vedad, a scripture reader: editions side by side, bookmarks "
                               "and notes, search, reading aloud.\n\n  -h, --help     show this "
                               "help and exit\n"
                               "  --version      show the version and exit\n\n"
                               "Any other option goes to Qt (for example -platform, -style).\n"));
        }
    }
};

// Written out instead of using QTEST_MAIN, because the environment has to be in place before
// QApplication is constructed.
int main(int argc, char** argv) {
    // A Spanish desktop, set the way a session sets it, before anything reads the locale.
    qputenv("LANG", "es_ES.UTF-8");
    // Outranks any LC_MESSAGES or other LC_ variable of the machine running the tests, so the
    // result does not depend on its settings.
    qputenv("LC_ALL", "es_ES.UTF-8");
    // Needed beside LC_ALL, since a LANGUAGE list inherited from the session would otherwise still
    // decide the message language.
    qputenv("LANGUAGE", "es");
    QApplication app(argc, argv);
    TestTranslation test;
    // QApplication has already taken its own options out of argv, so QtTest sees the rest. The
    // exit code is nonzero when a test fails.
    return QTest::qExec(&test, argc, argv);
}

#include "test_translation.moc"
