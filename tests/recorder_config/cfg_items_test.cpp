/*
 * Checks the layer between the recorder's packed file parameters and the items a user edits. An
 * item shows one bit field of a parameter, decoded from BCD or scaled where its table row says so,
 * and kept within a range and, for some items, a rule that also adjusts related items. Values pass
 * from parameters to items through CfgParamsToItems, are edited with CfgSetItem and return through
 * CfgItemsToParams; the load and save calls combine these steps with file access. Parameters and
 * items are separate values in one global store, so an edit reaches its parameter when the items
 * are packed back.
 */
#include "recorder_config/cfg_items.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "recorder_config/cfg_params.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

// Range of items without a limit of their own. Switch bytes such as item 132 report it too,
// although their field has just 8 bits.
constexpr std::int32_t kAllMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kAllMax = std::numeric_limits<std::int32_t>::max();

// The store outlives a test, so it is reset on both sides: a leftover edit would otherwise change
// the starting values of the next test in the same process.
class CfgItemsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CfgResetStoreForTests();
        // Tests read items straight after SetUp, so these must already hold the values of the
        // default parameters.
        CfgResetDefaults();
    }
    void TearDown() override { CfgResetStoreForTests(); }

    // Sets an item that the case needs as a starting point and checks that it took.
    static void Prepare(int item, std::int32_t v) {
        // CfgSetItem writes the value it settled on back into its argument, so a copy is passed
        // and v stays available for the comparison.
        std::int32_t want = v;
        CfgSetItem(item, want);
        // A failed ASSERT leaves this helper but not the calling test, which goes on with the
        // wrong starting point and may report follow-up failures.
        ASSERT_EQ(want, v) << "item " << item;
    }

    test::TempDir dir_;
};

// Packed words are compared as unsigned, because a set top bit, as in 0x80000000, makes the stored
// int32 negative.
std::uint32_t ParamBits(int param) {
    return static_cast<std::uint32_t>(CfgGetParam(param));
}

enum RuleKind { kNoRule, kCrop, kRect };

