// File times as ISO 8601 texts in UTC.
#include "fileprops_UtcText.h"

namespace fileprops {

namespace {

// The calendar date of a day counted from 1970-01-01 (proleptic Gregorian), by the
// era arithmetic that needs no table and no loop.
void civilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
    // Counting from 0000-03-01 (719468 days before 1970-01-01) puts each leap day at the end of
    // its year; an era is 400 years of 146097 days.
    days += 719468;
    // Floor division for days before the epoch: one day before 0000-03-01 falls in era -1, not 0.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = unsigned(days - era * 146097);
    // Takes out the leap days of every 4, 100 and 400 years; the last day of an era (146096) still
    // gives year 399.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Example: dayOfYear 0 gives shifted 0, March 1; dayOfYear 306 gives shifted 10, so month 1,
    // day 1 and the year moves on by one.
    const unsigned shifted = (5 * dayOfYear + 2) / 153;  // months from March
    day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    month = shifted < 10 ? shifted + 3 : shifted - 9;
    year = int64_t(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

// Zeros go in front up to width: year 987 gives "0987", month 3 gives "03".
void appendPadded(std::string& out, int64_t value, int width) {
    const std::string digits = std::to_string(value);
    if (int(digits.size()) < width) out.append(size_t(width) - digits.size(), '0');
    out += digits;
}

}  // namespace

std::string utcText(uint64_t fileTime, uint32_t nanoseconds) {
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    // The division drops the sub-second part of the file time; nanoseconds supplies it.
    const int64_t seconds = int64_t(fileTime / 10000000ULL) - kSecondsFrom1601To1970;
    // Floor division again: seconds -1 give day -1 and inDay 86399, 23:59:59 of 1969-12-31.
    const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const int64_t inDay = seconds - days * 86400;
    int64_t year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    std::string out;
    out.reserve(32);
    appendPadded(out, year, 4);
    out += '-';
    appendPadded(out, month, 2);
    out += '-';
    appendPadded(out, day, 2);
    out += 'T';
    appendPadded(out, inDay / 3600, 2);
    out += ':';
    appendPadded(out, inDay / 60 % 60, 2);
    out += ':';
    appendPadded(out, inDay % 60, 2);
    // A value of 0, or one outside the range, writes no fraction.
    if (nanoseconds > 0 && nanoseconds < 1000000000u) {
        std::string fraction;
        // Example: 500000000 is padded to "500000000" and its trailing zeros cut, giving ".5".
        appendPadded(fraction, nanoseconds, 9);
        while (fraction.back() == '0') fraction.pop_back();
        out += '.';
        out += fraction;
    }
    out += 'Z';
    return out;
}

}  // namespace fileprops
