// The parameter and item names must name the rows they stand for: a parameter's name is its key,
// an item's name is its parameter's key or the timer or area field it holds.
#include "recorder_config/cfg_names.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "recorder_config/cfg_items.h"
#include "recorder_config/cfg_params.h"

namespace zopt {
namespace {

// Pairs an identifier's spelling with the number it compiles to. The macro lists fill arrays of
// these through the # operator, so a position in the array is the position in the list.
struct Name {
    const char* name;
    int number;
};

// "CROP_OFFSET_X_VS_L" -> "kCropOffsetXVsL", the rule the names were written by.
std::string NameOfKey(const std::string& key) {
    // An underscore is dropped and marks the next character to be kept as it is, while the rest of
    // a word is lowered. Digits pass unchanged: "TIMER_0_ON" gives "kTimer0On".
    std::string out = "k";
    bool start = true;
    for (char c : key) {
        if (c == '_') {
            start = true;
            continue;
        }
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF.
        out += start ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        start = false;
    }
    return out;
}

TEST(CfgNamesTest, EveryParameterIsNamedAfterItsKey) {
    const Name names[] = {
#define ZOPT_NAME(name, number) {#name, number},
        ZOPT_CFG_PARAM_NAMES(ZOPT_NAME)
#undef ZOPT_NAME
    };
    // Must stop the test on a mismatch, since the loop below indexes names up to kCfgParamCount.
    ASSERT_EQ(std::size(names), static_cast<size_t>(kCfgParamCount));
    for (int i = 0; i < kCfgParamCount; ++i) {
        EXPECT_EQ(names[i].number, i) << names[i].name;
        EXPECT_EQ(names[i].name, NameOfKey(CfgParamName(names[i].number))) << names[i].number;
    }
}

// A field item's name says which word of its timer or area it lies in and where.
struct FieldPlace {
    const char* field;
    int wordOffset;  // parameter row after the family's first word
    // Counted from the lowest bit: shift 16 with width 8 covers bits 16 to 23.
    unsigned shift;
    unsigned width;
};

// Works out from each item's name where its bits should lie, then compares that with the item's
// row. Names that fit neither pattern must be whole 32-bit parameters.
TEST(CfgNamesTest, EveryItemIsNamedAfterItsParameterOrField) {
    const Name names[] = {
#define ZOPT_NAME(name, number) {#name, number},
        ZOPT_CFG_ITEM_NAMES(ZOPT_NAME)
#undef ZOPT_NAME
    };
    ASSERT_EQ(std::size(names), static_cast<size_t>(kCfgItemCount));
    // A timer takes four rows: three words of four packed bytes each, then a mode that fills its
    // word.
    const FieldPlace timerFields[] = {
        {"Switches", 0, 24, 8},     {"StartHour", 0, 16, 8},    {"StartMinute", 0, 8, 8},
        {"StartSecond", 0, 0, 8},   {"OffFlags", 1, 24, 8},     {"LengthHours", 1, 16, 8},
        {"LengthMinutes", 1, 8, 8}, {"LengthSeconds", 1, 0, 8}, {"DateFlags", 2, 24, 8},
        {"Day", 2, 16, 8},          {"Month", 2, 8, 8},         {"Year", 2, 0, 8},
        {"Mode", 3, 0, 32},
    };
    // An area takes five rows, its own word and four rectangles. Offset 1 here only marks a
    // rectangle field; the actual row comes from the rectangle number in the name.
    const FieldPlace areaFields[] = {
        {"Switches", 0, 24, 8}, {"BrightnessSens", 0, 16, 8},
        {"SizeSens", 0, 0, 16}, {"X", 1, 24, 8},
        {"Y", 1, 16, 8},        {"Width", 1, 8, 8},
        {"Height", 1, 0, 8},
    };
    const std::regex timer("kTimer([0-9])(\\w+)");
    const std::regex area("kMdArea([0-3])(?:Rect([0-3]))?(\\w+)");
    for (int i = 0; i < kCfgItemCount; ++i) {
        const Name& n = names[i];
        ASSERT_EQ(n.number, i) << n.name;
        const CfgItem* row = CfgItemRow(i);
        ASSERT_NE(row, nullptr);
        std::smatch m;
        // The match results hold iterators into this string, so it has to outlive m.
        const std::string name = n.name;
        const FieldPlace* place = nullptr;
        int word = -1;
        if (std::regex_match(name, m, timer)) {
            for (const auto& f : timerFields) {
                if (m[2] == f.field) place = &f;
            }
            ASSERT_NE(place, nullptr) << name;
            // kTimer2StartHour gives kTimer0On + 4 * 2 + 0, the first word of the third timer.
            word = Param::kTimer0On + 4 * std::stoi(m[1]) + place->wordOffset;
        } else if (std::regex_match(name, m, area)) {
            const bool inRect = m[2].matched;
            for (const auto& f : areaFields) {
                // "X" without a rectangle, or "SizeSens" with one, finds no place and fails the
                // assertion below.
                if (m[3] == f.field && (f.wordOffset == 1) == inRect) place = &f;
            }
            ASSERT_NE(place, nullptr) << name;
            // kMdArea2Rect3Height gives kMdRoiCfg1 + 5 * 2 + 1 + 3, which is 14 rows after the
            // first area word.
            word = Param::kMdRoiCfg1 + 5 * std::stoi(m[1]) + (inRect ? 1 + std::stoi(m[2]) : 0);
        }
        // Still null only if neither pattern matched, because both branches above assert that a
        // place was found.
        if (place == nullptr) {
            EXPECT_EQ(name, NameOfKey(CfgParamName(row->param))) << i;
            EXPECT_EQ(CfgItemWidth(row->spec), 32u) << name;
            continue;
        }
        EXPECT_EQ(row->param, word) << name;
        EXPECT_EQ(CfgItemShift(row->spec), place->shift) << name;
        EXPECT_EQ(CfgItemWidth(row->spec), place->width) << name;
    }
}

TEST(CfgNamesTest, FamilyFunctionsCountFromTheirFirstMember) {
    struct Case {
        int got;
        int want;
    };
    // Members from the start, middle and end of the families are picked, so that a wrong stride or
    // base shows. Some families differ in name from their items: kFrameHeight leads to the
    // DecimationV items and kTextRow1 to the StringCoord1 items.
    const Case cases[] = {
        {TimerItem(0, TimerField::kSwitches), Item::kTimer0Switches},
        {TimerItem(2, TimerField::kStartHour), Item::kTimer2StartHour},
        {TimerItem(9, TimerField::kMode), Item::kTimer9Mode},
        {AreaItem(3, AreaField::kSizeSens), Item::kMdArea3SizeSens},
        {RectItem(0, 0, RectField::kX), Item::kMdArea0Rect0X},
        {RectItem(2, 3, RectField::kHeight), Item::kMdArea2Rect3Height},
        {CropItem(CropFamily::kOffsetX, kSourcePal, kSizeCustom), Item::kCropOffsetXPalC},
        {CropItem(CropFamily::kFrameHeight, kSourceNtsc, kSizeLow), Item::kDecimationVNtscL},
        {CropItem(CropFamily::kTextRow1, kSourceCamera, kSizeHigh), Item::kStringCoord1VsH},
        {FrameSizeItem(kSourceNtsc), Item::kFramesizeNtsc},
        {FpsItem(kSourcePal), Item::kFpsPal},
        {VideoBitrateItem(kSourceCamera), Item::kVbitrateVs},
        {PictureItem(kSourceCamera, PictureField::kSaturation), Item::kCamSaturation},
        {PictureItem(kSourceNtsc, PictureField::kBright), Item::kVinBright},
    };
    for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(cases[k].got, cases[k].want) << k;
}

}  // namespace
}  // namespace zopt
