// The two looks: the style sheet made from each palette is exactly the expected sheet, and
// the chapter and dialog colours come from the same palettes.

#include <QFile>
#include <QTest>

#include "look/themes.h"
#include "window/readerpane.h"

namespace {

QString expected_sheet(const char* name) {
    QFile file(QStringLiteral(VIRAVEDAD_THEME_DATA "/%1.qss").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace

class TestThemes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sheet_is_exactly_the_expected_one_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("expected");
        QTest::newRow("light") << false << expected_sheet("light");
        QTest::newRow("dark") << true << expected_sheet("dark");
    }

    void sheet_is_exactly_the_expected_one() {
        QFETCH(bool, dark);
        QFETCH(QString, expected);
        QVERIFY(!expected.isEmpty());
        const QString made = style_sheet(dark);
        // Line by line first, so a difference names the line it is in.
        const QStringList made_lines = made.split(QLatin1Char('\n'));
        const QStringList expected_lines = expected.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < std::min(made_lines.size(), expected_lines.size()); ++i) {
            QCOMPARE(made_lines[i], expected_lines[i]);
        }
        QCOMPARE(made, expected);
    }

    void chapter_colours_follow_the_palette_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void chapter_colours_follow_the_palette() {
        QFETCH(bool, dark);
        const Palette& colours = palette(dark);
        const QString html =
            chapter_html({Verse{1, QStringLiteral("Text")}}, {1}, "literata", 16, dark);
        for (const char* colour : {colours.chapter_text, colours.verse_number,
                                   colours.bookmarked_number, colours.empty_note}) {
            QVERIFY2(html.contains(QLatin1String(colour)), colour);
        }
        QVERIFY(QLatin1String(palette(true).chapter_text) !=
                QLatin1String(palette(false).chapter_text));
    }
};

QTEST_MAIN(TestThemes)
#include "test_themes.moc"
