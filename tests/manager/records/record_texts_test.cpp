/*
 * Checks the texts the record list shows for a record: date, time, length, size, frame rate, bit
 * rates, GPS mark and recording mode. The functions are mostly called on a local record; the last
 * test calls them by index, which needs the record in the global table first.
 */
#include "manager/records/record_texts.h"

#include <gtest/gtest.h>

#include "recordings/record_table.h"
#include "texts/text_ids.h"

namespace zopt {
namespace {

RecordInfo TextsSampleRecord() {
    RecordInfo r;
    r.Date = {5, 3, 9, 0};
    r.Time = {2, 7, 14, 0};
    // One millisecond short of an hour, and a video rate one short of 513 kbit/s, so rounding up
    // in either text would show.
    r.LengthMs = 3599999;
    r.Width = 1280;
    r.Height = 720;
    r.FramePeriod = 3600;
    r.VideoBitrate = 512999;
    r.AudioBitrate = 64000;
    return r;
}

TEST(RecordTextsTest, FixedColumns) {
    RecordInfo r = TextsSampleRecord();
    EXPECT_EQ(RecordDateText(r), "05/03/09");
    EXPECT_EQ(RecordTimeText(r), "14:07:02");
    EXPECT_EQ(RecordLengthText(r), "00:59:59");
    EXPECT_EQ(RecordSizeText(r), "1280x720");
    EXPECT_EQ(RecordGpsText(r), "");
    // Bit 0x10 of the flags gives the GPS mark.
    r.Flags = 0x10;
    EXPECT_EQ(RecordGpsText(r), "Y");
    // The hours are not cut at 99: 360000000 ms is 100 hours and takes three digits.
    r.LengthMs = 360000000;
    EXPECT_EQ(RecordLengthText(r), "100:00:00");
}

TEST(RecordTextsTest, FrameRateAndBitRatesByContent) {
    struct Case {
        uint32_t period;
        uint8_t content;
        uint32_t fps;
        const char* rates;
    };
    // The rate is 90000 / period to the nearest whole number: 3003 gives 29.97, shown as 30, and
    // period 0 gives 0. Content 1 shows the audio rate as 0; content 2 shows the video rate and
    // frame rate as 0, although the record still holds values for them.
    const Case cases[] = {
        {3600, 0, 25, "512kbps / 64kbps"}, {3003, 0, 30, "512kbps / 64kbps"},
        {3000, 1, 30, "512kbps / 0kbps"},  {9000, 1, 10, "512kbps / 0kbps"},
        {3600, 2, 0, "0kbps / 64kbps"},    {0, 0, 0, "512kbps / 64kbps"},
    };
    for (const Case& c : cases) {
        RecordInfo r = TextsSampleRecord();
        r.FramePeriod = c.period;
        r.Content = c.content;
        EXPECT_EQ(RecordFps(r), c.fps) << c.period << " content " << int(c.content);
        EXPECT_EQ(RecordFpsText(r), std::to_string(c.fps)) << c.period;
        EXPECT_EQ(RecordBitrateText(r), c.rates) << c.period << " content " << int(c.content);
    }
}

TEST(RecordTextsTest, ModeTextIds) {
    // Modes 3 to 7 have no text, so they get kNoText instead of an id.
    const int16_t want[8] = {163, 164, 165, kNoText, kNoText, kNoText, kNoText, kNoText};
    for (uint8_t mode = 0; mode < 8; ++mode) {
        RecordInfo r;
        r.Flags = static_cast<uint8_t>(0xF8 | mode);  // the other bits do not matter
        EXPECT_EQ(RecordModeTextId(r), want[mode]) << int(mode);
    }
}

// Needs the built-in English table of the texts module.
TEST(RecordTextsTest, ModeTextsInEnglish) {
    const char* want[4] = {"Linear", "Loop 1", "Loop 2", ""};
    for (uint8_t mode = 0; mode < 4; ++mode) {
        RecordInfo r;
        r.Flags = mode;
        EXPECT_EQ(RecordModeText(r), want[mode]) << int(mode);
    }
}

TEST(RecordTextsTest, ByIndexReadsTheTable) {
    ResetRecordTable();
    GetRecordTable()[0] = TextsSampleRecord();
    // The count must cover slot 0 before the calls by index.
    TheRecordTable().Count = 1;
    EXPECT_EQ(RecordDateText(0u), "05/03/09");
    EXPECT_EQ(RecordTimeText(0u), "14:07:02");
    EXPECT_EQ(RecordLengthText(0u), "00:59:59");
    EXPECT_EQ(RecordSizeText(0u), "1280x720");
    EXPECT_EQ(RecordFps(0u), 25u);
    EXPECT_EQ(RecordFpsText(0u), "25");
    EXPECT_EQ(RecordBitrateText(0u), "512kbps / 64kbps");
    EXPECT_EQ(RecordGpsText(0u), "");
    EXPECT_EQ(RecordModeText(0u), "Linear");
    // There is no fixture to clean up here, so the test empties the table itself.
    ResetRecordTable();
}

}  // namespace
}  // namespace zopt
