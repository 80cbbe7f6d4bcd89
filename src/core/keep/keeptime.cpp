// UTC ms to and from the export file's ISO 8601 text.
#include "keep/keeptime.h"

#include <cstdio>

namespace keeptime {

namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
qint64 days_from_civil(qint64 y, unsigned m, unsigned d) {
    // The year is counted from March, so a leap day falls at the end of its year: January and
    // February belong to the year before.
    y -= m <= 2;
    // Floor division into 400-year eras of 146097 days. Plain division rounds towards zero, so a
    // negative year is first lowered by 399: -1 gives era -1, not 0.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year from 1 March. The factor 153/5 spreads the 31- and 30-day months: 1 April
    // has month index 1, (153 + 2) / 5 = 31, the length of March.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

// The inverse of days_from_civil, taking the same steps backwards: era, year of era, day of year,
// month.
void civil_from_days(qint64 z, int* y, unsigned* m, unsigned* d) {
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The leap days are taken out before dividing by 365. On the last day of an era, 146096, this
    // gives 146096 - 100 + 4 - 1 = 145999, so year 399; without the last term it would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<int>(static_cast<qint64>(yoe) + era * 400 + (*m <= 2));
}

// Accepts ASCII digits alone, with no sign or blank, and leaves value as it was on failure. The
// callers ask for at most four digits, so the int can't overflow.
bool digits(const std::string& text, std::size_t at, std::size_t count, int* value) {
    if (at + count > text.size()) {
        return false;
    }
    int result = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        result = result * 10 + (text[i] - '0');
    }
    *value = result;
    return true;
}

// value (at most width digits) written into width places, with leading zeros.
void put_digits(char* at, int width, int value) {
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

bool is_leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

std::string to_iso(qint64 ms) {
    // Rounds down, so that rest is never negative: -1 ms gives day -1 and rest 86399999, which is
    // 1969-12-31T23:59:59.999Z.
    const qint64 days = ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
    const qint64 rest = ms - days * 86400000;
    int y = 0;
    unsigned m = 0, d = 0;
    civil_from_days(days, &y, &m, &d);
    const int hour = static_cast<int>(rest / 3600000);
    const int minute = static_cast<int>(rest / 60000 % 60);
    const int second = static_cast<int>(rest / 1000 % 60);
    const int milli = static_cast<int>(rest % 1000);
    if (y < 0 || y > 9999) {
        // No time the program stamps, but written all the same.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", y, m, d, hour,
                      minute, second, milli);
        return buffer;
    }
    // The same by hand: one per item of an export, and snprintf was a quarter of its time.
    std::string text = "0000-00-00T00:00:00.000Z";
    // The offsets are those of the digit groups in the template; the separators between them stay
    // untouched. The year fits its four places because the branch above took the others.
    put_digits(&text[0], 4, y);
    put_digits(&text[5], 2, static_cast<int>(m));
    put_digits(&text[8], 2, static_cast<int>(d));
    put_digits(&text[11], 2, hour);
    put_digits(&text[14], 2, minute);
    put_digits(&text[17], 2, second);
    put_digits(&text[20], 3, milli);
    return text;
}

std::optional<qint64> from_iso(const std::string& text) {
    // YYYY-MM-DDTHH:MM:SS[.mmm]Z
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    // The order matters: the size is tested before text[4] is read, and 20 characters is the
    // shortest form, the one without milliseconds. That also covers text[19] below.
    if (!digits(text, 0, 4, &y) || text.size() < 20 || text[4] != '-' || !digits(text, 5, 2, &mo) ||
        text[7] != '-' || !digits(text, 8, 2, &d) || text[10] != 'T' || !digits(text, 11, 2, &h) ||
        text[13] != ':' || !digits(text, 14, 2, &mi) || text[16] != ':' ||
        !digits(text, 17, 2, &s)) {
        return std::nullopt;
    }
    std::size_t at = 19;
    if (text[at] == '.') {
        if (!digits(text, at + 1, 3, &ms)) {
            return std::nullopt;
        }
        at += 4;
    }
    // The Z must be the last character: index 19 without milliseconds, 23 with them. The size is
    // compared first, so text[at] isn't read past the end.
    if (at + 1 != text.size() || text[at] != 'Z') {
        return std::nullopt;
    }
    static constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes month_days. A leap second (":60") is refused.
    if (mo < 1 || mo > 12 || d < 1 || d > month_days[mo - 1] + (mo == 2 && is_leap(y) ? 1 : 0) ||
        h > 23 || mi > 59 || s > 59) {
        return std::nullopt;
    }
    const qint64 result =
        days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400000 +
        h * 3600000LL + mi * 60000LL + s * 1000LL + ms;
    // The upper bound is exclusive: 2099-12-31T23:59:59.999Z passes, the first millisecond of 2100
    // doesn't.
    if (result < EARLIEST_MS || result >= LATEST_MS) {
        return std::nullopt;
    }
    return result;
}

}  // namespace keeptime
