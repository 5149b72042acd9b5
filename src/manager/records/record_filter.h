#pragma once
// The record filter: which records of the record table the list shows, by bounds on eight
// numeric properties, the record mode and the converted mark; and the packed forms and edit texts
// of the date, time and length bounds.
//
// Packed date = year << 16 | month << 8 | day (two-digit year); packed time = hours << 16 |
// minutes << 8 | seconds, used for the time of day and for a record's length. Both compare as
// signed 32-bit numbers.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zopt {

// The criteria with a lower and an upper bound, in the order the filter dialog lists them.
enum FilterCriterion : int {
    kFilterDate,
    kFilterTime,
    kFilterLength,
    kFilterSizeX,
    kFilterSizeY,
    kFilterVideoBitrate,
    kFilterAudioBitrate,
    kFilterFps,
    kFilterCriterionCount
};

struct FilterBound {
    bool On = false;  // the bound takes part
    int32_t Limit = 0;
};

struct FilterRange {
    FilterBound From;  // fails a value below the limit
    FilterBound To;    // fails a value above the limit
};

struct FilterCriteria {
    std::array<FilterRange, kFilterCriterionCount> Ranges{};
    bool LinearOn = true;  // record modes 0, 1 and 2; the other modes always pass
    bool Loop1On = true;
    bool Loop2On = true;
    bool ShowConverted = true;  // records marked converted pass
};

// The criteria a run starts with: only the length-from bound on, at 00:00:02.
FilterCriteria DefaultFilterCriteria();

// True when record |index| of the record table passes every bound that is on, its record mode is
// allowed, and it is not a converted record while those are hidden. An index at or beyond the
// record count never passes.
bool RecordMatches(uint32_t index, const FilterCriteria& filter);

constexpr int32_t PackDate(int32_t day, int32_t month, int32_t year) {
    return year << 16 | month << 8 | day;
}
constexpr int32_t PackTime(int32_t hours, int32_t minutes, int32_t seconds) {
    return hours << 16 | minutes << 8 | seconds;
}

// Upper bounds of the hours in the time-of-day and length edits.
inline constexpr int32_t kMaxHoursOfDay = 23;
inline constexpr int32_t kMaxLengthHours = 99;

// "dd.mm.yy" of a packed date, "hh:mm:ss" of a packed time (each field two digits at least).
std::string DateText(int32_t packed);
std::string TimeText(int32_t packed);

// A date text ("%d.%d.%d": day, month, year) as a packed date: the month brought into 1..12 and
// the day into the days of that month; the year as read. Numbers the text lacks count as 0.
int32_t ReadDateText(std::string_view text);
// A time text ("%d:%d:%d") as a packed time: minutes and seconds at most 59, hours as read.
int32_t ReadTimeText(std::string_view text);

// What a date edit shows once it is left: the date brought into the calendar as ReadDateText
// does, written back as "dd.mm.yy".
std::string ClampDateText(std::string_view text);
// What a time or length edit shows once it is left: hours at most |max_hours|, minutes and
// seconds at most 59, written back as "hh:mm:ss".
std::string ClampTimeText(std::string_view text, int32_t maxHours);

// Days of |month| (1..12); February has 29 in a year divisible by 4.
int32_t DaysInMonth(int32_t month, int32_t year);

}  // namespace zopt
