/*
 * Tests the helpers behind the settings input fields: reading of numbers and separated triples,
 * limiting of dates, packing of check box tags and filtering of on-screen text. The parsers report
 * no error; what cannot be read comes out as 0.
 */
#include "recorder_config/settings_input.h"

#include <gtest/gtest.h>

namespace zopt {
namespace {

TEST(SettingsInputTest, NumberEditReadsTheLeadingInteger) {
    struct Case {
        const char* text;
        std::int32_t want;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {"  42", 42},
        {"-5", -5},
        {"+7", 7},
        {"- 5", 0},
        {"1 2", 1},
        {"007", 7},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483648LL},
    };
    // A sign counts only when a digit follows directly, so "- 5" gives 0, and values beyond 32
    // bits stop at the nearest limit.
    for (const auto& c : cases) EXPECT_EQ(ParseLeadingInt(c.text), c.want) << c.text;
}

TEST(SettingsInputTest, TripleStopsAtTheFirstFieldThatDoesNotParse) {
    struct Case {
        const char* text;
        Triple want;
    };
    const Case cases[] = {
        {"12:30:00", {12, 30, 0}}, {"25:61:61", {25, 61, 61}}, {" 1:2:3", {1, 2, 3}},
        {"12:3:", {12, 3, 0}},     {"12::05", {12, 0, 0}},     {"", {0, 0, 0}},
        {"ab:10:10", {0, 0, 0}},   {"1 :2:3", {1, 0, 0}},      {"1: 2: 3", {1, 2, 3}},
    };
    // Ranges are not checked here: 25:61:61 passes through. In "1 :2:3" the blank before the
    // separator ends the parse, while blanks before a number are skipped.
    for (const auto& c : cases) EXPECT_EQ(ParseTriple(c.text, ':'), c.want) << c.text;
    EXPECT_EQ(ParseTriple("31.02.09", '.'), (Triple{31, 2, 9}));
    EXPECT_EQ(FormatTriple({23, 5, 9}, ':'), "23:05:09");
    EXPECT_EQ(FormatTriple({1, 12, 9}, '.'), "01.12.09");
}

TEST(SettingsInputTest, DatesStayInsideTheCalendar) {
    struct Case {
        const char* text;
        Triple want;
    };
    const Case cases[] = {
        {"31.02.09", {28, 2, 9}},   {"29.02.08", {29, 2, 8}}, {"29.02.00", {29, 2, 0}},
        {"29.02.09", {28, 2, 9}},   {"00.13.09", {1, 12, 9}}, {"31.04.10", {30, 4, 10}},
        {"31.12.99", {31, 12, 99}}, {"15.00.09", {15, 1, 9}}, {"", {1, 1, 0}},
    };
    // The day's limit follows the corrected month and the year: 00.13.09 becomes day 1 of month
    // 12, and 31.02.09 becomes day 28. Years 00 and 08 count as leap years.
    for (const auto& c : cases) EXPECT_EQ(ClampDate(ParseTriple(c.text, '.')), c.want) << c.text;
}

TEST(SettingsInputTest, CheckBoxTagCarriesBitAndItem) {
    EXPECT_EQ(CheckBitTag(132, 7), (7 << 24) | 132);
    // 355 does not fit in a byte, so a tag that kept just the low 8 bits of the item would give
    // 99.
    EXPECT_EQ(ItemOfTag(CheckBitTag(355, 3)), 355);
    EXPECT_EQ(BitOfTag(CheckBitTag(355, 3)), 3);
    EXPECT_FALSE(BitOf(0x7F, 7));
    EXPECT_EQ(WithBit(0x7F, 7, true), 0xFF);
    EXPECT_EQ(WithBit(0xFF, 0, false), 0xFE);
    EXPECT_EQ(WithBit(0xFE, 0, false), 0xFE);
}

TEST(SettingsInputTest, OnScreenTextKeepsWhatTheRecorderCanStamp) {
    struct Case {
        std::u16string text;
        std::u16string want;
    };
    const std::u16string long47(47, u'a');
    const Case cases[] = {
        {u" %D %T", u" %D %T"},
        {u"Привет \"cam\" 1", u" 'cam' 1"},
        {long47, long47},
        {long47 + u"bc", long47},
        // Characters after the first 47 are never looked at, even when earlier ones are dropped.
        {std::u16string(40, u'я') + u"1234567xyz", u"1234567"},
    };
    for (const auto& c : cases) EXPECT_EQ(FilterOsdText(c.text), c.want);
}

}  // namespace
}  // namespace zopt
