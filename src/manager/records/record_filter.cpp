/*
 * Decides whether a record passes the filter, and converts the filter's date and time bounds
 * between edit text and packed numbers. RecordMatches() turns the record into one integer per
 * criterion through RecordValue() and compares it with the bounds that are on, then checks the
 * mode and the converted mark. Packed values put the most significant field highest, so one
 * integer comparison orders whole dates or times. The text functions share ReadThreeNumbers() for
 * parsing and FormatThree() for writing.
 */
#include "manager/records/record_filter.h"

#include <array>
#include <cstdio>
#include <limits>

#include "recordings/record_table.h"

namespace zopt {
namespace {

constexpr char kDateSeparator = '.';
constexpr char kTimeSeparator = ':';
constexpr int32_t kMaxMinutes = 59;
constexpr int32_t kMaxSeconds = 59;
constexpr int32_t kMonthsInYear = 12;
constexpr int32_t kFebruary = 2;
constexpr int32_t kLeapYearCycle = 4;

// The low three bits of a record's flags hold its mode: flags of 0x0A give 2, which is kModeLoop2.
constexpr uint32_t kModeMask = 0x07;
constexpr uint32_t kModeLinear = 0;
constexpr uint32_t kModeLoop1 = 1;
constexpr uint32_t kModeLoop2 = 2;

constexpr uint64_t kMsPerSecond = 1000;
constexpr uint64_t kSecondsPerMinute = 60;
constexpr uint64_t kSecondsPerHour = 3600;
constexpr uint32_t kBitsPerKilobit = 1000;
constexpr uint32_t kFramePeriodClock = 90000;  // frame periods count 1/90000 s

// Packed fields: a byte each.
constexpr int kLowShift = 0;
constexpr int kMiddleShift = 8;
constexpr int kHighShift = 16;
constexpr int32_t kFieldMask = 0xFF;

// Three numbers read as "%d<separator>%d<separator>%d" reads them: blanks before a number are
// skipped, a sign is taken, digits are read; the separator must follow at once. Numbers the text
// lacks stay 0.
std::array<int32_t, 3> ReadThreeNumbers(std::string_view text, char separator) {
    // Starting from zeros lets the loop stop at the first thing it cannot read: "12 .5" gives 12,
    // 0, 0, because a blank stands where the separator must be.
    std::array<int32_t, 3> numbers{};
    size_t at = 0;
    for (size_t n = 0; n < numbers.size(); ++n) {
        if (n > 0) {
            if (at >= text.size() || text[at] != separator) break;
            ++at;
        }
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        bool negative = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
        const size_t digitsStart = at;
        int64_t value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Digits past the 32-bit range are skipped but still consumed, so the separator after
            // them is found. The value stops growing at 21474836479 at the latest, well within 64
            // bits.
            if (value <= std::numeric_limits<int32_t>::max()) value = value * 10 + (text[at] - '0');
            ++at;
        }
        if (at == digitsStart) break;
        if (value > std::numeric_limits<int32_t>::max())
            value = std::numeric_limits<int32_t>::max();
        numbers[n] = static_cast<int32_t>(negative ? -value : value);
    }
    return numbers;
}

struct Date {
    int32_t day, month, year;
};

Date ReadDate(std::string_view text) {
    const auto n = ReadThreeNumbers(text, kDateSeparator);
    Date d{n[0], n[1], n[2]};
    // The month is settled before the day, because the day's limit depends on it. "31.2.23"
    // becomes 28.02.23, and an empty text becomes 01.01.00.
    if (d.month < 1) d.month = 1;
    if (d.month > kMonthsInYear) d.month = kMonthsInYear;
    if (d.day < 1) d.day = 1;
    const int32_t days = DaysInMonth(d.month, d.year);
    if (d.day > days) d.day = days;
    return d;
}

std::string FormatThree(const char* format, int32_t a, int32_t b, int32_t c) {
    // The first call only measures: %02d is a minimum width, so a field of 100 takes three
    // characters. The extra byte holds the terminator and is cut off again below.
    const int length = std::snprintf(nullptr, 0, format, a, b, c);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, a, b, c);
    text.resize(static_cast<size_t>(length));
    return text;
}

// PackTime(1, 2, 3) is 0x010203: shift 16 gives 1, shift 8 gives 2 and shift 0 gives 3.
int32_t Field(int32_t packed, int shift) {
    return (packed >> shift) & kFieldMask;
}

// The record's figure that criterion |c| bounds.
int32_t RecordValue(const RecordInfo& r, FilterCriterion c) {
    switch (c) {
        case kFilterDate:
            return PackDate(r.Date.Day, r.Date.Month, r.Date.Year);
        case kFilterTime:
            return PackTime(r.Time.Hours, r.Time.Minutes, r.Time.Seconds);
        case kFilterLength: {
            // Part seconds are dropped: 3723500 ms is 3723 s, packed as 1 h, 2 min, 3 s. A record
            // of 1999 ms counts as 1 s and so fails the default lower bound of 2 s.
            const uint64_t s = r.LengthMs / kMsPerSecond;
            // Hours are not limited to a byte: a long length gives a large packed value.
            const uint32_t hours = static_cast<uint32_t>(s / kSecondsPerHour);
            return PackTime(static_cast<int32_t>(hours),
                            static_cast<int32_t>((s / kSecondsPerMinute) % kSecondsPerMinute),
                            static_cast<int32_t>(s % kSecondsPerMinute));
        }
        case kFilterSizeX:
            return r.Width;
        case kFilterSizeY:
            return r.Height;
        case kFilterVideoBitrate:
            // The division rounds down, so 64999 bit/s counts as 64 and still passes an upper
            // bound of 64.
            return static_cast<int32_t>(r.VideoBitrate / kBitsPerKilobit);
        case kFilterAudioBitrate:
            return static_cast<int32_t>(r.AudioBitrate / kBitsPerKilobit);
        case kFilterFps: {
            // Rounded to whole frames per second; audio-only records are tested too.
            const uint32_t period = r.FramePeriod;
            // A period of 0 would divide by zero below; the 0 returned instead fails a lower bound
            // of 1 when that is on.
            if (period == 0) return 0;
            // Adding half the period rounds to nearest: a period of 3003 gives 91501 / 3003 = 30,
            // where plain division would give 29.
            return static_cast<int32_t>((period / 2 + kFramePeriodClock) / period);
        }
        case kFilterCriterionCount:
            break;
    }
    return 0;
}

}  // namespace

