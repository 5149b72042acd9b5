/*
 * Turns edit-box text into numbers, triples and dates, and cleans on-screen text. One integer
 * scanner serves both the single number and the three-field reader; it moves the position and
 * writes its result only on success, which is how unread fields keep their 0. Bad input is never
 * reported, only replaced by zeros or limits.
 */
#include "recorder_config/settings_input.h"

#include <cstdio>
#include <limits>

namespace zopt {
namespace {

constexpr int kLeapYearEvery = 4;
constexpr int kMonths = 12;
constexpr std::int32_t kMonthLengths[2][kMonths] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// Compares characters directly, so neither the locale nor a negative char matters, as they would
// with isspace.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One "%d" at |pos|: blanks, sign, at least one digit. False when no digit follows.
bool ScanInt(std::string_view text, size_t& pos, std::int32_t& out) {
    size_t p = pos;
    while (p < text.size() && IsBlank(text[p])) ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    if (p >= text.size() || !IsDigit(text[p])) return false;
    std::int64_t v = 0;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; p < text.size() && IsDigit(text[p]); ++p) {
        // Growth stops once the limit is reached, so the 64-bit value cannot overflow, yet the
        // remaining digits are still consumed. The limit is 2147483648, one above the largest
        // positive result, so that -2147483648 can still be read.
        if (v < kLimit) v = v * 10 + (text[p] - '0');
    }
    if (v > kLimit) v = kLimit;
    v = negative ? -v : v;
    if (v > std::numeric_limits<std::int32_t>::max()) v = std::numeric_limits<std::int32_t>::max();
    out = static_cast<std::int32_t>(v);
    pos = p;
    return true;
}

}  // namespace

std::int32_t ParseLeadingInt(std::string_view text) {
    size_t pos = 0;
    std::int32_t v = 0;
    return ScanInt(text, pos, v) ? v : 0;
}

// "12:30" gives 12, 30, 0 and "12: 30" the same, but "12 :30" gives 12, 0, 0, because a blank
// before the separator ends the reading.
Triple ParseTriple(std::string_view text, char sep) {
    Triple fields{0, 0, 0};
    size_t pos = 0;
    for (size_t k = 0; k < fields.size(); ++k) {
        if (k > 0) {
            // A literal in a scanf format skips nothing before it and must match exactly.
            if (pos >= text.size() || text[pos] != sep) break;
            ++pos;
        }
        if (!ScanInt(text, pos, fields[k])) break;
    }
    return fields;
}

std::string FormatTriple(const Triple& fields, char sep) {
    // Fits three numbers of up to 11 characters ("-2147483648"), two separators and the
    // terminating zero.
    char buf[3 * 12 + 3];
    std::snprintf(buf, sizeof buf, "%02d%c%02d%c%02d", fields[0], sep, fields[1], sep, fields[2]);
    return buf;
}

Triple ClampDate(const Triple& dayMonthYear) {
    auto [day, month, year] = dayMonthYear;
    if (month < 1) month = 1;
    if (month > kMonths) month = kMonths;
    const int leap = (year % kLeapYearEvery == 0) ? 1 : 0;
    // The month must already be clamped here, since it indexes the table. Day 31 of month 2
    // becomes 28 in year 23 and 29 in year 24.
    const std::int32_t days = kMonthLengths[leap][month - 1];
    if (day < 1) day = 1;
    if (day > days) day = days;
    return {day, month, year};
}

std::u16string FilterOsdText(std::u16string_view text) {
    constexpr char16_t kFirstOutsideAscii = 0x80;
    std::u16string out;
    // The limit counts characters read, not kept: 47 characters with 3 outside ASCII give 44.
    for (size_t i = 0; i < text.size() && i < static_cast<size_t>(kOsdEditLooksAt); ++i) {
        const char16_t c = text[i];
        if (c >= kFirstOutsideAscii) continue;
        out += c == u'"' ? u'\'' : c;
    }
    return out;
}

}  // namespace zopt