TEST_F(CfgItemsTest, TableRows) {
    // An item shows field × mul / div + off. Brightness change, item 271, has mul -1 and off 64,
    // so the stored 0x14 = 20 shows as 44. min and max are in shown units, not stored ones.
    struct Row {
        int item, param;
        unsigned shift, width;
        bool bcd;
        std::int32_t min, max, mul, off;
        RuleKind rule;
        std::int32_t ruleArg;
    };
    // Samples from the ends of the repeating blocks, where a slip in the numbering shows. A timer
    // takes 13 items and 4 parameters, so timer 9 starts at item 132 + 9 × 13 = 249 and parameter
    // 132 + 9 × 4 = 168. An area takes 19 items and 5 parameters, so area 3 starts at item 270 + 3
    // × 19 = 327 and parameter 195. The rectangle rule's argument is area × 4 + rectangle: 15 for
    // the last one.
    const Row rows[] = {
        {0, 0, 0, 32, false, 0, 2, 1, 0, kNoRule, 0},  // camera, 50 Hz, 60 Hz
        {3, 3, 0, 32, false, 0, 3, 1, 0, kNoRule, 0},
        {4, 4, 0, 32, false, 96, 640, 1, 0, kCrop, 0},
        {15, 15, 0, 32, false, 96, 720, 1, 0, kCrop, 11},
        {39, 39, 0, 32, false, 0, 624, 1, 0, kCrop, 11},
        {52, 52, 0, 32, false, 1, 640, 1, 0, kCrop, 0},
        {55, 55, 0, 32, false, 96, 640, 1, 0, kCrop, 3},
        {75, 75, 0, 32, false, 96, 480, 1, 0, kCrop, 11},
        {76, 76, 0, 32, false, 0, 464, 16, 0, kCrop, 0},  // text row in pixels
        {87, 87, 0, 32, false, 0, 464, 16, 0, kCrop, 11},
        {98, 98, 0, 32, false, 0, 464, 16, 0, kCrop, 10},
        {99, 99, 0, 32, false, 0, 464, 16, 0, kCrop, 11},
        {100, 100, 0, 32, false, 0, 3, 1, 0, kNoRule, 0},
        {114, 114, 0, 32, false, 0, 255, -1, 255, kNoRule, 0},  // inverted
        {116, 116, 0, 32, false, 0, 64, -1, 64, kNoRule, 0},
        {117, 117, 0, 32, false, 0, 255, -1, 255, kNoRule, 0},
        {118, 118, 0, 32, false, 0, 5, 1, 0, kNoRule, 0},
        {122, 122, 0, 32, false, 0, 64, -1, 64, kNoRule, 0},
        {123, 123, 0, 32, false, 0, 79, 1, 0, kNoRule, 0},
        {130, 130, 0, 32, false, kAllMin, kAllMax, 1, 0, kNoRule, 0},
        {131, 131, 0, 32, false, kAllMin, kAllMax, 1, 0, kNoRule, 0},
        {132, 132, 24, 8, false, kAllMin, kAllMax, 1, 0, kNoRule, 0},  // timer 0 switches
        {133, 132, 16, 8, true, 0, 23, 1, 0, kNoRule, 0},
        {135, 132, 0, 8, true, 0, 59, 1, 0, kNoRule, 0},
        {136, 133, 24, 8, false, 0, 255, 1, 0, kNoRule, 0},
        {139, 133, 0, 8, true, 0, 59, 1, 0, kNoRule, 0},
        {141, 134, 16, 8, true, 1, 31, 1, 0, kNoRule, 0},
        {142, 134, 8, 8, true, 1, 12, 1, 0, kNoRule, 0},
        {143, 134, 0, 8, true, 0, 99, 1, 0, kNoRule, 0},
        {144, 135, 0, 32, false, 0, 3, 1, 0, kNoRule, 0},
        {145, 136, 24, 8, false, kAllMin, kAllMax, 1, 0, kNoRule, 0},  // timer 1
        {249, 168, 24, 8, false, kAllMin, kAllMax, 1, 0, kNoRule, 0},  // timer 9
        {261, 171, 0, 32, false, 0, 3, 1, 0, kNoRule, 0},
        {262, 172, 0, 32, false, 0, 3, 1, 0, kNoRule, 0},
        {266, 176, 0, 32, false, 0, 5, 1, 0, kNoRule, 0},
        {268, 178, 0, 32, false, -59, 59, 1, 0, kNoRule, 0},
        {269, 179, 0, 32, false, 0, 3, 1, 0, kNoRule, 0},
        {270, 180, 24, 8, false, kAllMin, kAllMax, 1, 0, kNoRule, 0},  // area 0
        {271, 180, 16, 8, false, 0, 64, -1, 64, kNoRule, 0},
        {272, 180, 0, 16, false, 0, 2490, -1, 2500, kNoRule, 0},
        {273, 181, 24, 8, false, 0, 100, 1, 0, kRect, 0},
        {276, 181, 0, 8, false, 0, 100, 1, 0, kRect, 0},
        {277, 182, 24, 8, false, 0, 100, 1, 0, kRect, 1},
        {288, 184, 0, 8, false, 0, 100, 1, 0, kRect, 3},
        {289, 185, 24, 8, false, kAllMin, kAllMax, 1, 0, kNoRule, 0},  // area 1
        {292, 186, 24, 8, false, 0, 100, 1, 0, kRect, 4},
        {327, 195, 24, 8, false, kAllMin, kAllMax, 1, 0, kNoRule, 0},  // area 3
        {345, 199, 0, 8, false, 0, 100, 1, 0, kRect, 15},
        {346, 200, 0, 32, false, 0, 7, 1, 0, kNoRule, 0},
        {347, 201, 0, 32, false, 16, 256, 1, 0, kNoRule, 0},
        {352, 206, 0, 32, false, 0, 24, 1, 0, kNoRule, 0},
        {359, 213, 0, 32, false, 0, 16, 1, 0, kNoRule, 0},
    };
    for (const auto& r : rows) {
        const CfgItem* item = CfgItemRow(r.item);
        ASSERT_NE(item, nullptr) << r.item;
        EXPECT_EQ(item->param, r.param) << r.item;
        EXPECT_EQ(CfgItemShift(item->spec), r.shift) << r.item;
        EXPECT_EQ(CfgItemWidth(item->spec), r.width) << r.item;
        EXPECT_EQ(CfgItemBcd(item->spec), r.bcd) << r.item;
        EXPECT_EQ(CfgItemMin(r.item), r.min) << r.item;
        EXPECT_EQ(CfgItemMax(r.item), r.max) << r.item;
        EXPECT_EQ(item->mul, r.mul) << r.item;
        EXPECT_EQ(item->div, 1) << r.item;
        EXPECT_EQ(item->off, r.off) << r.item;
        const CfgRule want = r.rule == kCrop   ? CfgCropRules
                             : r.rule == kRect ? CfgRectRules
                                               : nullptr;
        EXPECT_EQ(item->rule, want) << r.item;
        // The argument has a meaning just together with a rule; the 0 in the other rows is not
        // compared.
        if (want != nullptr) {
            EXPECT_EQ(item->ruleArg, r.ruleArg) << r.item;
        }
    }
}

