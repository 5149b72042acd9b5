// Option lists as the user sees them in the built-in English texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorder_config/option_lists.h"

namespace zopt {
namespace {

using Texts = std::vector<std::string>;

// Compares whole lists, so a missing, extra or reordered entry fails as well as a changed word. No
// language is selected here, so the expected texts hold only while English is the current
// language.
TEST(OptionListsEnglish, ExpandedEntries) {
    struct Case {
        const char* name;
        const OptionList* list;
        Texts want;
    };
    // Order matters because an entry's position is its option number. The nine bitrates, for
    // example, fit the range 0 to 8 of VBITRATE_NTSC, whose default 7 falls on "1024 kbps".
    // Spelling is compared exactly, so a change to the built-in wording has to be repeated here.
    const Case cases[] = {
        {"RecordModeNames", &RecordModeNames, {"Linear", "Loop 1", "Loop 2"}},
        {"RecTypeNames", &RecTypeNames, {"Video+audio", "Video only", "Audio only"}},
        {"PrehistoryNames", &PrehistoryNames, {"Off", "10 s", "30 s", "1 m", "3 m", "5 m", "10 m"}},
        {"MdDelayNames",
         &MdDelayNames,
         {"5 s", "10 s", "20 s", "30 s", "1 m", "3 m", "5 m", "10 m"}},
        {"VideoSourceNames",
         &VideoSourceNames,
         {"Built-in video camera", "Video input (50 Hz)", "Video input (60 Hz)"}},
        {"Fps25Names", &Fps25Names, {"1", "2", "5", "10", "12", "25"}},
        {"VideoBitrateNames",
         &VideoBitrateNames,
         {"64 kbps", "96 kbps", "128 kbps", "256 kbps", "384 kbps", "512 kbps", "768 kbps",
          "1024 kbps", "Auto"}},
        {"FrameSizeNames", &FrameSizeNames, {"Low", "Medium", "High", "Custom"}},
        {"ColorSystemNames",
         &ColorSystemNames,
         {"Auto", "NTSC", "PAL-M", "PAL-B,G,H,I,N", "PAL-Comb.N", "SECAM"}},
        {"AudioSourceNames", &AudioSourceNames, {"Built-in microphone", "Audio input"}},
        {"AudioModeNames", &AudioModeNames, {"Stereo", "Mono (left)", "Mono (right)"}},
        {"TimeToSleepNames",
         &TimeToSleepNames,
         {"Immediatelly", "30 s", "1 m", "3 m", "5 m", "10 m"}},
        {"TimeToOffNames",
         &TimeToOffNames,
         {"1 m", "5 m", "10 m", "30 m", "1 h", "2 h", "8 h", "Never"}},
        {"PowerModeNames",
         &PowerModeNames,
         {"Off", "Auto", "At the presence of external power source", "On"}},
        {"VoltageNames", &VoltageNames, {"5 V", "12 V"}},
        {"TimerModeNames",
         &TimerModeNames,
         {"Daily", "Once", "Before selected date", "After selected date"}},
        {"FieldCodingNames", &FieldCodingNames, {"Frame", "Field", "Adaptive"}},
        {"KeyLockNames",
         &KeyLockNames,
         {"Off", "10 s", "20 s", "30 s", "1 m", "3 m", "5 m", "10 m"}},
        {"OrientationNames", &OrientationNames, {"Normal", "Mirrored", "Flipped", "Rotated"}},
    };
    // The list name is printed on failure, since the vectors alone would not tell which list
    // differs.
    for (const auto& c : cases) EXPECT_EQ(ExpandOptionList(*c.list), c.want) << c.name;
}

// Entry i stands for i - 12 hours from GMT, so entry 15 is +3, and zero is written with a plus
// sign.
TEST(OptionListsEnglish, TimeZonesNeedNoTexts) {
    const Texts zones = ExpandOptionList(TimeZoneNames);
    // Stops the test on a wrong size, because the lines below index up to entry 24.
    ASSERT_EQ(zones.size(), 25u);
    EXPECT_EQ(zones[0], "GMT - 12:00");
    EXPECT_EQ(zones[12], "GMT + 00:00");
    EXPECT_EQ(zones[15], "GMT + 03:00");
    EXPECT_EQ(zones[24], "GMT + 12:00");
}

}  // namespace
}  // namespace zopt
