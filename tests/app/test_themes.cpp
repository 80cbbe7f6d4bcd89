// The two looks: the style sheet made from each palette is exactly the expected sheet, and
// the chapter and dialog colours come from the same palettes.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>
#include <array>
#include <cmath>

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

double luminance(const QColor& colour) {
    auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The CIE 1976 colour difference: about 2 is the least an eye tells apart side by side;
// from about 10 two tints read as different colours at a glance.
double colour_difference(const QColor& a, const QColor& b) {
    const auto lab = [](const QColor& colour) {
        const auto linear = [](double c) {
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        const double red = linear(colour.redF()), green = linear(colour.greenF()),
                     blue = linear(colour.blueF());
        const double x = (0.4124 * red + 0.3576 * green + 0.1805 * blue) / 0.95047;
        const double y = 0.2126 * red + 0.7152 * green + 0.0722 * blue;
        const double z = (0.0193 * red + 0.1192 * green + 0.9505 * blue) / 1.08883;
        const auto f = [](double t) {
            return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0;
        };
        return std::array<double, 3>{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
    };
    const auto p = lab(a), q = lab(b);
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// Pixels of the rectangle's inside (its border left out) far from the background colour.
int marked_pixels(const QImage& image, const QRect& box, const QColor& background) {
    int marked = 0;
    for (int y = box.top() + 2; y <= box.bottom() - 2; ++y) {
        for (int x = box.left() + 2; x <= box.right() - 2; ++x) {
            if (contrast(image.pixelColor(x, y), background) > 2.0) {
                ++marked;
            }
        }
    }
    return marked;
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

    // The verse a jump marked and the five highlights are six colours a reader tells apart,
    // on the page and from each other; the marked verse most of all, since a highlighted
    // verse can be marked too.
    void marked_verse_and_highlights_are_told_apart_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void marked_verse_and_highlights_are_told_apart() {
        QFETCH(bool, dark);
        const Palette& colours = palette(dark);
        const QColor target(QLatin1String(colours.target_verse));
        const QColor page(QLatin1String(colours.card));
        QVERIFY(colour_difference(target, page) >= 10);
        for (int i = 0; i < HIGHLIGHT_COLOURS; ++i) {
            const QColor highlight(QLatin1String(colours.highlight[i]));
            QVERIFY2(colour_difference(target, highlight) >= 15, colours.highlight[i]);
            QVERIFY2(colour_difference(highlight, page) >= 10, colours.highlight[i]);
            for (int j = i + 1; j < HIGHLIGHT_COLOURS; ++j) {
                QVERIFY2(
                    colour_difference(highlight, QColor(QLatin1String(colours.highlight[j]))) >= 9,
                    colours.highlight[j]);
            }
        }
    }

    // The verse numbers stand out from the page by at least 3:1, as graphics must.
    void verse_numbers_stand_out_from_the_page() {
        for (const bool dark : {false, true}) {
            const Palette& colours = palette(dark);
            QVERIFY(contrast(QColor(QLatin1String(colours.verse_number)),
                             QColor(QLatin1String(colours.card))) >= 3.0);
        }
    }

    void focus_mark_and_check_boxes_are_drawn_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // Drawn as the reader sees them: a keyboard focus mark on buttons, and check box
    // indicators whose border stands out from the window with a mark when checked.
    void focus_mark_and_check_boxes_are_drawn() {
        QFETCH(bool, dark);
        const Palette& colours = palette(dark);
        qApp->setStyleSheet(style_sheet(dark));
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* focused = new QToolButton;
        focused->setText(QStringLiteral("Split"));
        auto* plain = new QToolButton;
        plain->setText(QStringLiteral("Lock"));
        auto* unchecked = new QCheckBox(QStringLiteral("Whole words"));
        auto* checked = new QCheckBox(QStringLiteral("All words"));
        checked->setChecked(true);
        for (QWidget* widget :
             std::initializer_list<QWidget*>{focused, plain, unchecked, checked}) {
            layout->addWidget(widget);
        }
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        focused->setFocus(Qt::TabFocusReason);
        QVERIFY(focused->hasFocus());

        // The middle of each button's left edge: the focus colour on the focused one only.
        const QImage with_focus = focused->grab().toImage();
        const QImage without = plain->grab().toImage();
        const QColor focus_mark(QLatin1String(colours.focus_mark));
        QCOMPARE(with_focus.pixelColor(0, with_focus.height() / 2), focus_mark);
        QCOMPARE(with_focus.pixelColor(1, with_focus.height() / 2), focus_mark);
        QCOMPARE(without.pixelColor(0, without.height() / 2),
                 QColor(QLatin1String(colours.button_border)));
        QVERIFY(contrast(focus_mark, QColor(QLatin1String(colours.button))) >= 3.0);

        const QColor window_colour(QLatin1String(colours.window));
        const QColor field(QLatin1String(colours.field));
        for (QCheckBox* box : {unchecked, checked}) {
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect indicator =
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            const QImage image = box->grab().toImage();
            const QColor border = image.pixelColor(indicator.left(), indicator.center().y());
            QVERIFY2(contrast(border, window_colour) >= 3.0, qPrintable(border.name()));
            QVERIFY2(contrast(border, field) >= 3.0, qPrintable(border.name()));
            const int marked = marked_pixels(image, indicator, field);
            if (box->isChecked()) {
                QVERIFY2(marked >= 8, qPrintable(QString::number(marked)));
            } else {
                QCOMPARE(marked, 0);
            }
        }
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TestThemes)
#include "test_themes.moc"