TEST_F(CfgItemsTest, TableAsAWhole) {
    int crop = 0, rect = 0;
    std::vector<int> itemsOfParam(kCfgParamCount, 0);
    for (int i = 0; i < kCfgItemCount; ++i) {
        const CfgItem* item = CfgItemRow(i);
        ASSERT_NE(item, nullptr) << i;
        // These two checks must stop the test on failure, as the parameter number is used as an
        // index right below.
        ASSERT_GE(item->param, 0) << i;
        ASSERT_LT(item->param, 214) << i;  // the tuning rows have no items
        ++itemsOfParam[static_cast<std::size_t>(item->param)];
        EXPECT_LE(CfgItemMin(i), CfgItemMax(i)) << i;
        // The field must end inside the 32-bit word: shift 24 with width 8 just fits.
        EXPECT_LE(CfgItemShift(item->spec) + std::min(CfgItemWidth(item->spec), 32u), 32u) << i;
        crop += item->rule == CfgCropRules;
        rect += item->rule == CfgRectRules;
        // The inverted items count down from their parameter's largest value.
        if (item->mul == -1 && CfgItemWidth(item->spec) == 32) {
            // Limited to whole-word items: item 271 is inverted as well, but its 64 is the limit
            // of one byte, not of the packed parameter 180.
            EXPECT_EQ(item->off, CfgParamMax(item->param)) << i;
        }
    }
    // 12 crop groups of 8 items: width, height, two offsets, two output sizes and two text rows,
    // which are items 4 to 99.
    EXPECT_EQ(crop, 96);
    // 4 areas of 4 rectangles, with x, y, width and height for each.
    EXPECT_EQ(rect, 64);
    // Every parameter 0..213 has its items: the packed words several, the others one; 172..179 and
    // 200..213 (items 262.. and 346..) exactly once, none twice by a slip of the table.
    for (int p = 0; p < 214; ++p) {
        int want = 1;
        // A timer has three words of four fields, then a mode word: parameter 135 gives (135 -
        // 132) % 4 = 3, so one item.
        if (p >= 132 && p <= 171) want = (p - 132) % 4 == 3 ? 1 : 4;
        if (p >= 172 && p <= 179) want = 1;
        // An area starts with a word of three fields, followed by four rectangles of four bytes:
        // parameter 185 gives (185 - 180) % 5 = 0, so three items.
        if (p >= 180 && p <= 199) want = (p - 180) % 5 == 0 ? 3 : 4;
        EXPECT_EQ(itemsOfParam[static_cast<std::size_t>(p)], want) << "param " << p;
    }
    EXPECT_EQ(CfgItemRow(kCfgItemCount), nullptr);
    EXPECT_EQ(CfgItemRow(-1), nullptr);
}

TEST_F(CfgItemsTest, DefaultItems) {
    struct Case {
        int item;
        std::int32_t want;
    };
    // Expected values are in shown units. Area 0's word 0x8114000A splits into 0x81 = 129 for item
    // 270, 64 - 0x14 = 44 for item 271 and 2500 - 0x000A = 2490 for item 272.
    const Case cases[] = {
        {0, 0},      {1, 2},     {4, 640},   {8, 720},  {16, 480},  {20, 576},  {28, 0},
        {52, 160},   {53, 320},  {54, 640},  {55, 640}, {64, 112},  {65, 240},  {66, 480},
        {67, 480},   {68, 144},  {76, 16},   {88, 96},  {91, 448},  {95, 544},  {114, 127},
        {116, 32},   {119, 127}, {120, 135}, {122, 32}, {132, 127}, {133, 0},   {134, 0},
        {135, 0},    {136, 0},   {137, 0},   {138, 1},  {139, 0},   {141, 1},   {142, 1},
        {143, 9},    {144, 0},   {261, 0},   {266, 2},  {267, 2},   {270, 129}, {271, 44},
        {272, 2490}, {273, 40},  {274, 40},  {275, 20}, {276, 20},  {289, 0},   {290, 44},
        {292, 40},   {347, 256}, {352, 15},  {358, 3},  {359, 6},
    };
    for (const auto& c : cases) EXPECT_EQ(CfgGetItem(c.item), c.want) << "item " << c.item;
}

