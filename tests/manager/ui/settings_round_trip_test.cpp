// A configuration file read into the pages, one control changed on each page, saved: the saved
// file differs from the read one in exactly the lines of those controls.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <map>
#include <set>
#include <sstream>

#include "recorder_config/cfg_file.h"
#include "recorder_config/cfg_names.h"
#include "recorder_pages_fixture.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

std::map<std::string, std::string> LinesByKey(const std::string& text) {
    std::map<std::string, std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines[line.substr(0, line.find(' '))] = line;
    return lines;
}

std::array<std::int32_t, kCfgParamCount> ParamsOf(const std::string& path) {
    CfgResetDefaults();
    EXPECT_TRUE(CfgLoadFromFile(path)) << path;
    std::array<std::int32_t, kCfgParamCount> params{};
    for (int i = 0; i < kCfgParamCount; ++i) params[i] = CfgGetParam(i);
    return params;
}

TEST_F(RecorderSetupPagesTest, OneControlPerPageChangesExactlyItsLines) {
    test::TempDir dir;
    const std::string read = dir.Join("card.cfg");
    const std::string saved = dir.Join("saved.cfg");
    // A card's file away from the defaults: the 50 Hz input with a custom frame, texts, timer 0 on.
    test::WriteFile(read,
                    "VSOURCE = 1\r\nFRAMESIZE_PAL = 3\r\nDECIMATION_H_PAL_C = 352\r\n"
                    "TIMER_0_ON = 0x8F123000\r\nOSD_STR1 = \" CAR 7\"\r\n");
    ASSERT_TRUE(CfgLoadFromFile(read));
    ASSERT_TRUE(CfgSaveToFile(read));  // the whole file as the writer writes it
    ASSERT_TRUE(CfgLoadFromFile(read));
    pages_->SetVideoSource(CfgGetItem(Item::kVsource));

    Show(kPageRecord);
    QTest::keyClick(pages_->ComboBoxRecordMode, Qt::Key_Down);
    Show(kPageAutostart);
    QTest::mouseClick(pages_->CheckBoxMDOn, Qt::LeftButton, {}, QPoint(6, 6));
    Show(kPageVideo);
    QTest::keyClick(pages_->ComboBoxFPS, Qt::Key_Up);
    Show(kPageAudio);
    QTest::keyClick(pages_->ComboBoxAudioBitrate, Qt::Key_Up);
    Show(kPageTime);
    pages_->EditRTCCorr->setFocus();
    pages_->EditRTCCorr->selectAll();
    QTest::keyClicks(pages_->EditRTCCorr, "-7");
    QTest::keyClick(pages_->EditRTCCorr, Qt::Key_Return);
    Show(kPageAdapter);
    QTest::mouseClick(pages_->CheckBoxUseInput[3], Qt::LeftButton, {}, QPoint(6, 6));
    Show(kPageMisc);
    QTest::keyClick(pages_->ComboBoxKeylock, Qt::Key_Down);
    ASSERT_TRUE(CfgSaveToFile(saved));

    const std::map<std::string, std::string> wantChanged = {
        {"RECORD_MODE", "RECORD_MODE = 1"}, {"AUTO_START_MODE", "AUTO_START_MODE = 1"},
        {"FPS_PAL", "FPS_PAL = 4"},         {"ABITRATE", "ABITRATE = 2"},
        {"RTC_CORR", "RTC_CORR = -7"},      {"ADAPTER_IN_MASK", "ADAPTER_IN_MASK = 8"},
        {"KEYLOCK", "KEYLOCK = 4"},
    };
    auto before = LinesByKey(test::ReadFile(read));
    auto after = LinesByKey(test::ReadFile(saved));
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [key, line] : before) {
        const auto want = wantChanged.find(key);
        if (want == wantChanged.end()) {
            EXPECT_EQ(after[key], line) << key;
        } else {
            EXPECT_EQ(after[key] + "\n", want->second + "\r\n") << key;
        }
    }

    // The core's reader sees the same: exactly those parameters differ.
    const auto a = ParamsOf(read);
    const auto b = ParamsOf(saved);
    std::set<std::string> differ;
    for (int i = 0; i < kCfgParamCount; ++i) {
        if (a[i] != b[i]) differ.insert(CfgParamName(i));
    }
    std::set<std::string> want;
    for (const auto& [key, line] : wantChanged) want.insert(key);
    EXPECT_EQ(differ, want);
    EXPECT_STREQ(CfgGetOsdText(0), " CAR 7");
}

}  // namespace
}  // namespace zopt
