/*
 * Checks which records pass a set of filter criteria, and how the texts typed or stored for the
 * bounds turn into limits. The pass tests put one record into the global record table, start from
 * the default criteria, change what a case is about and ask for the verdict on index 0. Dates,
 * times and lengths are compared as packed numbers whose highest part is the year or the hour, so
 * plain integer order is calendar or clock order. The last two tests exercise the text functions
 * alone and leave the table empty.
 */
#include "manager/records/record_filter.h"

#include <gtest/gtest.h>

#include <functional>

#include "recordings/record_table.h"

namespace zopt {
namespace {

// A Loop 1 record of 05.03.09, 14:07:02, 10 s long, 640x480 at 25 fps, 512 / 64 kbit/s: it passes
// the criteria a run starts with.
RecordInfo PlainRecord() {
    RecordInfo r;
    r.Id = 1;
    r.Date = {5, 3, 9, 0};
    // Dates are held as day, month, year and times as second, minute, hour, so {2, 7, 14, 0} is
    // 14:07:02. The packing functions take their time arguments the other way round, hour first.
    r.Time = {2, 7, 14, 0};
    r.LengthMs = 10000;
    r.Width = 640;
    r.Height = 480;
    r.VideoBitrate = 512000;
    r.AudioBitrate = 64000;
    r.FramePeriod = 3600;
    r.Flags = 1;
    return r;
}

// The record table is global and outlives a test, so it is emptied on both sides of each one; a
// record left behind would otherwise still be there for whatever runs next.
class RecordFilterTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetRecordTable(); }
    void TearDown() override { ResetRecordTable(); }

    // The table holds |r| alone; does record 0 pass |f|?
    static bool Passes(const RecordInfo& r, const FilterCriteria& f) {
        // Slot 0 is overwritten on each call and the count set to 1, so records from earlier cases
        // never pile up and index 1 is already past the end.
        TheRecordTable().Records[0] = r;
        TheRecordTable().Count = 1;
        return RecordMatches(0, f);
    }
};

TEST_F(RecordFilterTest, DefaultsAreThoseARunStartsWith) {
    const FilterCriteria f = DefaultFilterCriteria();
    // A packed date is year * 65536 + month * 256 + day: 01.01.00 gives 256 + 1 = 257, and
    // 31.12.99 gives 6488064 + 3072 + 31 = 6491167. Times pack the same way from hour, minute and
    // second, so 23:59:59 is 1522491.
    EXPECT_EQ(f.Ranges[kFilterDate].From.Limit, 257);
    EXPECT_EQ(f.Ranges[kFilterDate].To.Limit, 6491167);
    EXPECT_EQ(f.Ranges[kFilterTime].To.Limit, 1522491);
    EXPECT_EQ(f.Ranges[kFilterLength].From.Limit, 2);
    EXPECT_EQ(f.Ranges[kFilterLength].To.Limit, 6503227);
    EXPECT_EQ(f.Ranges[kFilterVideoBitrate].To.Limit, 1024);
    for (int c = 0; c < kFilterCriterionCount; ++c) {
        // The lower length bound, 2 seconds, is the one bound switched on at the start. The others
        // hold limits too, but those have no effect until their switch is set.
        EXPECT_EQ(f.Ranges[c].From.On, c == kFilterLength) << c;
        EXPECT_FALSE(f.Ranges[c].To.On) << c;
    }
    EXPECT_TRUE(f.LinearOn && f.Loop1On && f.Loop2On && f.ShowConverted);
}

