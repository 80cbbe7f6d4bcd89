// Back and forward lists of reading places, bounded in length.
#include "reading/history.h"

void PlaceHistory::left(const Place& place) {
    if (!_back.isEmpty() && _back.last().same_chapter(place) && _back.last().verse == place.verse) {
        return;
    }
    _forward.clear();
    _back.append(place);
    while (_back.size() > LIMIT) {
        _back.removeFirst();
    }
}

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
