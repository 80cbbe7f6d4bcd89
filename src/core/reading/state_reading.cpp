// Reading aids on AppState: the reading size, typed references, moves to a given place, the
// verse marked after a move, the top verses kept across runs and the copied reference's name.

#include <QCoreApplication>
#include <algorithm>
#include <utility>

#include "files/jsonfile.h"
#include "files/jsonwriter.h"
#include "reading/state.h"
#include "store/repo.h"

// Turns typed references into places, moves panes to them and keeps track of which verse to mark
// and where the view should open. A typed reference is first read against the book names of the
// store, then checked against one edition for its book, chapter and verse. A move leaves a pending
// verse or a pending top on the pane; mark_verses() turns it into the mark, and the take functions
// hand it out once and clear it. mark_verses() therefore has to run before they do. Sizes, the
// saved view and the edition name for copied references are handled here too.
void AppState::set_font_size(int size) {
    _font_size = std::clamp(size, MIN_FONT_SIZE, MAX_FONT_SIZE);
    save();
}

// Bounds only the value returned; the stored size stays as it is.
int AppState::drawn_font_size() const {
    return std::clamp(_font_size, 1, MAX_DRAWN_FONT_SIZE);
}

// Reads the text without regard to an edition. The book names are loaded on the first call and
// kept for later ones, and _resolve_in() relies on them being there.
std::optional<ReferenceResult> AppState::_parse_reference(const QString& text,
                                                          QString* message) const {
    const auto fail = [message](const QString& why) {
        if (message != nullptr) {
            *message = why;
        }
        return std::nullopt;
    };
    if (!_named_books) {
        _named_books = named_books(*repo);
        // Folded once here rather than at every reference; the first name stays as the
        // store gives it, for messages.
        for (NamedBook& book : *_named_books) {
            for (qsizetype i = 1; i < book.names.size(); ++i) {
                book.names[i] = fold_name(book.names[i]);
            }
            // Names A and B end up as A, folded B, folded A: index 0 stays readable while its
            // folded form is in the list as well.
            book.names.append(fold_name(book.names.first()));
        }
    }
    ReferenceResult result = parse_reference(text, *_named_books);
    switch (result.fault) {
        case ReferenceResult::Fault::Empty:
        case ReferenceResult::Fault::Unreadable:
            return fail(QCoreApplication::translate(
                "Reading", "Type a book and a chapter, such as John 3:16."));
        case ReferenceResult::Fault::NoBook:
            return fail(QCoreApplication::translate("Reading", "No book named \u201C%1\u201D.")
                            .arg(elided_name(result.book_text)));
        // A bad chapter or verse is passed on as a result, because its message needs the book's
        // name in a given edition, which only _resolve_in() looks up.
        case ReferenceResult::Fault::None:
        case ReferenceResult::Fault::NoChapter:
        case ReferenceResult::Fault::NoVerse:
            break;
    }
    return result;
}

std::optional<Reference> AppState::resolve_reference(const QString& text, QString* message) const {
    const std::optional<ReferenceResult> result = _parse_reference(text, message);
    if (!result) {
        return std::nullopt;
    }
    return _resolve_in(*result, _panes[_active_pane].edition_id, message);
}

// Tries the active edition, then the other pane's, then the rest in list order, and returns the
// first match. The result does not say which edition had it.
std::optional<Reference> AppState::resolve_reference_anywhere(const QString& text,
                                                              QString* message) const {
    const std::optional<ReferenceResult> result = _parse_reference(text, message);
    if (!result) {
        return std::nullopt;
    }
    // The active pane's edition says why when no edition has the passage.
    const QString& active = _panes[_active_pane].edition_id;
    if (std::optional<Reference> found = _resolve_in(*result, active, message)) {
        return found;
    }
    QStringList others{_panes[_active_pane < 1 ? 1 : 0].edition_id};
    for (const Edition& edition : _editions) {
        others.append(edition.id);
    }
    for (const QString& edition_id : others) {
        // The other pane's edition may no longer be installed, so it is checked like the rest; the
        // active one has already been tried.
        if (edition_id == active || !has_edition(edition_id)) {
            continue;
        }
        // No message is passed, so a failure here cannot overwrite the reason given for the active
        // edition.
        if (std::optional<Reference> found = _resolve_in(*result, edition_id, nullptr)) {
            // The active edition's failure has already filled the message, and it must not stay
            // beside a successful result.
            if (message != nullptr) {
                message->clear();
            }
            return found;
        }
    }
    return std::nullopt;
}