TEST_F(RecordFilterTest, BoundsAreInclusiveAndTakePartOnlyWhenOn) {
    // One change to the plain record and the one range tested against it. Each range is {from on,
    // from limit}, {to on, to limit}; limits are packed numbers for dates, times and lengths,
    // kbit/s for bit rates and whole frames per second for the rate.
    struct Case {
        const char* name;
        std::function<void(RecordInfo&)> record;
        FilterCriterion criterion;
        FilterRange range;
        bool passes;
    };
    const Case cases[] = {
        {"date at to 31.12.99",
         [](RecordInfo& r) {
             r.Date = {31, 12, 99, 0};
         },
         kFilterDate,
         {{false, 0}, {true, PackDate(31, 12, 99)}},
         true},
        {"date at from 01.01.00",
         [](RecordInfo& r) {
             r.Date = {1, 1, 0, 0};
         },
         kFilterDate,
         {{true, PackDate(1, 1, 0)}, {false, 0}},
         true},
        {"date a day before from",
         [](RecordInfo& r) {
             r.Date = {4, 3, 9, 0};
         },
         kFilterDate,
         {{true, PackDate(5, 3, 9)}, {false, 0}},
         false},
        {"year 99 sorts after 00",
         [](RecordInfo& r) {
             // 01.01.99 packs to 6488321 and 31.12.00 to 3103, so the two-digit year is compared
             // as it stands, with no century worked out.
             r.Date = {1, 1, 99, 0};
         },
         kFilterDate,
         {{false, 0}, {true, PackDate(31, 12, 0)}},
         false},
        {"time a second after to",
         [](RecordInfo& r) {
             // Noon packs to 786432 and 11:59:59 to 736059, one second apart on the clock but far
             // apart as numbers. Packed values can be ordered, not subtracted.
             r.Time = {0, 0, 12, 0};
         },
         kFilterTime,
         {{false, 0}, {true, PackTime(11, 59, 59)}},
         false},
        {"time at to",
         [](RecordInfo& r) {
             r.Time = {59, 59, 11, 0};
         },
         kFilterTime,
         {{false, 0}, {true, PackTime(11, 59, 59)}},
         true},
        {"length 1999 ms under 00:00:02",
         [](RecordInfo& r) { r.LengthMs = 1999; },
         kFilterLength,
         {{true, 2}, {false, 0}},
         false},
        {"length 2999 ms at 00:00:02",
         [](RecordInfo& r) { r.LengthMs = 2999; },
         kFilterLength,
         {{true, 2}, {false, 0}},
         true},
        {"length of 100 h above 99:59:59",
         [](RecordInfo& r) { r.LengthMs = 360000000; },
         kFilterLength,
         {{false, 0}, {true, PackTime(99, 59, 59)}},
         false},
        {"length of 99:59:59",
         [](RecordInfo& r) { r.LengthMs = 359999999; },
         kFilterLength,
         {{false, 0}, {true, PackTime(99, 59, 59)}},
         true},
        {"width below from",
         [](RecordInfo& r) { r.Width = 95; },
         kFilterSizeX,
         {{true, 96}, {false, 0}},
         false},
        {"height at to",
         [](RecordInfo& r) { r.Height = 576; },
         kFilterSizeY,
         {{false, 0}, {true, 576}},
         true},
        {"video 1024999 bit/s is 1024 kbit/s",
         [](RecordInfo& r) { r.VideoBitrate = 1024999; },
         kFilterVideoBitrate,
         {{false, 0}, {true, 1024}},
         true},
        {"audio 31999 bit/s is below 32",
         [](RecordInfo& r) { r.AudioBitrate = 31999; },
         kFilterAudioBitrate,
         {{true, 32}, {false, 0}},
         false},
        {"period 3600 is 25 fps",
         [](RecordInfo& r) { r.FramePeriod = 3600; },
         kFilterFps,
         {{true, 25}, {true, 25}},
         true},
        {"period 3003 is 30 fps",
         [](RecordInfo& r) { r.FramePeriod = 3003; },
         kFilterFps,
         {{true, 30}, {true, 30}},
         true},
        {"period 0 is 0 fps, under from 1",
         [](RecordInfo& r) { r.FramePeriod = 0; },
         kFilterFps,
         {{true, 1}, {false, 0}},
         false},
        {"period 0 with both fps bounds off",
         [](RecordInfo& r) { r.FramePeriod = 0; },
         kFilterFps,
         {{false, 1}, {false, 30}},
         true},
        {"audio-only record has a frame rate too",
         [](RecordInfo& r) {
             // The filter works out the rate from the period alone, 90000 / 9000 = 10, whatever
             // the content. The rate shown in the list differs: RecordFps gives 0 for content 2.
             r.Content = 2;
             r.FramePeriod = 9000;
         },
         kFilterFps,
         {{true, 10}, {true, 10}},
         true},
        {"bound off passes whatever the value",
         [](RecordInfo& r) { r.Width = 5000; },
         kFilterSizeX,
         {{false, 96}, {false, 720}},
         true},
    };
    for (const Case& c : cases) {
        RecordInfo r = PlainRecord();
        c.record(r);
        FilterCriteria f = DefaultFilterCriteria();
        // The default lower length bound is switched off first, so that the case's own range alone
        // decides. This must come before the next line, which would otherwise have its length
        // ranges undone.
        f.Ranges[kFilterLength].From.On = false;
        f.Ranges[c.criterion] = c.range;
        EXPECT_EQ(Passes(r, f), c.passes) << c.name;
    }
}

