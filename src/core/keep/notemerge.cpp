// The three-way merge of a note's lines, and the form of a conflict kept whole.
#include "keep/notemerge.h"

#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "keep/keeptime.h"
#include "store/keepstore.h"

namespace {

// A change from base to a side: base lines [begin, end) become lines.
struct Hunk {
    qsizetype begin = 0;
    qsizetype end = 0;
    QStringList lines;
};

// Beyond this many cells the line table is not built: the whole differing middle is one
// change, which at worst keeps both texts where finer work would have merged them.
constexpr qsizetype MAX_CELLS = 4'000'000;

std::vector<Hunk> diff(const QStringList& base, const QStringList& side) {
    qsizetype head = 0;
    while (head < base.size() && head < side.size() && base[head] == side[head]) {
        ++head;
    }
    qsizetype tail = 0;
    while (tail < base.size() - head && tail < side.size() - head &&
           base[base.size() - 1 - tail] == side[side.size() - 1 - tail]) {
        ++tail;
    }
    const qsizetype n = base.size() - head - tail;
    const qsizetype m = side.size() - head - tail;
    std::vector<Hunk> hunks;
    if (n == 0 && m == 0) {
        return hunks;
    }
    if (n == 0 || m == 0 || (n + 1) * (m + 1) > MAX_CELLS) {
        hunks.push_back({head, head + n, side.mid(head, m)});
        return hunks;
    }
    // Longest common subsequence lengths from the end.
    std::vector<int> table(static_cast<std::size_t>((n + 1) * (m + 1)), 0);
    const auto at = [&](qsizetype i, qsizetype j) -> int& {
        return table[static_cast<std::size_t>(i * (m + 1) + j)];
    };
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j) {
            at(i, j) = base[head + i] == side[head + j] ? at(i + 1, j + 1) + 1
                                                        : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    qsizetype i = 0, j = 0;
    Hunk open{-1, -1, {}};
    const auto close = [&] {
        if (open.begin >= 0) {
            hunks.push_back(std::move(open));
            open = Hunk{-1, -1, {}};
        }
    };
    const auto touch = [&](qsizetype base_at) {
        if (open.begin < 0) {
            open = Hunk{head + base_at, head + base_at, {}};
        }
    };
    while (i < n || j < m) {
        if (i < n && j < m && base[head + i] == side[head + j]) {
            close();
            ++i;
            ++j;
        } else if (j < m && (i == n || at(i, j + 1) >= at(i + 1, j))) {
            touch(i);
            open.lines.append(side[head + j]);
            ++j;
        } else {
            touch(i);
            ++i;
            open.end = head + i;
        }
    }
    close();
    return hunks;
}

// The side's lines for base [begin, end), given its hunks within it.
QStringList side_part(const QStringList& base, const std::vector<const Hunk*>& hunks,
                      qsizetype begin, qsizetype end) {
    QStringList out;
    qsizetype at = begin;
    for (const Hunk* hunk : hunks) {
        out += base.mid(at, hunk->begin - at);
        out += hunk->lines;
        at = hunk->end;
    }
    out += base.mid(at, end - at);
    return out;
}

// Both sides' changes when none touches one of the other side; nothing otherwise.
std::optional<QStringList> merge_lines(const QStringList& base, const QStringList& a,
                                       const QStringList& b) {
    const std::vector<Hunk> ha = diff(base, a);
    const std::vector<Hunk> hb = diff(base, b);
    QStringList out;
    std::size_t ia = 0, ib = 0;
    qsizetype done = 0;
    while (ia < ha.size() || ib < hb.size()) {
        // A group: the next change, and every change of either side that meets it.
        const bool from_a = ib == hb.size() || (ia < ha.size() && ha[ia].begin <= hb[ib].begin);
        qsizetype begin = from_a ? ha[ia].begin : hb[ib].begin;
        qsizetype end = from_a ? ha[ia].end : hb[ib].end;
        std::vector<const Hunk*> group_a, group_b;
        bool grew = true;
        while (grew) {
            grew = false;
            if (ia < ha.size() && ha[ia].begin <= end && ha[ia].end >= begin) {
                end = std::max(end, ha[ia].end);
                begin = std::min(begin, ha[ia].begin);
                group_a.push_back(&ha[ia++]);
                grew = true;
            }
            if (ib < hb.size() && hb[ib].begin <= end && hb[ib].end >= begin) {
                end = std::max(end, hb[ib].end);
                begin = std::min(begin, hb[ib].begin);
                group_b.push_back(&hb[ib++]);
                grew = true;
            }
        }
        out += base.mid(done, begin - done);
        const QStringList part_a = side_part(base, group_a, begin, end);
        const QStringList part_b = side_part(base, group_b, begin, end);
        if (group_b.empty()) {
            out += part_a;
        } else if (group_a.empty() || part_a == part_b) {
            out += part_b;
        } else {
            return std::nullopt;
        }
        done = end;
    }
    out += base.mid(done);
    return out;
}

const QString MARK = QStringLiteral("\u2014\u2014\u2014");

bool conflict_line(const QString& line) {
    return line.startsWith(MARK + QLatin1Char(' ')) && line.endsWith(QLatin1Char(' ') + MARK);
}

// Whether every line of part appears in whole, in the same order; the marked lines of
// conflicts set out before do not count, as each side names the other's texts its own way.
bool holds_in_order(const QStringList& whole, const QStringList& part) {
    qsizetype at = 0;
    const auto skip = [&] {
        while (at < part.size() && conflict_line(part[at])) {
            ++at;
        }
    };
    skip();
    for (const QString& line : whole) {
        if (at < part.size() && line == part[at]) {
            ++at;
            skip();
        }
    }
    return at == part.size();
}

QString plain_origin(const QString& origin) {
    QString out;
    for (const QChar c : origin) {
        out += c.isPrint() ? c : QChar(u'\uFFFD');
    }
    return out.left(100);
}

}  // namespace

