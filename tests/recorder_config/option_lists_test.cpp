/*
 * Checks the choice lists of the settings items against the ranges and defaults of the items they
 * serve. kLists ties each list to one item, and the first two tests loop over it, so a wrong count
 * or a hole shows up under the list's name. The other tests pin the texts behind the defaults, the
 * time zones, the frame rates and the hold times. Item values live in a store shared by the tests;
 * those that load defaults or set values reset it before and after.
 */
#include "recorder_config/option_lists.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "recorder_config/cfg_items.h"
#include "recorder_config/cfg_params.h"

namespace zopt {
namespace {

struct NamedList {
    const char* name;
    // The address also serves as identity: the range test compares it with &TimeToOffNames to find
    // its one exception.
    const OptionList* list;
    int item;  // one item that the list serves
};

// A list that is not entered here escapes both table loops, and a new entry needs the expected
// size of 23 raised. Where a list serves a second item, such as 350 beside 262, that item appears
// in the defaults test instead.
const NamedList kLists[] = {
    {"RecordModeNames", &RecordModeNames, 264},
    {"RecTypeNames", &RecTypeNames, 349},
    {"PrehistoryNames", &PrehistoryNames, 265},
    {"MdDelayNames", &MdDelayNames, 346},
    {"VasDelayNames", &VasDelayNames, 348},
    {"VideoSourceNames", &VideoSourceNames, 0},
    {"Fps25Names", &Fps25Names, 102},
    {"Fps30Names", &Fps30Names, 101},
    {"VideoBitrateNames", &VideoBitrateNames, 104},
    {"FrameSizeNames", &FrameSizeNames, 1},
    {"ColorSystemNames", &ColorSystemNames, 118},
    {"AudioSourceNames", &AudioSourceNames, 127},
    {"AudioBitrateNames", &AudioBitrateNames, 110},
    {"AudioModeNames", &AudioModeNames, 111},
    {"TimeToSleepNames", &TimeToSleepNames, 266},
    {"TimeToOffNames", &TimeToOffNames, 267},
    {"PowerModeNames", &PowerModeNames, 262},
    {"VoltageNames", &VoltageNames, 263},
    {"TimerModeNames", &TimerModeNames, 144},
    {"FieldCodingNames", &FieldCodingNames, 112},
    {"TimeZoneNames", &TimeZoneNames, 352},
    {"KeyLockNames", &KeyLockNames, 358},
    {"OrientationNames", &OrientationNames, 126},
};

// Letters that stand for a text; the others expand to nothing and would show a hole in a list.
bool LetterHasText(char c) {
    // The search is case-sensitive: 'k' passes, as in "128 *k", while 'K' does not.
    static constexpr std::string_view kLetters = "ACDEFGHIJLMNORSTUVWXYabcefghikmnopqrsvwxyz";
    return kLetters.find(c) != std::string_view::npos;
}

TEST(OptionLists, EntriesAreWellFormed) {
    EXPECT_EQ(std::size(kLists), 23u);
    for (const auto& l : kLists) {
        const OptionList& list = *l.list;
        ASSERT_GE(list.count, 1) << l.name;
        ASSERT_LE(list.count, kOptionListMaxEntries) << l.name;
        // Walks the unused slots too. OptionTemplate answers empty past count, which would hide a
        // leftover text, so the raw slot is checked as well.
        for (int k = 0; k < kOptionListMaxEntries; ++k) {
            const std::string_view entry = OptionTemplate(list, k);
            if (k >= list.count) {
                EXPECT_TRUE(entry.empty()) << l.name << " " << k;
                EXPECT_TRUE(list.entries[static_cast<std::size_t>(k)].empty())
                    << l.name << " " << k;
                continue;
            }
            EXPECT_FALSE(entry.empty()) << l.name << " " << k;
            EXPECT_LT(entry.size(), static_cast<std::size_t>(kOptionTemplateSize)) << l.name;
            // For "5 *s" the star is at 2, its letter at 3, and 3 < 4 passes. A star at the very
            // end stops the test before entry[at + 1] would read past the text. The search resumes
            // at the letter itself, so in "**" the second star is tested as a letter and fails.
            for (std::size_t at = entry.find('*'); at != std::string_view::npos;
                 at = entry.find('*', at + 1)) {
                ASSERT_LT(at + 1, entry.size()) << l.name << " " << entry;
                EXPECT_TRUE(LetterHasText(entry[at + 1])) << l.name << " " << entry;
            }
        }
        EXPECT_TRUE(OptionTemplate(list, -1).empty()) << l.name;
        EXPECT_TRUE(OptionTemplate(list, list.count).empty()) << l.name;
    }
}

TEST(OptionLists, OneEntryPerItemValue) {
    CfgResetStoreForTests();
    for (const auto& l : kLists) {
        // Both ends count, hence the + 1: 25 time zones need an item range of 0 to 24. The minimum
        // of 0 lets an item's value serve as the list index without a shift, which the defaults
        // test relies on.
        const std::int32_t values = CfgItemMax(l.item) - CfgItemMin(l.item) + 1;
        EXPECT_EQ(CfgItemMin(l.item), 0) << l.name;
        // The sleep list offers two choices more than its parameter can hold; see below.
        const std::int32_t want = l.list == &TimeToOffNames ? 6 : l.list->count;
        EXPECT_EQ(values, want) << l.name;
    }
}

TEST(OptionLists, SleepChoicesPastTheRangeAreStoredAsTheLast) {
    CfgResetStoreForTests();
    CfgResetDefaults();
    for (std::int32_t choice : {6, 7}) {
        // CfgSetItem writes the value it kept back into its argument, so it gets a copy and choice
        // stays intact for the message. Item 267 takes the 6 values 0 to 5, so 6 and 7 both come
        // back as 5.
        std::int32_t v = choice;
        CfgSetItem(267, v);
        EXPECT_EQ(v, 5) << OptionTemplate(TimeToOffNames, choice);
    }
    CfgResetStoreForTests();
}

TEST(OptionLists, DefaultsShowTheirEntries) {
    CfgResetStoreForTests();
    CfgResetDefaults();
    struct Case {
        const OptionList* list;
        int item;
        const char* want;
    };
    const Case cases[] = {
        {&RecordModeNames, 264, "*L"},
        {&RecTypeNames, 349, "*b"},
        {&PrehistoryNames, 265, "*F"},
        {&MdDelayNames, 346, "5 *s"},
        {&VasDelayNames, 348, "5 *s"},
        {&VideoSourceNames, 0, "*S"},
        {&Fps30Names, 101, "30"},
        // The table's entry 7 reads 1024 kbps although the defaults are said to give 768.
        {&VideoBitrateNames, 104, "1024 *k"},
        {&FrameSizeNames, 1, "*I"},
        {&ColorSystemNames, 118, "*A"},
        {&AudioSourceNames, 127, "*D"},
        {&AudioBitrateNames, 110, "128 *k"},
        {&AudioModeNames, 111, "*W"},
        {&TimeToSleepNames, 266, "1 *m"},
        {&TimeToOffNames, 267, "10 *m"},
        {&PowerModeNames, 262, "*o"},
        {&PowerModeNames, 350, "*o"},
        {&VoltageNames, 263, "5 *V"},
        {&TimerModeNames, 144, "*w"},
        {&TimerModeNames, 261, "*w"},
        {&FieldCodingNames, 112, "*p"},
        {&FieldCodingNames, 113, "*p"},
        {&TimeZoneNames, 352, "GMT + 03:00"},
        {&KeyLockNames, 358, "30 *s"},
        {&OrientationNames, 126, "*n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OptionTemplate(*c.list, CfgGetItem(c.item)), c.want) << "item " << c.item;
    }
    CfgResetStoreForTests();
}

TEST(OptionLists, TimeZonesByOffset) {
    ASSERT_EQ(TimeZoneNames.count, 25);
    EXPECT_EQ(OptionTemplate(TimeZoneNames, 0), "GMT - 12:00");
    EXPECT_EQ(OptionTemplate(TimeZoneNames, 11), "GMT - 01:00");
    EXPECT_EQ(OptionTemplate(TimeZoneNames, 12), "GMT + 00:00");
    EXPECT_EQ(OptionTemplate(TimeZoneNames, 24), "GMT + 12:00");
    for (int k = 0; k < 25; ++k) {
        // Entry 12 is the zero offset: k = 9 gives -3 and "GMT - 03:00", k = 15 gives 3 and "GMT +
        // 03:00". Zero is not negative and so takes the plus sign.
        const int hours = k - 12;
        const int size = hours < 0 ? -hours : hours;
        const std::string want = std::string("GMT ") + (hours < 0 ? '-' : '+') + ' ' +
                                 (size < 10 ? "0" : "") + std::to_string(size) + ":00";
        EXPECT_EQ(OptionTemplate(TimeZoneNames, k), want) << k;
    }
}

TEST(OptionLists, FrameRatesFollowTheSource) {
    EXPECT_EQ(OptionTemplate(Fps25Names, Fps25Names.count - 1), "25");
    EXPECT_EQ(OptionTemplate(Fps30Names, Fps30Names.count - 1), "30");
    // Entry 4 is where the two lists part, at half the full rate with the fraction dropped: 25 / 2
    // = 12 and 30 / 2 = 15.
    EXPECT_EQ(OptionTemplate(Fps25Names, 4), "12");
    EXPECT_EQ(OptionTemplate(Fps30Names, 4), "15");
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(OptionTemplate(Fps25Names, k), OptionTemplate(Fps30Names, k)) << k;
    }
}

TEST(OptionLists, HoldTimesShareTheirEntries) {
    // The loop runs over the first list's count, so without this check extra entries in the second
    // would go unnoticed.
    ASSERT_EQ(MdDelayNames.count, VasDelayNames.count);
    for (int k = 0; k < MdDelayNames.count; ++k) {
        EXPECT_EQ(OptionTemplate(MdDelayNames, k), OptionTemplate(VasDelayNames, k)) << k;
    }
}

}  // namespace
}  // namespace zopt
