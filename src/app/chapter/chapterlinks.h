#pragma once
// The links of a chapter document, "{scheme}:{value}": the verse number's, the edition's
// marks' and the reader's note marker's. The pane acts on them; copying and verse finding
// pass the marks by.

#include <QLatin1String>
#include <QString>
#include <QStringView>

// "bookmark:{verse}" on every verse number.
inline constexpr const char* BOOKMARK_SCHEME = "bookmark";
// "note:{i}" for the chapter apparatus' footnotes[i].
inline constexpr const char* NOTE_SCHEME = "note";
// "xref:{i}" for the cross-reference note whose first target is the apparatus' crossrefs[i].
inline constexpr const char* XREF_SCHEME = "xref";
// "mine:{verse}" on the marker of a verse the reader has a note on.
inline constexpr const char* MY_NOTE_SCHEME = "mine";

// The link of scheme to value.
inline QString chapter_link(const char* scheme, const QString& value) {
    return QLatin1String(scheme) + QLatin1Char(':') + value;
}

// Whether href is a link of scheme.
inline bool is_link_of(QStringView href, const char* scheme) {
    const QLatin1String name(scheme);
    return href.size() > name.size() && href.startsWith(name) && href[name.size()] == u':';
}

// The number a link of scheme carries; 0 when it is of another scheme or carries none.
inline int link_number(QStringView href, const char* scheme) {
    if (!is_link_of(href, scheme)) {
        return 0;
    }
    bool ok = false;
    const int number = href.mid(qsizetype(qstrlen(scheme)) + 1).toInt(&ok);
    return ok ? number : 0;
}

// Whether href is one of the marks' links, which stand beside the text and are no part of it.
inline bool is_mark_link(QStringView href) {
    return is_link_of(href, NOTE_SCHEME) || is_link_of(href, XREF_SCHEME) ||
           is_link_of(href, MY_NOTE_SCHEME);
}
