#pragma once
// The random verse dialog.

#include <QDialog>
#include <QMetaType>
#include <optional>

#include "reading/state.h"
#include "store/records.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTextBrowser;

Q_DECLARE_METATYPE(RandomVerse)

// Draws a verse at random from an installed edition and can open it in the active pane. Its
// parts are named "randomEdition", "randomReference", "randomVerse" and "newVerseButton".
class RandomizerDialog : public QDialog {
    Q_OBJECT
public:
    // Built afresh at each opening, with the window as parent.
    RandomizerDialog(AppState& app_state, QWidget* parent = nullptr);

    // The verse shown; none when the edition has none.
    const std::optional<RandomVerse>& current_verse() const { return _current_verse; }

    void pick_random_verse();
    void go_to_current();

Q_SIGNALS:
    // Open the drawn verse: a move of the state, asked of the window.
    void navigation_requested(const StateAction& action);

private:
    AppState& _state;
    std::optional<RandomVerse> _current_verse;
    QComboBox* _edition_combo = nullptr;
    QLabel* _reference = nullptr;
    QTextBrowser* _verse = nullptr;
    QPushButton* _new_verse = nullptr;
};

// The drawn verse as the dialog shows it: the text at the reading size, then the edition's
// name in grey, both HTML-escaped.
QString random_verse_html(const RandomVerse& verse, int font_size, bool dark_mode);
