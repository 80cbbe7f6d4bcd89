#pragma once
// The places one pane has been during the run, for stepping back and forward.

#include <QList>
#include <QString>
#include <optional>

// A reading place: a chapter of an edition, and the verse that was the target there.
struct Place {
    QString edition_id;
    int conical = 1;
    int chapter = 1;
    std::optional<int> verse;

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
    // list is dropped, as in a web browser. The oldest entry goes beyond LIMIT places.
    void left(const Place& place);
    // The place to go back to from current, which itself becomes the first forward entry;
    // nothing when there is no earlier place.
    std::optional<Place> back(const Place& current);
    std::optional<Place> forward(const Place& current);

    bool can_go_back() const { return !_back.isEmpty(); }
    bool can_go_forward() const { return !_forward.isEmpty(); }
    qsizetype size() const { return _back.size() + _forward.size(); }

private:
    QList<Place> _back;     // oldest first
    QList<Place> _forward;  // nearest last
};