struct SetCase {
    const char* what;
    // Applied in order through Prepare, so a value that a rule would alter cannot be used here.
    std::vector<std::pair<int, std::int32_t>> before;  // items set first
    int item;
    std::int32_t wanted;
    bool changed;
    // What CfgSetItem leaves in its argument, after range and rule; the item must then read the
    // same.
    std::int32_t handedBack;
    std::vector<std::pair<int, std::int32_t>> after;  // items checked afterwards
};

TEST_F(CfgItemsTest, SetItemAndRules) {
    // Order of limits: range first, then rule. Item 52 takes 1 to 4 as a divisor of the crop
    // width: 3 gives 640 / 3 = 213, cut to the multiple of 16 below, 208. Larger values are a
    // width, at least 96 and at most the crop. Changes run on down the chain: crop height 100
    // makes the output height 96, and the last text row, 16 pixels high, moves to 96 - 16 = 80. In
    // a rectangle x + width and y + height stay within 100, so x 95 leaves a width of 5.
    const SetCase cases[] = {
        {"odd offset X cut even, width kept inside", {}, 28, 101, true, 100, {{4, 540}}},
        {"width cut back by the offset", {{28, 100}}, 4, 600, true, 540, {{28, 100}}},
        {"offset Y keeps the height inside", {}, 40, 384, true, 384, {{16, 96}, {64, 96}}},
        {"frame size to a multiple of 16", {}, 52, 100, true, 96, {}},
        {"frame size at least 96", {}, 52, 50, true, 96, {}},
        {"frame size at most the crop", {{4, 400}}, 52, 640, true, 400, {}},
        {"factor 1 is the whole crop", {}, 52, 1, true, 640, {}},
        {"factor 2", {}, 52, 2, true, 320, {}},
        {"factor 3, then to 16", {}, 52, 3, true, 208, {}},
        {"factor 4", {}, 52, 4, true, 160, {}},
        {"wanted below the range", {}, 52, -7, true, 640, {}},  // clamped to 1: factor 1
        {"text rows follow the output height", {}, 67, 96, true, 96, {{91, 80}, {79, 16}}},
        {"text row to the end of its range", {}, 91, 480, true, 464, {}},
        {"text row onto a 16-pixel row", {}, 88, 100, true, 96, {}},
        {"text row below the frame height", {{67, 208}}, 91, 300, true, 192, {}},
        {"crop height pulls the output and the rows", {}, 19, 100, true, 100, {{67, 96}, {91, 80}}},
        {"PAL group uses its own items", {}, 32, 33, true, 32, {{8, 688}, {4, 640}}},
        {"rectangle width inside the frame", {}, 275, 90, true, 60, {}},
        {"rectangle x pushes the width back", {}, 273, 95, true, 95, {{275, 5}}},
        {"rectangle height inside", {}, 276, 100, true, 60, {}},
        {"area 3 rectangle 3 has its own rule", {}, 345, 100, true, 60, {{276, 20}}},
        {"same value, no rule", {}, 110, 3, false, 3, {}},
        {"clamps to the stored value", {}, 110, 99, false, 3, {}},
        {"same value with a rule", {}, 4, 640, false, 640, {}},
        {"video source 2", {}, 0, 2, true, 2, {}},
        {"video source clamps to 2", {}, 0, 3, true, 2, {}},
        {"inverted item", {}, 114, 300, true, 255, {}},
        {"time zone", {}, 352, -1, true, 0, {}},
    };
    for (const auto& c : cases) {
        CfgResetDefaults();
        for (auto [item, v] : c.before) Prepare(item, v);
        std::int32_t v = c.wanted;
        // The result tells whether the value, once clamped to the range, differs from the stored
        // one, before the rule runs. Divisor 4 on item 52 ends at 160, its default, and still
        // counts as a change; 99 on item 110 clamps to the stored 3 and does not.
        EXPECT_EQ(CfgSetItem(c.item, v), c.changed) << c.what;
        EXPECT_EQ(v, c.handedBack) << c.what;
        EXPECT_EQ(CfgGetItem(c.item), c.handedBack) << c.what;
        for (auto [item, want] : c.after)
            EXPECT_EQ(CfgGetItem(item), want) << c.what << ", item " << item;
    }
}

