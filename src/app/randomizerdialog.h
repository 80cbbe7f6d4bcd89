#pragma once

#include <QDialog>
#include <QMetaType>
#include <optional>

#include "repo.h"

class MainWindow;
class QComboBox;
class QLabel;
class QPushButton;
class QTextBrowser;

Q_DECLARE_METATYPE(RandomVerse)

// Draws a verse at random from an installed edition and can open it in the active pane.
class RandomizerDialog : public QDialog {
    Q_OBJECT
public:
    // Built afresh at each opening, with the window as parent.
    explicit RandomizerDialog(MainWindow& window);

    MainWindow& window;
    std::optional<RandomVerse> current_verse;
    QComboBox* edition_combo = nullptr;
    QLabel* reference = nullptr;
    QTextBrowser* verse = nullptr;
    QPushButton* new_verse = nullptr;

    void pick_random_verse();
    void go_to_current();
};

// The drawn verse as the dialog shows it: the text at the reading size, then the edition's
// name in grey, both HTML-escaped.
QString random_verse_html(const RandomVerse& verse, int font_size, bool dark_mode);
