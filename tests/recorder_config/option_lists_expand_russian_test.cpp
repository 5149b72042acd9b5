// Option lists in the built-in Russian texts: the letters whose Russian wording is fixed.
// Enable (drop ".pending") once the texts module with LangScan / LangSelect is merged; it needs a
// current folder without language files so that the two built-in languages are offered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorder_config/option_lists.h"
#include "support/temp_dir.h"
#include "texts/languages.h"

namespace zopt {
namespace {

using Texts = std::vector<std::string>;

TEST(OptionListsRussian, ExpandedEntries) {
    test::TempDir dir;
    test::ScopedCurrentFolder inEmptyFolder(dir.Path());
    LangScan();
    LangSelect(1);
    struct Case {
        const char* name;
        const OptionList* list;
        Texts want;
    };
    const Case cases[] = {
        {"VideoBitrateNames",
         &VideoBitrateNames,
         {"64 кбит/с", "96 кбит/с", "128 кбит/с", "256 кбит/с", "384 кбит/с", "512 кбит/с",
          "768 кбит/с", "1024 кбит/с", "Авто"}},
        {"MdDelayNames",
         &MdDelayNames,
         {"5 сек", "10 сек", "20 сек", "30 сек", "1 мин", "3 мин", "5 мин", "10 мин"}},
        {"VoltageNames", &VoltageNames, {"5 В", "12 В"}},
        {"AudioBitrateNames",
         &AudioBitrateNames,
         {"32 кбит/с", "64 кбит/с", "96 кбит/с", "128 кбит/с"}},
        {"ColorSystemNames",
         &ColorSystemNames,
         {"Авто", "NTSC", "PAL-M", "PAL-B,G,H,I,N", "PAL-Comb.N", "SECAM"}},
        {"Fps30Names", &Fps30Names, {"1", "2", "5", "10", "15", "30"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandOptionList(*c.list), c.want) << c.name;

    // "Off" of a setting and "always off" of a power mode read alike in English only.
    EXPECT_EQ(ExpandOptionList(PrehistoryNames)[0], "Выкл.");
    EXPECT_EQ(ExpandOptionList(KeyLockNames)[0], "Выкл.");
    EXPECT_EQ(ExpandOptionList(PowerModeNames)[0], "Всегда выключен");
    EXPECT_EQ(ExpandOptionList(PowerModeNames)[1], "Авто");
    EXPECT_EQ(ExpandOptionList(TimeToOffNames)[4], "1 ч");
    EXPECT_EQ(ExpandOptionList(TimeToOffNames)[5], "2 ч");
    EXPECT_EQ(ExpandOptionList(TimeZoneNames)[15], "GMT + 03:00");

    LangSelect(0);
    EXPECT_EQ(ExpandOptionList(PowerModeNames)[0], "Off");
}

}  // namespace
}  // namespace zopt