// Checks book, chapter and verse in that order, so the message names the first thing that is
// missing. It must follow _parse_reference(), which fills the book names read here.
std::optional<Reference> AppState::_resolve_in(const ReferenceResult& result,
                                               const QString& edition_id, QString* message) const {
    const auto fail = [message](const QString& why) {
        if (message != nullptr) {
            *message = why;
        }
        return std::nullopt;
    };
    QString book_name;
    for (const Book& book : repo->books(edition_id)) {
        if (book.conical == result.reference.conical) {
            book_name = book.long_name;
            break;
        }
    }
    // The edition has no name to offer for a book it lacks, so the message takes the first name
    // from the list of all books.
    if (book_name.isEmpty()) {
        QString english;
        for (const NamedBook& book : *_named_books) {
            if (book.conical == result.reference.conical) {
                english = book.names.value(0);
            }
        }
        return fail(
            QCoreApplication::translate("Reading", "%1 has no %2.").arg(edition_id, english));
    }
    // Names and numbers come from outside: each message fills all its places at once, so
    // a name holding "%1" stays as it is.
    const auto no_chapter = [&](const QString& chapter) {
        return fail(QCoreApplication::translate("Reading", "%1 has no chapter %2.")
                        .arg(book_name, chapter));
    };
    const int chapters = repo->chapter_count(edition_id, result.reference.conical);
    // "3 John 15": a book of one chapter cited by its verse alone is answered the same way.
    const bool verse_alone = chapters == 1 && result.chapter_given &&
                             result.fault == ReferenceResult::Fault::None &&
                             !result.reference.verse;
    const auto no_verse = [&](int chapter, const QString& verse) {
        if (verse_alone) {
            return fail(QCoreApplication::translate("Reading", "%1 has no verse %2.")
                            .arg(book_name, verse));
        }
        return fail(QCoreApplication::translate("Reading", "%1 %2 has no verse %3.")
                        .arg(book_name, QString::number(chapter), verse));
    };
    // There is no usable chapter number to fit or compare, so this returns first and quotes the
    // text as typed, shortened.
    if (result.fault == ReferenceResult::Fault::NoChapter) {
        return no_chapter(elided_name(result.number_text));
    }
    const Reference reference = fit_to_book(result, chapters);
    if (reference.chapter < 1 || reference.chapter > chapters) {
        return no_chapter(QString::number(reference.chapter));
    }
    // Comes after the chapter check, so a reference wrong in both is answered about its chapter.
    if (result.fault == ReferenceResult::Fault::NoVerse) {
        return no_verse(reference.chapter, elided_name(result.number_text));
    }
    // Only the first verse has to exist; the end of a range is returned without being looked up.
    if (reference.verse) {
        const QList<Verse> verses = repo->verses(edition_id, reference.conical, reference.chapter);
        const bool present = std::any_of(verses.cbegin(), verses.cend(),
                                         [&](const Verse& v) { return v.num == *reference.verse; });
        if (!present) {
            return no_verse(reference.chapter, QString::number(*reference.verse));
        }
    }
    return reference;
}

// Moves every target pane but leaves each its own edition. Both pending values are overwritten
// even when empty, so a verse from an earlier move cannot linger.
void AppState::go_to_reference(const Reference& reference) {
    for (int index : targets()) {
        PaneState& pane = _panes[index];
        pane.conical = reference.conical;
        pane.chapter = reference.chapter;
        pane.pending_verse = reference.verse;
        pane.pending_last = reference.last_verse;
        _clamp_pane(pane);
    }
    save();
}

// The verse in the place is the marked one, and no top is filled in.
Place AppState::place(int pane_index) const {
    const PaneState& pane = _panes[pane_index];
    return Place{pane.edition_id, pane.conical, pane.chapter,
                 _marked_verses[pane_index < 1 ? 0 : 1]};
}

void AppState::go_to_place(int pane_index, const Place& target) {
    // A place in an edition removed since leads nowhere: the pane would show an edition that
    // is gone, and the settings file would name it.
    if (!has_edition(target.edition_id)) {
        return;
    }
    const int index = pane_index < 1 ? 0 : 1;
    PaneState& pane = _panes[index];
    pane.edition_id = target.edition_id;
    pane.conical = target.conical;
    pane.chapter = target.chapter;
    // A top and a pending verse would both decide where the view opens, so the top wins. The
    // target's verse is not lost: mark_verses() takes it from the pending top.
    pane.pending_verse = target.top ? std::nullopt : target.verse;
    _clamp_pane(pane);
    _pending_tops[index].reset();
    // The top of a chapter the edition no longer has means nothing where the clamp led.
    if (target.top && target.same_chapter(place(index))) {
        _pending_tops[index] = target;
    }
    save();
}

