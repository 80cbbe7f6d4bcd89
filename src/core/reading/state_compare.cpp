// One passage in every installed edition, and the move to it in one of them.
#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <limits>

#include "reading/state.h"
#include "store/repo.h"

// Gathers one passage from the installed editions into a list of rows for comparison, and turns a
// row into its heading, its text and its copied form. The query first tidies the asked range, then
// pairs what the store returns with an ordered edition list, so an edition without the passage
// still gets a row. The row's methods work from the row alone and never go back to the store. The
// move at the end writes a chosen passage into the active pane and saves it.
QString AppState::EditionPassage::reference() const {
    // Joined, not filled in: a book name may hold "%1" or "%2" of its own.
    QString result = book_name + QLatin1Char(' ') + QString::number(passage.chapter);
    if (!passage.verse) {
        return result;
    }
    result += QLatin1Char(':') + QString::number(*passage.verse);
    if (passage.last_verse && *passage.last_verse > *passage.verse) {
        result += QChar(0x2013) + QString::number(*passage.last_verse);
    }
    return result;
}

// A verse goes without its number only when one was asked for and one was found. If 3 to 5 was
// asked and the edition has only 3, the number stays, so the reader sees which verse it is.
QString AppState::EditionPassage::text() const {
    const bool one_verse =
        passage.verse && (!passage.last_verse || *passage.last_verse <= *passage.verse);
    if (one_verse && verses.size() == 1) {
        return verses.first().text;
    }
    QStringList parts;
    parts.reserve(verses.size());
    for (const Verse& verse : verses) {
        parts.append(QString::number(verse.num) + QLatin1Char(' ') + verse.text);
    }
    return parts.join(QLatin1Char(' '));
}

QString AppState::EditionPassage::shown_text() const {
    if (!verses.isEmpty()) {
        return text();
    }
    return passage.verse
               ? QCoreApplication::translate("Compare", "This edition lacks this verse.")
               : QCoreApplication::translate("Compare", "This edition lacks this chapter.");
}

QString AppState::EditionPassage::copy_text() const {
    return shown_text() + QLatin1Char('\n') + reference() + QStringLiteral(" (") + reference_name +
           QLatin1Char(')');
}

// The range is put in order before the query: chapter 0 becomes 1, and verses 5 to 3 become verse
// 5 alone with no last verse. Each row carries this tidied passage, not the one passed in.
QList<AppState::EditionPassage> AppState::passage_in_every_edition(const Reference& passage) const {
    Reference wanted = passage;
    wanted.chapter = std::max(1, wanted.chapter);
    int first = 1;
    int last = std::numeric_limits<int>::max();
    if (wanted.verse) {
        wanted.verse = std::max(1, *wanted.verse);
        first = *wanted.verse;
        last = std::max(first, wanted.last_verse.value_or(first));
        wanted.last_verse = last > first ? std::optional<int>(last) : std::nullopt;
    } else {
        wanted.last_verse.reset();
    }
    QHash<QString, BibleRepo::EditionRange> found;
    // An edition the store has lost since the list was read still gets a book name.
    QString common_name;
    for (BibleRepo::EditionRange& range :
         repo->verses_in_every_edition(wanted.conical, wanted.chapter, first, last)) {
        if (common_name.isEmpty()) {
            common_name = range.book_name;
        }
        found.insert(range.edition_id, std::move(range));
    }
    // The panes' editions lead, the active one first; then the selector's order.
    QList<Edition> order;
    // Both panes may show the same edition, so each candidate is checked against the order so far
    // and gets one row only.
    for (const int index : {_active_pane < 1 ? 0 : 1, _active_pane < 1 ? 1 : 0}) {
        for (const Edition& edition : _editions) {
            if (edition.id == _panes[index].edition_id &&
                std::none_of(order.cbegin(), order.cend(),
                             [&](const Edition& e) { return e.id == edition.id; })) {
                order.append(edition);
            }
        }
    }
    for (const Edition& edition : _editions) {
        if (std::none_of(order.cbegin(), order.cend(),
                         [&](const Edition& e) { return e.id == edition.id; })) {
            order.append(edition);
        }
    }
    QList<EditionPassage> result;
    result.reserve(order.size());
    for (const Edition& edition : order) {
        // An edition with no range gets an empty one here, which leads to the common book name and
        // the "lacks" wording of shown_text().
        const BibleRepo::EditionRange range = found.value(edition.id);
        result.append(EditionPassage{
            edition, edition_label(edition), reference_edition_name(edition),
            range.book_name.isEmpty() ? common_name : range.book_name, wanted, range.verses});
    }
    return result;
}

void AppState::go_to_passage(const QString& edition_id, const Reference& passage) {
    if (!has_edition(edition_id)) {
        return;
    }
    PaneState& pane = _panes[_active_pane < 1 ? 0 : 1];
    pane.edition_id = edition_id;
    pane.conical = passage.conical;
    pane.chapter = passage.chapter;
    pane.pending_verse = passage.verse;
    pane.pending_last = passage.verse ? passage.last_verse : std::nullopt;
    // The clamp comes before the save, so the place written out is the one the pane settled on.
    _clamp_pane(pane);
    save();
}