TEST_F(CfgItemsTest, OutsideTheTable) {
    for (int i : {-1, kCfgItemCount, 100000}) {
        std::int32_t v = 77;
        EXPECT_FALSE(CfgSetItem(i, v)) << i;
        // A refused call must leave the caller's value alone, unlike an accepted one.
        EXPECT_EQ(v, 77) << i;
        EXPECT_EQ(CfgGetItem(i), 0) << i;
        EXPECT_EQ(CfgItemMin(i), 0) << i;
        EXPECT_EQ(CfgItemMax(i), 0) << i;
        EXPECT_FALSE(CfgItemActive(i, true)) << i;
    }
    // The rules check their own argument as well: valid are 0 to 11 for crop groups and 0 to 15
    // for rectangles.
    for (int k : {-1, 12}) EXPECT_FALSE(CfgCropRules(k)) << k;
    for (int n : {-1, 16}) EXPECT_FALSE(CfgRectRules(n)) << n;
}

// An item has no activity of its own: item 143 is a byte of parameter 134 and follows that
// parameter.
TEST_F(CfgItemsTest, ItemActiveFollowsItsParameter) {
    EXPECT_TRUE(CfgItemActive(7, true));     // CROP_WIDTH_VS_C
    EXPECT_FALSE(CfgItemActive(7, false));   // no card
    EXPECT_FALSE(CfgItemActive(4, true));    // CROP_WIDTH_VS_L
    EXPECT_TRUE(CfgItemActive(143, true));   // a timer's year
    EXPECT_FALSE(CfgItemActive(357, true));  // COORD_SWITCH_DLY
}

// Bits outside the edited field must come back as they were, even where a neighbour is out of its
// range: setting the minute in 0x12345678 to 7 gives 0x12340778, and the hour byte 0x34 stays
// although 34 is above 23.
TEST_F(CfgItemsTest, SavingPacksFieldsAndLeavesTheirNeighbours) {
    struct Case {
        const char* what;
        std::uint32_t paramBefore;  // set into the parameter, then the items rebuilt
        int param;
        int item;
        std::int32_t v;
        std::uint32_t paramAfter;
    };
    const Case cases[] = {
        {"timer switches", 0x7F000000, 132, 132, 0x80, 0x80000000},
        {"switches keep the start time", 0x7F123456, 132, 132, 0x81, 0x81123456},
        {"start hour as BCD", 0x7F000000, 132, 133, 23, 0x7F230000},
        {"start minute between its neighbours", 0x12345678, 132, 134, 7, 0x12340778},
        {"length seconds", 0x00000100, 133, 139, 59, 0x00000159},
        {"year of the century", 0x00010109, 134, 143, 99, 0x00010199},
        {"month", 0x00010109, 134, 142, 12, 0x00011209},
        {"mode word whole", 0, 135, 144, 3, 3},
        {"area sensitivity, brightness change", 0x8114000A, 180, 271, 10, 0x8136000A},
        {"area sensitivity, object size", 0x8114000A, 180, 272, 0, 0x811409C4},
        {"area switches", 0x8114000A, 180, 270, 0x8F, 0x8F14000A},
        {"rectangle y between x and width", 0x28281414, 181, 274, 7, 0x28071414},
        {"last rectangle height", 0x28281414, 199, 345, 3, 0x28281403},
    };
    for (const auto& c : cases) {
        CfgResetDefaults();
        CfgSetParam(c.param, static_cast<std::int32_t>(c.paramBefore));
        // Packing builds the word from the items, so they must first take over paramBefore;
        // otherwise the neighbours would be saved with their default values.
        CfgParamsToItems();
        std::int32_t v = c.v;
        CfgSetItem(c.item, v);
        CfgItemsToParams();
        EXPECT_EQ(ParamBits(c.param), c.paramAfter) << c.what;
    }
}

