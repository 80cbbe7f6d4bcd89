// One passage read from every edition of the store at once.
#include <SQLiteCpp/SQLiteCpp.h>

#include "store/repo.h"
#include "store/sqltext.h"

using sqltext::text_of;

QList<BibleRepo::EditionRange> BibleRepo::verses_in_every_edition(int conical, int chapter,
                                                                  int first, int last) {
    // Every edition comes back, with or without verses, so that a missing passage is one row
    // with a null verse; the verses are found through the primary key, a range per edition.
    const PreparedStatement query = _prepared(
        "SELECT e.edition_id AS edition_id,"
        " COALESCE(bn.name, b.long_name) AS book_name,"
        " v.verse AS verse, v.verse_text AS verse_text "
        "FROM editions AS e "
        "LEFT JOIN books AS b ON b.conical = ?1 "
        "LEFT JOIN book_names AS bn ON bn.edition_id = e.edition_id AND bn.conical = ?1 "
        "LEFT JOIN verses AS v ON v.edition_id = e.edition_id AND v.conical = ?1"
        " AND v.chapter = ?2 AND v.verse BETWEEN ?3 AND ?4 "
        "ORDER BY e.edition_id, v.verse");
    query->bind(1, conical);
    query->bind(2, chapter);
    query->bind(3, first);
    query->bind(4, last);
    const int edition_at = query->getColumnIndex("edition_id");
    const int name_at = query->getColumnIndex("book_name");
    const int verse_at = query->getColumnIndex("verse");
    const int text_at = query->getColumnIndex("verse_text");
    QList<EditionRange> result;
    while (query->executeStep()) {
        const QString edition_id = text_of(query->getColumn(edition_at));
        if (result.isEmpty() || result.last().edition_id != edition_id) {
            result.append(EditionRange{edition_id, text_of(query->getColumn(name_at)), {}});
        }
        const SQLite::Column verse = query->getColumn(verse_at);
        if (!verse.isNull()) {
            result.last().verses.append(Verse{verse.getInt(), text_of(query->getColumn(text_at))});
        }
    }
    return result;
}
