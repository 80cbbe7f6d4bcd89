// The edition's apparatus behind AppState: the options of how it shows, and what a chapter
// carries.
#include <QHash>
#include <QSet>
#include <algorithm>

#include "files/jsonfile.h"
#include "files/jsonwriter.h"
#include "reading/state.h"
#include "store/repo.h"

void AppState::set_reading_options(const ReadingOptions& options) {
    _reading_options = options;
    if (_read_only) {
        return;
    }
    const QString path = reading_file_beside(_settings_path);
    if (writer) {
        writer->submit(path, json_written_form(reading_options_json(options)));
    } else {
        write_json_file(path, reading_options_json(options));
    }
}

ChapterApparatus AppState::apparatus(int pane_index) const {
    const PaneState& pane = _panes[pane_index < 1 ? 0 : 1];
    if (!_apparatus_reader) {
        _apparatus_reader = std::make_unique<ApparatusReader>(repo->connection());
    }
    ChapterApparatus found =
        _apparatus_reader->chapter(pane.edition_id, pane.conical, pane.chapter);
    if (found.empty()) {
        return found;
    }
    // A mark or span beyond its verse's end, or on a verse the chapter lacks, is left out.
    QHash<int, int> lengths;
    for (const Verse& verse : repo->verses(pane.edition_id, pane.conical, pane.chapter)) {
        lengths.insert(verse.num, static_cast<int>(verse.text.toUcs4().size()));
    }
    const auto beyond = [&](int verse, int offset) {
        const auto length = lengths.constFind(verse);
        return length == lengths.cend() || offset > *length;
    };
    found.footnotes.removeIf([&](const Footnote& note) { return beyond(note.verse, note.offset); });
    found.crossrefs.removeIf([&](const CrossRef& ref) { return beyond(ref.verse, ref.offset); });
    found.spans.removeIf([&](const Span& span) { return beyond(span.verse, span.end); });
    if (found.crossrefs.isEmpty()) {
        return found;
    }
    // A target in a book the edition lacks would lead nowhere: it keeps its printed text.
    QSet<int> books;
    for (const Book& book : repo->books(pane.edition_id)) {
        books.insert(book.conical);
    }
    for (CrossRef& ref : found.crossrefs) {
        if (ref.has_target() && !books.contains(ref.target_conical)) {
            ref.target_conical = ref.target_chapter = ref.target_verse = ref.target_last = 0;
        }
    }
    return found;
}

QList<Verse> AppState::passage(const QString& edition_id, int conical, int chapter, int first,
                               int last) const {
    QList<Verse> verses;
    for (const Verse& verse : repo->verses(edition_id, conical, chapter)) {
        if (verse.num >= first && verse.num <= std::max(first, last)) {
            verses.append(verse);
            if (verses.size() >= MAX_PASSAGE_VERSES) {
                break;
            }
        }
    }
    return verses;
}
