/*
 * Checks the recorder's parameter table and the store that holds the current values, the active
 * flags and the two on-screen texts. Sampled rows pin exact limits and defaults, and a pass over
 * the whole table checks the rules that hold for every row. The remaining tests change the store
 * through the setters and read it back, covering clamping, overrides, reset, bad numbers and text
 * cleaning. The store is shared by all of them, so the fixture resets it around each test and no
 * test depends on the order of the others.
 */
#include "recorder_config/cfg_params.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>
#include <string>

namespace zopt {
namespace {

// Rows with these limits accept any 32-bit value, so clamping never alters what is written to
// them.
constexpr int32_t kAnyMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kAnyMax = std::numeric_limits<int32_t>::max();

class CfgParamsTest : public ::testing::Test {
  protected:
    // This reset has to clear the active flags as well, which CfgResetValues leaves alone: row 214
    // is activated in one test and expected to be inactive at the start of another.
    void SetUp() override { CfgResetStoreForTests(); }
    void TearDown() override { CfgResetStoreForTests(); }
};

struct Row {
    int index;
    const char* name;
    int32_t min, max, def;
    // The flag before any override, followed by whether the row is marked as hexadecimal.
    bool active, hex;
};

TEST_F(CfgParamsTest, TableRowsAsTheRecorderKnowsThem) {
    // Words with the top bit set, such as 0x8114000A, are written unsigned and cast, because the
    // stored type is signed and they come out negative.
    const Row rows[] = {
        {0, "VSOURCE", 0, 1, 0, true, false},
        {3, "FRAMESIZE_NTSC", 0, 3, 2, true, false},
        {4, "CROP_WIDTH_VS_L", 96, 640, 640, false, false},
        {7, "CROP_WIDTH_VS_C", 96, 640, 640, true, false},
        {11, "CROP_WIDTH_PAL_C", 96, 720, 720, true, false},
        {25, "CROP_HEIGHT_NTSC_M", 96, 480, 480, false, false},
        {35, "CROP_OFFSET_X_PAL_C", 0, 624, 0, true, false},
        {51, "CROP_OFFSET_Y_NTSC_C", 0, 384, 0, true, false},
        {52, "DECIMATION_H_VS_L", 1, 640, 4, false, false},
        {53, "DECIMATION_H_VS_M", 1, 640, 2, false, false},
        {55, "DECIMATION_H_VS_C", 96, 640, 640, true, false},
        {63, "DECIMATION_H_NTSC_C", 96, 720, 720, true, false},
        {71, "DECIMATION_V_PAL_C", 96, 576, 576, true, false},
        {72, "DECIMATION_V_NTSC_L", 1, 480, 4, false, false},
        {80, "STRING_COORD_0_PAL_L", 0, 35, 1, false, false},
        {88, "STRING_COORD_1_VS_L", 0, 29, 6, false, false},
        {93, "STRING_COORD_1_PAL_M", 0, 35, 16, false, false},
        {98, "STRING_COORD_1_NTSC_H", 0, 29, 28, false, false},
        {99, "STRING_COORD_1_NTSC_C", 0, 29, 28, true, false},
        {100, "STRING_STATE", 0, 3, 3, true, false},
        {106, "VBITRATE_NTSC", 0, 8, 7, true, false},
        {108, "GOP_SIZE_PAL", 1, 1000, 25, false, false},
        {122, "CAM_SATURATION", 0, 64, 32, true, false},
        {130, "AUDIO_AGC_PARAM", kAnyMin, kAnyMax, 96, false, false},
        {131, "AUDIO_MODE", kAnyMin, kAnyMax, 0x7E7E, false, false},
        {132, "TIMER_0_ON", kAnyMin, kAnyMax, 0x7F000000, true, true},
        {133, "TIMER_0_OFF", kAnyMin, kAnyMax, 0x100, true, true},
        {134, "TIMER_0_DATE", kAnyMin, kAnyMax, 0x10109, true, true},
        {135, "TIMER_0_MODE", 0, 3, 0, true, true},
        {171, "TIMER_9_MODE", 0, 3, 0, true, true},
        {178, "RTC_CORR", -59, 59, 0, true, false},
        {180, "MD_ROI_CFG1", kAnyMin, kAnyMax, static_cast<int32_t>(0x8114000Au), true, true},
        {181, "MD_ROI_DEF11", kAnyMin, kAnyMax, 0x28281414, true, true},
        {195, "MD_ROI_CFG4", kAnyMin, kAnyMax, 0x0014000A, true, true},
        {199, "MD_ROI_DEF44", kAnyMin, kAnyMax, 0x28281414, true, true},
        {201, "VAS_SENS", 16, 256, 256, true, false},
        {206, "TIME_ZONE", 0, 24, 15, true, false},
        {210, "COORD_PRECISION", 1, 5, 4, false, false},
        {213, "CAM_DENOISE", 0, 16, 6, true, false},
        {214, "FIELD_ORDER_PAL", 0, 1, 0, false, false},
        {225, "RC_AFR_SCALING_MIN_NUM", 1, 1, 1, false, false},
        {234, "TF_ATTENUATION_Y_3", 0, 7, 7, false, false},
        {251, "CAM_COMP_GAIN", kAnyMin, kAnyMax, 0x40404040, false, false},
        {263, "CAM_GAMMA_C_2", 0, 16777215, 0xEAD4BC, false, false},
        {266, "CAM_COLOR_MATRIX_3", 0, 16777215, 0x4DAA83, false, false},
        {269, "CAM_AWB_GAIN_LIMIT", kAnyMin, kAnyMax, static_cast<int32_t>(0xFF00FF00u), false,
         false},
        {276, "CAM_WEIGHT_Y2", 0, 480, 319, false, false},
        {278, "FLUSH_DELAY", 0, 10000, 100, false, false},
    };
    for (const Row& r : rows) {
        const CfgParam* row = CfgParamRow(r.index);
        ASSERT_NE(row, nullptr) << r.index;
        EXPECT_STREQ(CfgParamName(r.index), r.name) << r.index;
        EXPECT_EQ(CfgParamMin(r.index), r.min) << r.name;
        EXPECT_EQ(CfgParamMax(r.index), r.max) << r.name;
        EXPECT_EQ(CfgParamDefault(r.index), r.def) << r.name;
        // With true passed in, the answer shows the row's own flag. With false it would be false
        // even for an active row.
        EXPECT_EQ(CfgParamActive(r.index, true), r.active) << r.name;
        EXPECT_EQ(row->hex, r.hex) << r.name;
        EXPECT_EQ(CfgFindParam(r.name), r.index) << r.name;
    }
}

TEST_F(CfgParamsTest, TableAsAWhole) {
    std::set<std::string> names;
    int active = 0;
    for (int i = 0; i < kCfgParamCount; ++i) {
        const CfgParam* row = CfgParamRow(i);
        ASSERT_NE(row, nullptr) << i;
        std::string name = row->name;
        // CfgFindParam returns one index for a key, so a repeated key would leave one of its rows
        // out of reach.
        EXPECT_TRUE(names.insert(name).second) << "repeated key " << name;
        EXPECT_LE(name.size(), 25u) << name;
        EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"),
                  std::string::npos)
            << name;
        // CfgSetParam clamps, so a default outside its range could not be set again by hand.
        EXPECT_LE(row->min, row->def) << name;
        EXPECT_LE(row->def, row->max) << name;
        // Rows 132 to 171 are ten timers of four words, and rows 180 to 199 are four areas of five
        // words.
        bool packedWord = (i >= 132 && i <= 171) || (i >= 180 && i <= 199);
        EXPECT_EQ(row->hex, packedWord) << name;
        if (row->active) ++active;
        // Of the frame families only the custom size is written by default.
        if (i >= 4 && i <= 99) {
            // Each group of four runs L, M, H, C. Row 7, CROP_WIDTH_VS_C, gives (7 - 4) % 4 == 3
            // and is active, while row 4 gives 0 and is not.
            EXPECT_EQ(row->active, (i - 4) % 4 == 3) << name;
        }
        // The rows from here to the end of the table become active only through an override.
        if (i >= 214) {
            EXPECT_FALSE(row->active) << name;
        }
    }
    EXPECT_EQ(names.size(), 279u);
    // Changing the default flag of any row changes this total, so the two must be edited together.
    EXPECT_EQ(active, 135);
    EXPECT_EQ(CfgParamRow(kCfgParamCount), nullptr);
    EXPECT_EQ(CfgParamRow(-1), nullptr);
}

// Moves a value, a text and an active flag away from their initial state first, so that the reset
// has something to restore or to keep.
TEST_F(CfgParamsTest, ResetRestoresValuesAndTextsButNotActiveFlags) {
    CfgSetParam(206, 3);
    CfgSetText(0, "OTHER");
    // The override must succeed, or the flag check after the reset would have nothing to prove.
    ASSERT_TRUE(CfgOverrideParam(214, 1));
    CfgResetValues();
    EXPECT_EQ(CfgGetParam(206), 15);
    EXPECT_EQ(CfgGetParam(214), 0);
    EXPECT_STREQ(CfgGetText(0), " ZOPT H.264");
    EXPECT_STREQ(CfgGetText(1), " %D %T");
    EXPECT_TRUE(CfgParamActive(214, true));
    for (int i = 0; i < kCfgParamCount; ++i) EXPECT_EQ(CfgGetParam(i), CfgParamDefault(i)) << i;
}

TEST_F(CfgParamsTest, SetClampsToTheRowsRange) {
    struct Case {
        int index;
        int32_t wanted, stored;
    };
    // Covers values below, above and exactly on a limit. For row 178, limited to -59..59, -100
    // becomes -59 and 60 becomes 59. Rows with the full range keep -1 and the extreme values
    // unchanged.
    const Case cases[] = {
        {178, -100, -59},
        {178, 60, 59},
        {178, -59, -59},
        {132, -1, -1},
        {132, kAnyMin, kAnyMin},
        {251, kAnyMax, kAnyMax},
        {201, 0, 16},
        {201, 1000, 256},
        {224, 7, 1},
        {252, kAnyMax, 1048575},
        {0, kAnyMin, 0},
    };
    for (const Case& c : cases) {
        // The setter returns the value it stored, not the one asked for, so a caller can see that
        // clamping took place.
        EXPECT_EQ(CfgSetParam(c.index, c.wanted), c.stored) << c.index << " " << c.wanted;
        EXPECT_EQ(CfgGetParam(c.index), c.stored) << c.index << " " << c.wanted;
    }
}

TEST_F(CfgParamsTest, OverrideActivatesOnlyValuesInRange) {
    // A refused override still writes: 5 is clamped to the row's maximum of 1 and stored, but the
    // call returns false and the row stays inactive.
    EXPECT_FALSE(CfgOverrideParam(214, 5));
    EXPECT_EQ(CfgGetParam(214), 1);
    EXPECT_FALSE(CfgParamActive(214, true));

    EXPECT_TRUE(CfgOverrideParam(214, 1));
    EXPECT_EQ(CfgGetParam(214), 1);
    EXPECT_TRUE(CfgParamActive(214, true));
    EXPECT_FALSE(CfgParamActive(214, false));  // the caller's flag still counts
    // Once active, a row stays active, also after a refused override.
    EXPECT_FALSE(CfgOverrideParam(214, -3));
    EXPECT_TRUE(CfgParamActive(214, true));

    EXPECT_TRUE(CfgOverrideParam(251, 7));
    EXPECT_EQ(CfgGetParam(251), 7);
    EXPECT_TRUE(CfgParamActive(251, true));
    // Row 130 has the full 32-bit range, so even the lowest value counts as in range.
    EXPECT_TRUE(CfgOverrideParam(130, kAnyMin));
}

TEST_F(CfgParamsTest, NumbersOutsideTheTablesGetNeutralAnswersAndChangeNothing) {
    // This has to be a copy. A reference would follow the store, and the comparison at the end
    // would then always succeed.
    CfgStore before = CfgCurrentStore();
    // The neighbours of both table ends, the limits of a 16-bit number and one value beyond them.
    for (int i : {-1, kCfgParamCount, -32768, 32767, 70000}) {
        EXPECT_EQ(CfgGetParam(i), 0) << i;
        EXPECT_EQ(CfgSetParam(i, 5), 0) << i;
        EXPECT_EQ(CfgParamMin(i), 0) << i;
        EXPECT_EQ(CfgParamMax(i), 0) << i;
        EXPECT_EQ(CfgParamDefault(i), 0) << i;
        EXPECT_FALSE(CfgParamActive(i, true)) << i;
        EXPECT_EQ(CfgParamName(i), nullptr) << i;
        EXPECT_FALSE(CfgOverrideParam(i, 0)) << i;
    }
    // There are two texts, numbered 0 and 1, so 2 is the first number past the end.
    for (int k : {-1, 2, 100}) {
        EXPECT_EQ(CfgGetText(k), nullptr) << k;
        EXPECT_EQ(CfgSetText(k, "X"), nullptr) << k;
    }
    EXPECT_EQ(std::memcmp(&before, &CfgCurrentStore(), sizeof before), 0);
    EXPECT_EQ(CfgFindParam("NOT_A_KEY"), -1);
    EXPECT_EQ(CfgFindParam("vsource"), -1);  // keys are matched as the reader upper-cased them
}

TEST_F(CfgParamsTest, TextsStayWithinTheirFieldAndWritable) {
    struct Case {
        const char* name;
        std::string in, stored;
    };
    const std::string sixty(60, 'a');
    // Forbidden ASCII characters are replaced one for one, so "\r\n" becomes two spaces, while a
    // character outside ASCII loses all its bytes. The limit of 47 applies to the cleaned text: 40
    // letters, a dropped two-byte character and ten digits keep the first seven digits. The
    // embedded zero needs the explicit length 3, or the string would end at "a".
    const Case cases[] = {
        {"60 characters keep the first 47", sixty, std::string(47, 'a')},
        {"47 characters fit", std::string(47, 'b'), std::string(47, 'b')},
        {"empty", "", ""},
        {"double quotes become apostrophes", "say \"hi\"", "say 'hi'"},
        {"a semicolon would start a comment", "a;b", "a,b"},
        {"line ends and control characters", "a\r\nb\tc\x7f", "a  b c "},
        {"an embedded zero", std::string("a\0b", 3), "a b"},
        {"characters outside ASCII are dropped whole", "\xd0\x90x\xe2\x82\xacy", "xy"},
        {"dropped characters make room", std::string(40, 'c') + "\xc3\xa9" + "1234567890",
         std::string(40, 'c') + "1234567"},
    };
    for (const Case& c : cases) {
        const char* stored = CfgSetText(1, c.in);
        ASSERT_NE(stored, nullptr) << c.name;
        EXPECT_EQ(std::string(stored), c.stored) << c.name;
        // Compares addresses, not contents: the setter returns the same buffer that the getter
        // hands out.
        EXPECT_EQ(stored, CfgGetText(1)) << c.name;
        const char* field = CfgCurrentStore().osdText[1];
        // The cases write to the same text in turn, so a short one after a long one shows that the
        // rest of the field is zeroed and no old characters remain.
        for (size_t j = c.stored.size(); j < kCfgTextField; ++j) {
            ASSERT_EQ(field[j], '\0') << c.name << " byte " << j;
        }
    }
    EXPECT_STREQ(CfgGetText(0), " ZOPT H.264");  // the other text is left alone
}

}  // namespace
}  // namespace zopt
