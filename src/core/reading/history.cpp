// Back and forward lists of reading places, bounded in length.
#include "reading/history.h"

#include <algorithm>

void PlaceHistory::left(const Place& place) {
    // An update in place returns before the forward list is cleared, so stepping forward still
    // works after it.
    if (!_back.isEmpty() && _back.last().same_chapter(place) && _back.last().verse == place.verse) {
        _back.last().top = place.top;
        return;
    }
    _forward.clear();
    _back.append(place);
    while (_back.size() > LIMIT) {
        _back.removeFirst();
    }
}

// The place returned is taken out of its list, so the place on view is in neither: with back A, B
// and current C, this returns B and leaves back A, forward C.
std::optional<Place> PlaceHistory::back(const Place& current) {
    if (_back.isEmpty()) {
        return std::nullopt;
    }
    _forward.append(current);
    while (size() > LIMIT) {
        _forward.removeFirst();
    }
    return _back.takeLast();
}

std::optional<Place> PlaceHistory::forward(const Place& current) {
    if (_forward.isEmpty()) {
        return std::nullopt;
    }
    _back.append(current);
    while (size() > LIMIT) {
        _back.removeFirst();
    }
    return _forward.takeLast();
}

void PlaceHistory::forget(const std::function<bool(const Place&)>& gone) {
    // Without a match both lists stay untouched, even neighbours in one chapter at different
    // verses.
    if (std::none_of(_back.cbegin(), _back.cend(), gone) &&
        std::none_of(_forward.cbegin(), _forward.cend(), gone)) {
        return;
    }
    const auto keep = [&gone](QList<Place>& places) {
        QList<Place> kept;
        for (const Place& place : places) {
            // Compared with the last place kept, so A, X, A with X gone becomes a single A, the
            // earlier in the list.
            if (!gone(place) && (kept.isEmpty() || !kept.last().same_chapter(place))) {
                kept.append(place);
            }
        }
        places = std::move(kept);
    };
    keep(_back);
    keep(_forward);
}
