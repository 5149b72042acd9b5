#pragma once
// How the recorder settings controls read their texts back: number, time and date edits, the
// check-box bit and item packed into one tag, and the character filter of the on-screen text
// edits. Plain functions, so that the rules are tested without a window.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zopt {

// A leading decimal integer as C's atoi reads it: blanks skipped, an optional sign, the digits up
// to the first other character; no digits give 0. Too many digits saturate instead of wrapping.
std::int32_t ParseLeadingInt(std::string_view text);

// Three numbers separated by |sep| ("h:m:s", "d.m.y"), read as scanf("%d:%d:%d") reads them: the
// reading stops at the first field that does not parse, which keeps 0 like the fields after it.
using Triple = std::array<std::int32_t, 3>;
Triple ParseTriple(std::string_view text, char sep);
// "%02d" of each field joined by |sep|.
std::string FormatTriple(const Triple& fields, char sep);

// Day and month of a date kept inside the calendar: month 1..12, day 1..the month's length. The
// two-digit year is a leap year when it divides by 4 (00 included), tested before its own clamp.
Triple ClampDate(const Triple& dayMonthYear);

// A check box edits one bit of one item: the bit number in the high 8 bits of its tag, the item
// in the low 24.
constexpr std::int32_t CheckBitTag(int item, int bit) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(bit) & 0xFFu) << 24 |
                                     (static_cast<std::uint32_t>(item) & 0xFFFFFFu));
}
constexpr int ItemOfTag(std::int32_t tag) {
    return static_cast<int>(static_cast<std::uint32_t>(tag) & 0xFFFFFFu);
}
constexpr int BitOfTag(std::int32_t tag) {
    return static_cast<int>(static_cast<std::uint32_t>(tag) >> 24);
}
constexpr std::int32_t WithBit(std::int32_t value, int bit, bool on) {
    const std::uint32_t mask = 1u << (bit & 31);
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(on ? (v | mask) : (v & ~mask));
}
constexpr bool BitOf(std::int32_t value, int bit) {
    return ((static_cast<std::uint32_t>(value) >> (bit & 31)) & 1u) != 0;
}

// Characters an on-screen text edit looks at, and the most the user may type into it: the
// recorder keeps 47, and a stored text of 47 is shown whole.
inline constexpr int kOsdEditLooksAt = 47;
inline constexpr int kOsdEditTypedMax = 46;
// The on-screen text as the recorder can stamp it: the first kOsdEditLooksAt characters, a double
// quote turned into an apostrophe, characters outside ASCII dropped.
std::u16string FilterOsdText(std::u16string_view text);

}  // namespace zopt