TEST_F(RecordFilterTest, RecordModesAndTheConvertedMark) {
    struct Case {
        // The low three bits of the flags are the mode: 0 Linear, 1 Loop 1, 2 Loop 2. 0x80 marks a
        // converted record. 0x0A is therefore mode 2 with another bit set, and is hidden along
        // with Loop 2.
        uint8_t flags;
        bool linear, loop1, loop2, showConverted;
        bool passes;
    };
    const Case cases[] = {
        {0x00, true, true, true, true, true},
        {0x00, false, true, true, true, false},  // Linear hidden
        {0x01, true, false, true, true, false},  // Loop 1 hidden
        {0x02, true, true, false, true, false},  // Loop 2 hidden
        {0x02, false, false, true, true, true},
        {0x03, false, false, false, true, true},  // modes 3 to 7 are not tested
        {0x07, false, false, false, true, true},
        {0x0A, true, true, false, true, false},  // the marker bit is not part of the mode
        {0x81, true, true, true, false, false},  // converted, hidden
        {0x81, true, true, true, true, true},
        {0x01, true, true, true, false, true},  // not converted
    };
    for (const Case& c : cases) {
        RecordInfo r = PlainRecord();
        r.Flags = c.flags;
        FilterCriteria f = DefaultFilterCriteria();
        f.LinearOn = c.linear;
        f.Loop1On = c.loop1;
        f.Loop2On = c.loop2;
        f.ShowConverted = c.showConverted;
        EXPECT_EQ(Passes(r, f), c.passes)
            << "flags " << int(c.flags) << " boxes " << c.linear << c.loop1 << c.loop2
            << " show converted " << c.showConverted;
    }
}

TEST_F(RecordFilterTest, EveryFailedTestCountsAndIndexesBeyondTheTableFail) {
    RecordInfo r = PlainRecord();
    // The same record fails with the width bound on and passes with it off, which shows that one
    // failed criterion is enough to reject it.
    r.Width = 50;  // fails the width bound, passes everything else
    FilterCriteria f = DefaultFilterCriteria();
    f.Ranges[kFilterSizeX].From.On = true;
    EXPECT_FALSE(Passes(r, f));
    f.Ranges[kFilterSizeX].From.On = false;
    EXPECT_TRUE(Passes(r, f));
    // The table's count is 1 here, so index 1 is the first one outside it; 0xFFFFFFFF is what -1
    // becomes as an unsigned index.
    EXPECT_FALSE(RecordMatches(1, f));
    EXPECT_FALSE(RecordMatches(0xFFFFFFFFu, f));
}

TEST_F(RecordFilterTest, EditTextsAreClampedIntoTheCalendarAndTheClock) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // Month and day are each pulled into range, the day by the length of the month: 00.13.05
    // becomes 01.12.05. Year 00 counts as a leap year, so 31.02.00 stops at 29. Missing parts
    // become the lowest valid value.
    const Case dates[] = {
        {"31.02.01", "28.02.01"}, {"31.02.00", "29.02.00"}, {"00.13.05", "01.12.05"},
        {"31.04.10", "30.04.10"}, {"15.06.99", "15.06.99"}, {"1..", "01.01.00"},
        {"", "01.01.00"},
    };
    for (const Case& c : dates) EXPECT_EQ(ClampDateText(c.text), c.shown) << c.text;

    const Case times[] = {{"25:61:99", "23:59:59"}, {"9:05:07", "09:05:07"}, {"", "00:00:00"}};
    for (const Case& c : times) EXPECT_EQ(ClampTimeText(c.text, kMaxHoursOfDay), c.shown) << c.text;
    // The hour limit is the caller's: 25 hours is cut to 23 for a time of day but stays 25 for a
    // length. Minutes and seconds stop at 59 in both.
    const Case lengths[] = {{"99:75:75", "99:59:59"}, {"25:00:00", "25:00:00"}};
    for (const Case& c : lengths)
        EXPECT_EQ(ClampTimeText(c.text, kMaxLengthHours), c.shown) << c.text;
}

TEST_F(RecordFilterTest, StoredValuesClampLikeTheEditsButKeepTheHours) {
    EXPECT_EQ(ReadDateText("31.02.01"), PackDate(28, 2, 1));
    EXPECT_EQ(ReadDateText("00.13.05"), PackDate(1, 12, 5));
    // Reading a stored time takes no hour limit, so 25 survives while 61 and 99 drop to 59.
    EXPECT_EQ(ReadTimeText("25:61:99"), PackTime(25, 59, 59));
    EXPECT_EQ(ReadTimeText("99:59:59"), 6503227);
    EXPECT_EQ(DateText(257), "01.01.00");
    EXPECT_EQ(DateText(6491167), "31.12.99");
    EXPECT_EQ(TimeText(1522491), "23:59:59");
    EXPECT_EQ(TimeText(PackTime(0, 0, 2)), "00:00:02");
}

}  // namespace
}  // namespace zopt