FilterCriteria DefaultFilterCriteria() {
    FilterCriteria f;
    // Limits are filled in for bounds that are off too, so switching one on without editing it
    // applies the limit given here.
    f.Ranges[kFilterDate] = {{false, PackDate(1, 1, 0)}, {false, PackDate(31, 12, 99)}};
    f.Ranges[kFilterTime] = {{false, PackTime(0, 0, 0)}, {false, PackTime(23, 59, 59)}};
    f.Ranges[kFilterLength] = {{true, PackTime(0, 0, 2)}, {false, PackTime(99, 59, 59)}};
    f.Ranges[kFilterSizeX] = {{false, 96}, {false, 720}};
    f.Ranges[kFilterSizeY] = {{false, 96}, {false, 576}};
    f.Ranges[kFilterVideoBitrate] = {{false, 64}, {false, 1024}};
    f.Ranges[kFilterAudioBitrate] = {{false, 32}, {false, 128}};
    f.Ranges[kFilterFps] = {{false, 1}, {false, 30}};
    return f;
}

bool RecordMatches(uint32_t index, const FilterCriteria& filter) {
    // Must come first, since the index is used on the table directly below.
    if (index >= GetRecordCount()) return false;
    const RecordInfo& r = GetRecordTable()[index];
    bool ok = true;
    for (int c = 0; c < kFilterCriterionCount; ++c) {
        const FilterRange& range = filter.Ranges[c];
        const int32_t value = RecordValue(r, static_cast<FilterCriterion>(c));
        // Both limits are inclusive: a value equal to either one passes.
        if (range.From.On && value < range.From.Limit) ok = false;
        if (range.To.On && value > range.To.Limit) ok = false;
    }
    const uint32_t mode = r.Flags & kModeMask;
    if (mode == kModeLinear && !filter.LinearOn) ok = false;
    if (mode == kModeLoop1 && !filter.Loop1On) ok = false;
    if (mode == kModeLoop2 && !filter.Loop2On) ok = false;
    if (IsRecordConverted(index) && !filter.ShowConverted) ok = false;
    return ok;
}

std::string DateText(int32_t packed) {
    // A date keeps its day in the low byte, while a time keeps its hours in the high byte, so
    // TimeText() reads the fields in the opposite order.
    return FormatThree("%02d.%02d.%02d", Field(packed, kLowShift), Field(packed, kMiddleShift),
                       Field(packed, kHighShift));
}

std::string TimeText(int32_t packed) {
    return FormatThree("%02d:%02d:%02d", Field(packed, kHighShift), Field(packed, kMiddleShift),
                       Field(packed, kLowShift));
}

int32_t DaysInMonth(int32_t month, int32_t year) {
    static constexpr std::array<int32_t, kMonthsInYear> kDays = {31, 28, 31, 30, 31, 30,
                                                                 31, 31, 30, 31, 30, 31};
    // Keeps the table index within 0..11; other months have 0 days.
    if (month < 1 || month > kMonthsInYear) return 0;
    // Year 0 is divisible by 4 as well, so its February has 29 days.
    if (month == kFebruary && year % kLeapYearCycle == 0) return kDays[month - 1] + 1;
    return kDays[month - 1];
}

int32_t ReadDateText(std::string_view text) {
    // ClampDateText() reads through the same ReadDate(), so the date shown in the edit and the
    // packed bound agree.
    const Date d = ReadDate(text);
    return PackDate(d.day, d.month, d.year);
}

int32_t ReadTimeText(std::string_view text) {
    auto n = ReadThreeNumbers(text, kTimeSeparator);
    if (n[1] > kMaxMinutes) n[1] = kMaxMinutes;
    if (n[2] > kMaxSeconds) n[2] = kMaxSeconds;
    return PackTime(n[0], n[1], n[2]);
}

std::string ClampDateText(std::string_view text) {
    const Date d = ReadDate(text);
    return FormatThree("%02d.%02d.%02d", d.day, d.month, d.year);
}

std::string ClampTimeText(std::string_view text, int32_t maxHours) {
    auto n = ReadThreeNumbers(text, kTimeSeparator);
    // The caller's limit separates a time of day from a length: "25:70:5" becomes 23:59:05 with a
    // limit of 23, but 25:59:05 with 99.
    if (n[0] > maxHours) n[0] = maxHours;
    if (n[1] > kMaxMinutes) n[1] = kMaxMinutes;
    if (n[2] > kMaxSeconds) n[2] = kMaxSeconds;
    return FormatThree("%02d:%02d:%02d", n[0], n[1], n[2]);
}

}  // namespace zopt