bool AppState::has_edition(const QString& edition_id) const {
    return std::any_of(_editions.cbegin(), _editions.cend(),
                       [&](const Edition& edition) { return edition.id == edition_id; });
}

// Expects the places as they were before the move. A pending verse comes first, then a return to a
// remembered top, which restores its verse or clears the mark if it had none. Otherwise the mark
// goes only when the chapter changed, so a refresh of the same chapter keeps it.
void AppState::mark_verses(const std::array<Place, 2>& before) {
    for (std::size_t index = 0; index < _panes.size(); ++index) {
        const PaneState& pane = _panes[index];
        const Place here = place(static_cast<int>(index));
        const std::optional<Place>& returning = _pending_tops[index];
        if (pane.pending_verse) {
            _marked_verses[index] = pane.pending_verse;
            // The end of the range is used up here, while the pending verse stays for
            // take_pending_verse().
            _marked_last[index] = std::exchange(_panes[index].pending_last, std::nullopt);
        } else if (returning && returning->same_chapter(here)) {
            _marked_verses[index] = returning->verse;
            _marked_last[index].reset();
        } else if (!before[index].same_chapter(here)) {
            _marked_verses[index].reset();
            _marked_last[index].reset();
        }
    }
}

// Marks a single verse at once, or none, and drops the end of any earlier range.
void AppState::mark_verse(int index, std::optional<int> verse) {
    const int at = index < 1 ? 0 : 1;
    _marked_verses[at] = verse;
    _marked_last[at].reset();
}

std::optional<int> AppState::take_pending_verse(int index) {
    return std::exchange(_panes[index].pending_verse, std::nullopt);
}

// A top kept for a chapter the pane has since left is ignored, but not cleared.
std::optional<TopOfView> AppState::pending_top(int index) const {
    const std::optional<Place>& returning = _pending_tops[index];
    if (!returning || !returning->same_chapter(place(index))) {
        return std::nullopt;
    }
    return returning->top;
}

std::optional<TopOfView> AppState::take_pending_top(int index) {
    const std::optional<TopOfView> top = pending_top(index);
    // Cleared even when it did not match, so an outdated top cannot come back if the pane returns
    // to that chapter later.
    _pending_tops[index].reset();
    return top;
}

void AppState::_return_to_saved_tops(ViewRecord record) {
    _saved_view = std::move(record);
    for (std::size_t index = 0; index < _panes.size(); ++index) {
        const std::optional<PaneTop>& top = _saved_view.tops[index];
        const PaneState& pane = _panes[index];
        // A saved top counts only if the pane still shows the same edition, book and chapter. It
        // is stored without a verse, so reopening the view marks nothing.
        if (top && top->edition_id == pane.edition_id && top->conical == pane.conical &&
            top->chapter == pane.chapter) {
            _pending_tops[index] =
                Place{pane.edition_id, pane.conical, pane.chapter, std::nullopt, top->top};
        }
    }
}

void AppState::save_view(const ViewRecord& record) {
    const QString path = view_file_beside(_settings_path);
    if (writer) {
        writer->submit(path, json_written_form(view_record_json(record)));
    } else {
        write_json_file(path, view_record_json(record));
    }
    _saved_view = record;
}

// An id not in the list is returned as it stands, so the copied reference still names its edition.
QString AppState::reference_name(const QString& edition_id) const {
    for (const Edition& edition : _editions) {
        if (edition.id == edition_id) {
            return reference_edition_name(edition);
        }
    }
    return edition_id;
}

QString reference_edition_name(const Edition& edition) {
    // Tabs, line breaks and runs of spaces become single spaces before the checks, so they neither
    // count toward the length nor make the name fail as control characters.
    const QString name = edition.display_name.simplified();
    // A long name would outweigh the verse it follows, and an invisible control or
    // direction character would garble the line: the id says it plainly then.
    const bool plain = std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
    if (name.isEmpty() || name.size() > MAX_REFERENCE_NAME || !plain) {
        return edition.id;
    }
    return name;
}
