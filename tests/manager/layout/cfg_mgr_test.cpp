// The layout object reading layout files as the configuration utility writes them, and as users
// edit them by hand.
#include "manager/layout/cfg_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_codec/string_code.h"
#include "recorder_config/cfg_params.h"
#include "support/temp_dir.h"

namespace zopt::test {
namespace {

class CfgMgrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StringCodeResetForTests();
        CfgResetStoreForTests();
    }
    void TearDown() override {
        StringCodeResetForTests();
        CfgResetStoreForTests();
    }
    // A layout file holding the text of `flags` (every flag when none given) and `overrides`
    // lines in its "RecSettings" section.
    std::string LayoutFile(const std::string& overrides, std::initializer_list<int> flags = {}) {
        CfgBitsInit();
        if (flags.size() == 0) {
            for (int i = 0; i < kCfgFlagCount; ++i) CfgBitSet(i, true);
        }
        for (int flag : flags) CfgBitSet(flag, true);
        std::string text;
        EXPECT_TRUE(CfgBitsEncode(&text));
        CfgBitsInit();
        std::string path = dir_.Join("zopt_h264_v1.ini");
        WriteFile(path,
                  "[Configuration]\r\nCfgString=" + text + "\r\n[RecSettings]\r\n" + overrides);
        return path;
    }
    static int FlagsSet() {
        int count = 0;
        for (int i = 0; i < kCfgFlagCount; ++i) count += CfgBitGet(i) ? 1 : 0;
        return count;
    }
    static int Param(const char* name) { return CfgGetParam(CfgFindParam(name)); }
    static bool Active(const char* name) { return CfgParamActive(CfgFindParam(name), true); }

    TempDir dir_;
};

TEST_F(CfgMgrTest, FlagsComeFromTheLayoutText) {
    const TCfgMgr all(LayoutFile(""));
    EXPECT_EQ(FlagsSet(), kCfgFlagCount);

    const TCfgMgr some(LayoutFile("", {0, 19, 64}));
    EXPECT_EQ(FlagsSet(), 3);
    EXPECT_TRUE(CfgBitGet(0) && CfgBitGet(19) && CfgBitGet(64));
}

TEST_F(CfgMgrTest, NoFileNoKeyOrABadTextLeavesEveryFlagClear) {
    std::string altered = ReadFile(LayoutFile(""));
    const size_t code = altered.find("CfgString=") + std::string("CfgString=").size() + 7;
    altered[code] = altered[code] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string text;  // empty: no file at all
    };
    const Case cases[] = {
        {"no file", ""},
        {"no key", "[Configuration]\nOther=1\n"},
        {"empty text", "[Configuration]\nCfgString=\n"},
        {"altered unit", altered},
    };
    for (const Case& c : cases) {
        const std::string path = dir_.Join(std::string(c.what) + ".ini");
        if (!c.text.empty()) WriteFile(path, c.text);
        // Flags left set by an earlier decoding must not survive a failed one.
        for (int i = 0; i < kCfgFlagCount; ++i) CfgBitSet(i, true);
        const TCfgMgr mgr(path);
        EXPECT_EQ(FlagsSet(), 0) << c.what;
    }
}

TEST_F(CfgMgrTest, OverridesChangeValuesAndActivateOnlyInRange) {
    struct Case {
        const char* line;
        const char* name;
        int value;
        bool active;
    };
    const Case cases[] = {
        {"FIELD_ORDER_PAL = 1", "FIELD_ORDER_PAL", 1, true},
        {"FIELD_ORDER_PAL = 0", "FIELD_ORDER_PAL", 0, false},   // the default: nothing
        {"FIELD_ORDER_PAL = 0x1", "FIELD_ORDER_PAL", 1, true},  // hexadecimal
        {"FIELD_ORDER_PAL = $1", "FIELD_ORDER_PAL", 1, true},
        {"FIELD_ORDER_PAL = one", "FIELD_ORDER_PAL", 0, false},  // not a number: absent
        {"FIELD_ORDER_PAL = 7", "FIELD_ORDER_PAL", 1, false},    // clamped, stays inactive
        {"field_order_pal = 1", "FIELD_ORDER_PAL", 1, true},     // keys in any case
        {"TIME_ZONE = 40", "TIME_ZONE", 24, true},               // clamped; active by default
        {"TIME_ZONE = -3", "TIME_ZONE", 0, true},
        {"parameter = value", "FIELD_ORDER_PAL", 0, false},  // the utility's placeholder
    };
    for (const Case& c : cases) {
        CfgResetStoreForTests();
        const TCfgMgr mgr(LayoutFile(std::string(c.line) + "\r\n"));
        EXPECT_EQ(Param(c.name), c.value) << c.line;
        EXPECT_EQ(Active(c.name), c.active) << c.line;
    }
}

// Every parameter name is looked up, up to the last one, also on the file's last line without a
// line break after it.
TEST_F(CfgMgrTest, EveryParameterTakesItsOverrideUpToTheLast) {
    std::string lines;
    std::vector<int32_t> want(kCfgParamCount);
    for (int i = 0; i < kCfgParamCount; ++i) {
        const int32_t fallback = CfgParamDefault(i);
        // A value in range that is not the default; a parameter of one value has none.
        want[i] = fallback < CfgParamMax(i) ? fallback + 1 : fallback - 1;
        if (want[i] < CfgParamMin(i)) want[i] = fallback;
        if (i > 0) lines += "\r\n";
        lines += std::string(CfgParamName(i)) + " = " + std::to_string(want[i]);
    }
    const TCfgMgr mgr(LayoutFile(lines));
    for (int i = 0; i < kCfgParamCount; ++i) {
        if (want[i] == CfgParamDefault(i)) continue;
        EXPECT_EQ(CfgGetParam(i), want[i]) << CfgParamName(i);
        EXPECT_TRUE(CfgParamActive(i, true)) << CfgParamName(i);
    }
    EXPECT_EQ(Param("FLUSH_DELAY"), 101);
}

TEST_F(CfgMgrTest, OverridesApplyWithoutAValidLayoutText) {
    const std::string path = dir_.Join("layout.ini");
    WriteFile(path, "[RecSettings]\nFIELD_ORDER_PAL=1\n");
    const TCfgMgr mgr(path);
    EXPECT_EQ(FlagsSet(), 0);
    EXPECT_EQ(Param("FIELD_ORDER_PAL"), 1);
    EXPECT_TRUE(Active("FIELD_ORDER_PAL"));
}

TEST_F(CfgMgrTest, DefaultPathIsTheFileInTheCurrentFolder) {
    LayoutFile("FIELD_ORDER_PAL=1\r\n", {5});
    const ScopedCurrentFolder here(dir_.Path());
    const TCfgMgr mgr;
    EXPECT_EQ(FlagsSet(), 1);
    EXPECT_TRUE(CfgBitGet(5));
    EXPECT_EQ(Param("FIELD_ORDER_PAL"), 1);
}

}  // namespace
}  // namespace zopt::test