TEST_F(CfgItemsTest, SavingScaledAndInvertedItems) {
    struct Case {
        int item;
        std::int32_t v;
        int param;
        std::int32_t want;
    };
    // Saving undoes the scaling: item 116 at 10 is stored as 64 - 10 = 54, and pixel row 464 as
    // 464 / 16 = 29. Item 0 has three choices but its parameter two, so 2 is stored as 1.
    const Case cases[] = {
        {0, 2, 0, 1},                              // 60 Hz input is the video input in the file
        {114, 0, 114, 255},                        // inverted brightness
        {114, 255, 114, 0},   {116, 10, 116, 54},  // hue 0..64
        {122, 64, 122, 0},    {88, 96, 88, 6},     // pixels back to text rows
        {99, 464, 99, 29},    {52, 96, 52, 96},    // the low size's factor becomes its frame width
        {268, -59, 178, -59},
    };
    for (const auto& c : cases) {
        CfgResetDefaults();
        std::int32_t v = c.v;
        CfgSetItem(c.item, v);
        CfgItemsToParams();
        EXPECT_EQ(CfgGetParam(c.param), c.want) << "item " << c.item << " = " << c.v;
    }
}

// Saving without an edit must not drift. This also needs defaults that already satisfy the rules,
// since these run again when the items are rebuilt.
TEST_F(CfgItemsTest, SavedDefaultsReadBackUnchanged) {
    std::vector<std::int32_t> before(CfgCurrentStore().itemValue,
                                     CfgCurrentStore().itemValue + kCfgItemCount);
    CfgItemsToParams();
    CfgParamsToItems();
    std::vector<std::int32_t> after(CfgCurrentStore().itemValue,
                                    CfgCurrentStore().itemValue + kCfgItemCount);
    EXPECT_EQ(after, before);
}

TEST_F(CfgItemsTest, InvalidBcdShowsOutsideItsRangeUntilSet) {
    CfgSetParam(134, 0x00FF0109);  // TIMER_0_DATE with day 0xFF
    CfgParamsToItems();
    // Each nibble counts as a digit without a check: 15 × 10 + 15 = 165. Rebuilding the items does
    // not clamp it to 1..31.
    EXPECT_EQ(CfgGetItem(141), 165);
    std::int32_t v = 165;
    // Setting the very value shown is still a change, because 165 is clamped to 31 before it is
    // compared with the stored 165.
    EXPECT_TRUE(CfgSetItem(141, v));
    EXPECT_EQ(v, 31);
}

TEST_F(CfgItemsTest, BcdConversion) {
    const std::pair<std::uint32_t, std::uint32_t> pairs[] = {{0x00, 0},  {0x09, 9},  {0x10, 10},
                                                             {0x23, 23}, {0x59, 59}, {0x99, 99}};
    for (auto [bcd, bin] : pairs) {
        EXPECT_EQ(BcdToBin(bcd), bin) << bcd;
        EXPECT_EQ(BinToBcd(bin), bcd) << bin;
    }
    EXPECT_EQ(BcdToBin(0xFF), 165u);
    EXPECT_EQ(BcdToBin(0x1234), 34u);  // only the low byte
}

TEST_F(CfgItemsTest, RulesRunWhenItemsAreRebuilt) {
    CfgSetParam(67, 96);   // DECIMATION_V_VS_C
    CfgSetParam(91, 29);   // STRING_COORD_1_VS_C, row 29 = pixel 464
    CfgSetParam(31, 543);  // CROP_OFFSET_X_VS_C, odd
    CfgParamsToItems();
    // The output height of 96 leaves 80 as the last row.
    EXPECT_EQ(CfgGetItem(91), 80);
    EXPECT_EQ(CfgGetItem(31), 542);
    EXPECT_EQ(CfgGetItem(7), 98);  // 640 - 542
    // The change passes through two steps: the offset cuts the crop width to 98, and the output
    // width then drops to a multiple of 16.
    EXPECT_EQ(CfgGetItem(55), 96);
}

TEST_F(CfgItemsTest, RectangleBytesFromAFileAreLimitedBeforeSaving) {
    CfgSetParam(181, -1);          // MD_ROI_DEF11 = 0xFFFFFFFF: every byte 255
    CfgSetParam(182, 0x50503232);  // x 80 + w 50 reaches past the frame
    CfgParamsToItems();
    const int rect0[] = {273, 274, 275, 276};
    const std::int32_t want0[] = {100, 100, 0, 0};
    // x and y are limited to 100 first, which leaves 100 - 100 = 0 for width and height.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(CfgGetItem(rect0[k]), want0[k]) << rect0[k];
    EXPECT_EQ(CfgGetItem(279), 20);  // rectangle 1 width: 100 - 80
    CfgItemsToParams();
    // The limited bytes are saved although nobody edited them: 0x64 is 100, and 0x14 in the next
    // word is the width and height of 20.
    EXPECT_EQ(ParamBits(181), 0x64640000u);
    EXPECT_EQ(ParamBits(182), 0x50501414u);
}