QString note_conflict_line(const QString& origin, qint64 changed_at) {
    // "2026-12-18T09:40:12.345Z" read as "2026-12-18 09:40 UTC".
    const QString when = QString::fromStdString(keeptime::to_iso(changed_at));
    return QStringLiteral("%1 %2 \u00B7 %3 %4 UTC %1")
        .arg(MARK, plain_origin(origin), when.left(10), when.mid(11, 5));
}

std::optional<QString> merge_note_texts(const QString& base, const NoteSide& local,
                                        const NoteSide& incoming) {
    const QStringList base_lines = base.isEmpty() ? QStringList() : base.split(QLatin1Char('\n'));
    const QStringList a = local.text.split(QLatin1Char('\n'));
    const QStringList b = incoming.text.split(QLatin1Char('\n'));
    QString result;
    if (const auto merged = merge_lines(base_lines, a, b)) {
        result = merged->join(QLatin1Char('\n'));
    } else if (holds_in_order(b, a) || holds_in_order(a, b)) {
        // One side has set out the conflict already: its text stands. When each holds the
        // other (the same texts, marked apart), the same one stands on both sides.
        if (!holds_in_order(a, b)) {
            result = incoming.text;
        } else if (!holds_in_order(b, a)) {
            result = local.text;
        } else {
            result = std::min(local.text, incoming.text);
        }
    } else {
        const bool local_first = std::make_pair(local.changed_at, local.text) <
                                 std::make_pair(incoming.changed_at, incoming.text);
        const NoteSide& first = local_first ? local : incoming;
        const NoteSide& second = local_first ? incoming : local;
        result = first.text + QLatin1Char('\n') +
                 note_conflict_line(second.origin, second.changed_at) + QLatin1Char('\n') +
                 second.text;
    }
    if (result.isEmpty() || result.size() > keepstore::MAX_NOTE_CHARS) {
        return std::nullopt;
    }
    return result;
}
