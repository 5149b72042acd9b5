// Through the main window: a configuration file read with the read button, one control changed on
// each recorder page, saved with the save button. The saved file differs from the read one in
// exactly the lines of those controls.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <map>
#include <set>
#include <sstream>

#include "manager_window_fixture.h"
#include "recorder_config/cfg_file.h"
#include "recorder_config/cfg_names.h"
#include "sdi_app_form_access.h"

namespace zopt::test {
namespace {

// SetUp sets flags 0 to 64. A control whose flag was left out might stay hidden and could not be
// operated by the tests.
constexpr int kLayoutFlagCount = 65;

// The key is the text before the first space: "FPS_PAL = 4" is filed under FPS_PAL. A line without
// a space is its own key, and of two lines with the same key the later one stays. getline removes
// the line feed but not the carriage return, so the stored lines of a CRLF file end in \r.
std::map<std::string, std::string> LinesByKey(const std::string& text) {
    std::map<std::string, std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines[line.substr(0, line.find(' '))] = line;
    return lines;
}

// Loads the file into the program's one shared configuration and copies the values out. The
// defaults are restored first, so a parameter absent from the file gets its default and not what
// an earlier file left. The file read last stays loaded.
std::array<std::int32_t, kCfgParamCount> ParamsOf(const std::string& path) {
    CfgResetDefaults();
    EXPECT_TRUE(CfgLoadFromFile(path)) << path;
    std::array<std::int32_t, kCfgParamCount> params{};
    for (int i = 0; i < kCfgParamCount; ++i) params[i] = CfgGetParam(i);
    return params;
}

// The tests work on the real window and on the shared configuration behind it. SetUp opens the
// layout, creates the windows, then makes the settings page usable; after that a test turns to a
// recorder page with Page and operates its controls by mouse and keyboard.
class SettingsRoundTripTest : public ManagerWindowTest {
  protected:
    void SetUp() override {
        ManagerWindowTest::SetUp();
        // A layout that shows every control.
        CfgBitsInit();
        for (int flag = 0; flag < kLayoutFlagCount; ++flag) CfgBitSet(flag, true);
        // Created after the layout flags are set, so the windows are built with the full layout.
        CreateShownForms();
        // Qt gives the keyboard focus to a widget only in the active window, and the time
        // correction field is edited with the focus.
        SDIAppForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(SDIAppForm));
        // The card's arrival would do this.
        SdiAppFormTestAccess::SetCardReady(SDIAppForm, true);
        // A disabled button ignores clicks, so the two are enabled by hand for the tests.
        for (const char* name : {"ButtonCfgRead", "ButtonCfgSave"}) {
            Find<QPushButton>(name)->setEnabled(true);
        }
        Find<QTabWidget>("PageControl1")->setCurrentIndex(kPageSettings);
    }
    void Page(int page) { Find<QTabWidget>("PageControlRecorderSetup")->setCurrentIndex(page); }
    void Tick(const char* name) {
        // Clicks near the top left corner, where the tick box itself is. The default position is
        // the widget's centre, which in a wide check box can be empty space that does not react.
        QTest::mouseClick(Find<QCheckBox>(name), Qt::LeftButton, {}, QPoint(6, 6));
    }
};

TEST_F(SettingsRoundTripTest, OneControlPerPageChangesExactlyItsLines) {
    const std::string read = dir_.Join("card.cfg");
    const std::string saved = dir_.Join("saved.cfg");
    // A card's file away from the defaults, whole as the writer writes it: the 50 Hz input with
    // a custom frame, a text, timer 0 on.
    WriteFile(read,
              "VSOURCE = 1\r\nFRAMESIZE_PAL = 3\r\nDECIMATION_H_PAL_C = 352\r\n"
              "TIMER_0_ON = 0x8F123000\r\nOSD_STR1 = \" CAR 7\"\r\n");
    // Loading the short text and saving it over itself turns it into a complete file, with a line
    // for the parameters not named above too. Without this step the saved file would have more
    // lines than the read one.
    ASSERT_TRUE(CfgLoadFromFile(read));
    ASSERT_TRUE(CfgSaveToFile(read));
    // Puts the configuration back to its defaults, so the values from the file can be present
    // later only if the read button loaded them.
    CfgResetDefaults();

    dialogs_.files = {QString::fromStdString(read)};
    QTest::mouseClick(Find<QPushButton>("ButtonCfgRead"), Qt::LeftButton);
    // The file's VSOURCE = 1 has reached the window. The frame rate changed below depends on it:
    // the expected line is FPS_PAL.
    ASSERT_EQ(SdiAppFormTestAccess::VideoSource(SDIAppForm), kSourcePal);

    Page(kPageRecord);
    QTest::keyClick(Find<QComboBox>("ComboBoxRecordMode"), Qt::Key_Down);
    Page(kPageAutostart);
    Tick("CheckBoxMDOn");
    Page(kPageVideo);
    QTest::keyClick(Find<QComboBox>("ComboBoxFPS"), Qt::Key_Up);
    Page(kPageAudio);
    QTest::keyClick(Find<QComboBox>("ComboBoxAudioBitrate"), Qt::Key_Up);
    Page(kPageTime);
    auto* rtc = Find<QLineEdit>("EditRTCCorr");
    rtc->setFocus();
    // The old value is selected so that the typed text replaces it; Return then completes the
    // entry.
    rtc->selectAll();
    QTest::keyClicks(rtc, "-7");
    QTest::keyClick(rtc, Qt::Key_Return);
    Page(kPageAdapter);
    // Input 3 is bit 3 of the mask: 1 << 3 = 8, the value expected below.
    Tick("CheckBoxUseInput3");
    Page(kPageMisc);
    QTest::keyClick(Find<QComboBox>("ComboBoxKeylock"), Qt::Key_Down);
    dialogs_.files = {QString::fromStdString(saved)};
    QTest::mouseClick(Find<QPushButton>("ButtonCfgSave"), Qt::LeftButton);
    // No change above may have raised a question, and neither reading nor saving an error.
    EXPECT_TRUE(dialogs_.boxes.empty());

    const std::map<std::string, std::string> wantChanged = {
        {"RECORD_MODE", "RECORD_MODE = 1"}, {"AUTO_START_MODE", "AUTO_START_MODE = 1"},
        {"FPS_PAL", "FPS_PAL = 4"},         {"ABITRATE", "ABITRATE = 2"},
        {"RTC_CORR", "RTC_CORR = -7"},      {"ADAPTER_IN_MASK", "ADAPTER_IN_MASK = 8"},
        {"KEYLOCK", "KEYLOCK = 4"},
    };
    auto before = LinesByKey(ReadFile(read));
    auto after = LinesByKey(ReadFile(saved));
    // Equal counts, together with the look-up of each old key in the loop, mean that the saved
    // file has the same keys, with none added or lost.
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [key, line] : before) {
        const auto want = wantChanged.find(key);
        if (want == wantChanged.end()) {
            // For a key missing from the saved file, after[key] gives an empty line, which then
            // fails the comparison.
            EXPECT_EQ(after[key], line) << key;
        } else {
            // The stored line still has its carriage return, so adding \n completes the line end:
            // "KEYLOCK = 4\r" plus "\n" equals "KEYLOCK = 4" plus "\r\n". This checks the CRLF as
            // well.
            EXPECT_EQ(after[key] + "\n", want->second + "\r\n") << key;
        }
    }