TEST_F(CfgItemsTest, OsdTexts) {
    ASSERT_NE(CfgSetOsdText(1, " %D"), nullptr);
    EXPECT_STREQ(CfgGetOsdText(1), " %D");
    // Texts have no separate item copy: a set text is in the store at once, without
    // CfgItemsToParams. The slots are 0 and 1; others give null.
    EXPECT_STREQ(CfgGetText(1), " %D");
    EXPECT_EQ(CfgGetOsdText(2), nullptr);
    EXPECT_EQ(CfgSetOsdText(-1, "x"), nullptr);
}

TEST_F(CfgItemsTest, SaveAndLoadFiles) {
    std::int32_t v = 2;
    CfgSetItem(0, v);
    v = 23;
    CfgSetItem(133, v);
    const std::string path = dir_.Join("rec.cfg");
    ASSERT_TRUE(CfgSaveToFile(path));
    const std::string text = test::ReadFile(path);
    EXPECT_NE(text.find("VSOURCE = 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("TIMER_0_ON = 0x7F230000\r\n"), std::string::npos);
    EXPECT_NE(text.find("DECIMATION_H_VS_C = 640\r\n"), std::string::npos);

    // Puts other values in place first, so that the checks below can pass just through the file.
    CfgResetDefaults();
    EXPECT_EQ(CfgGetItem(133), 0);
    ASSERT_TRUE(CfgLoadFromFile(path));
    // 2 was set, but the file holds VSOURCE = 1, so the choice between 50 Hz and 60 Hz does not
    // survive a reload.
    EXPECT_EQ(CfgGetItem(0), 1);
    EXPECT_EQ(CfgGetItem(133), 23);
}

TEST_F(CfgItemsTest, CardFolderUsesTheCardFileName) {
    // The file name is appended as it is, so the folder must end with a slash.
    const std::string folder = dir_.Path() + "/";
    std::int32_t v = 1;
    CfgSetItem(352, v);
    ASSERT_TRUE(CfgSaveToCard(folder));
    // The name is spelled out here, so a change of the name used on cards fails this test.
    EXPECT_NE(test::ReadFile(dir_.Join("zopt-h264_v1.cfg")).find("TIME_ZONE = 1\r\n"),
              std::string::npos);
    CfgResetDefaults();
    ASSERT_TRUE(CfgLoadFromCard(folder));
    EXPECT_EQ(CfgGetItem(352), 1);
}

TEST_F(CfgItemsTest, FailedReadStillRebuildsTheItems) {
    std::int32_t v = 5;
    CfgSetItem(352, v);  // an unsaved edit
    EXPECT_FALSE(CfgLoadFromFile(dir_.Join("missing.cfg")));
    // The parameters still hold 15, as the edit was not saved and the read changed nothing.
    // Rebuilding from them drops the edit, so a failed load also discards unsaved changes.
    EXPECT_EQ(CfgGetItem(352), 15);
    CfgSetItem(352, v);
    EXPECT_FALSE(CfgLoadFromCard(dir_.Join("no-such-folder/")));
    EXPECT_EQ(CfgGetItem(352), 15);
}

TEST_F(CfgItemsTest, FileBytesOutsideTheRectangleRangeAreLimited) {
    const std::string path = dir_.Join("in.cfg");
    // The same limits, reached through a file: x = 0xC8 = 200 and y = 0xFF = 255 both become 100,
    // and the width and height of 100 shrink to 0.
    test::WriteFile(path, "MD_ROI_DEF11 = 0xC8FF6464\r\nTIMER_0_DATE = 0x00FF0109\r\n");
    ASSERT_TRUE(CfgLoadFromFile(path));
    EXPECT_EQ(CfgGetItem(273), 100);
    EXPECT_EQ(CfgGetItem(274), 100);
    EXPECT_EQ(CfgGetItem(275), 0);
    EXPECT_EQ(CfgGetItem(276), 0);
    EXPECT_EQ(CfgGetItem(141), 165);  // BCD items are shown as read
}

}  // namespace
}  // namespace zopt
