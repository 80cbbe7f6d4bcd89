#pragma once
// The places one pane has been during the run, for stepping back and forward.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The verse at the top of a pane's view, and how many pixels the view is scrolled into it
// (negative above the first verse).
struct TopOfView {
    int verse = 1;
    int offset = 0;

    bool operator==(const TopOfView&) const = default;
};

// A reading place: a chapter of an edition, the verse that was the target there, and the
// top of the view when the pane left it, to return to.
struct Place {
    QString edition_id;
    int conical = 1;
    int chapter = 1;
    std::optional<int> verse;
    std::optional<TopOfView> top = std::nullopt;

    // Places are the same chapter whatever verse was marked in it.
    bool same_chapter(const Place& other) const {
        return edition_id == other.edition_id && conical == other.conical &&
               chapter == other.chapter;
    }
};

// Back and forward lists of one pane. Kept in memory only.
class PlaceHistory {
public:
    static constexpr qsizetype LIMIT = 100;

    // The pane left place for another: it becomes the latest back entry, and the forward
    // list is dropped, as in a web browser. The oldest entry goes beyond LIMIT places. Left
    // again from the same chapter and verse, the entry only takes the new top of the view.
    void left(const Place& place);
    // The place to go back to from current, which itself becomes the first forward entry;
    // nothing when there is no earlier place.
    std::optional<Place> back(const Place& current);
    std::optional<Place> forward(const Place& current);

    bool can_go_back() const { return !_back.isEmpty(); }
    bool can_go_forward() const { return !_forward.isEmpty(); }
    qsizetype size() const { return _back.size() + _forward.size(); }
    // Drops every place, back and forward, for which gone says so (its edition was removed),
    // and then the second of two neighbours in the same chapter.
    void forget(const std::function<bool(const Place&)>& gone);

private:
    QList<Place> _back;     // oldest first
    QList<Place> _forward;  // nearest last
};