    // The configuration reader sees the same: exactly those parameters differ.
    const auto a = ParamsOf(read);
    // ParamsOf loads over the shared configuration, so the first result had to be copied before
    // this call. The saved file is left loaded, and the text check at the end reads from it.
    const auto b = ParamsOf(saved);
    std::set<std::string> differ;
    for (int i = 0; i < kCfgParamCount; ++i) {
        if (a[i] != b[i]) differ.insert(CfgParamName(i));
    }
    std::set<std::string> want;
    for (const auto& [key, line] : wantChanged) want.insert(key);
    EXPECT_EQ(differ, want);
    // The blank before CAR is part of the text and must survive reading and saving.
    EXPECT_STREQ(CfgGetOsdText(0), " CAR 7");
}

TEST_F(SettingsRoundTripTest, InterlockAsksThroughTheWindowsMessageBox) {
    std::int32_t on = 2;
    // The mode is set directly in the configuration, so that the click on the check box meets the
    // state which raises the question.
    CfgSetItem(Item::kAutoStartMode, on);
    Page(kPageAudio);
    // The answer has to be in place before the click, as the question is asked while the click is
    // handled.
    dialogs_.answers = {kIdNo};
    Tick("CheckBoxAudioAGC");
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.boxes[0].text, "Voice activation will be turned off, continue?");
    EXPECT_EQ(dialogs_.boxes[0].flags, kMbQuestion);
    EXPECT_EQ(dialogs_.boxes[0].title, "zOPT-H.264 V1.16");
    EXPECT_EQ(CfgGetItem(Item::kAudioAgc), 1);
    // A click toggles a check box by itself, whatever the program decides. Item and box are both
    // checked so that they cannot disagree after No.
    EXPECT_TRUE(Find<QCheckBox>("CheckBoxAudioAGC")->isChecked());
}

}  // namespace
}  // namespace zopt::test
