#pragma once
// The pages of the main window's two page controls, in page order, with what their tabs carry.
// The window's builder, the recorder settings pages and the change of language all read these
// tables, so that a page's name and title are written down once.
#include <array>

#include "texts/text_names.h"

namespace zopt {

// Pages of PageControl1, in page order.
enum MainPage : int {
    kPageConversion = 0,
    kPageSettings = 1,
    kPageFirmware = 2,
    kPageUtilities = 3,
    kMainPageCount = 4
};
inline constexpr std::array<TextId, kMainPageCount> kMainPageTitles = {
    Text::kDataConversion, Text::kSettings, Text::kFirmware, Text::kUtilities};

// Pages of PageControlRecorderSetup, in page order; each page's "Tag" property holds its number.
enum RecorderPage : int {
    kPageRecord = 0,
    kPageAutostart = 1,
    kPageVideo = 2,
    kPageAudio = 3,
    kPageTime = 4,
    kPageAdapter = 5,
    kPageMisc = 6,
    kRecorderPageCount = 7
};
struct RecorderPageSpec {
    const char* name;  // the page's objectName
    TextId title;
};
inline constexpr std::array<RecorderPageSpec, kRecorderPageCount> kRecorderPages = {{
    {"TabSheetRecord", Text::kRecord},
    {"TabSheetAutostart", Text::kAutostart},
    {"TabSheetVideo", Text::kVideo},
    {"TabSheetAudio", Text::kAudio},
    {"TabSheetTime", Text::kTime},
    {"TabSheetAdapter", Text::kAdapter},
    {"TabSheetMisc", Text::kMisc},
}};

}  // namespace zopt
