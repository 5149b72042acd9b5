#pragma once
// Display texts of the setting items that take a few values: entry k of a list is shown for item
// value k, so a combo box's selected index and the item's value are the same number. Entries are
// templates in which a star and a letter stand for a user-interface text; they are expanded in
// the current language each time a list is shown.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zopt {

inline constexpr int kOptionListMaxEntries = 25;
// Room of one template, its terminating zero included.
inline constexpr int kOptionTemplateSize = 64;

struct OptionList {
    std::int32_t count;
    std::array<std::string_view, kOptionListMaxEntries> entries;
};

extern const OptionList RecordModeNames;
extern const OptionList RecTypeNames;
extern const OptionList PrehistoryNames;
extern const OptionList MdDelayNames;
extern const OptionList VasDelayNames;
extern const OptionList VideoSourceNames;
extern const OptionList Fps25Names;
extern const OptionList Fps30Names;
extern const OptionList VideoBitrateNames;
extern const OptionList FrameSizeNames;
extern const OptionList ColorSystemNames;
extern const OptionList AudioSourceNames;
extern const OptionList AudioBitrateNames;
extern const OptionList AudioModeNames;
extern const OptionList TimeToSleepNames;
extern const OptionList TimeToOffNames;
extern const OptionList PowerModeNames;
extern const OptionList VoltageNames;
extern const OptionList TimerModeNames;
extern const OptionList FieldCodingNames;
extern const OptionList TimeZoneNames;
extern const OptionList KeyLockNames;
extern const OptionList OrientationNames;

// Template of value k; empty outside 0..count-1.
std::string_view OptionTemplate(const OptionList& list, std::int32_t k);

// The list's entries expanded in the current language (LangExpand), value 0 first.
std::vector<std::string> ExpandOptionList(const OptionList& list);

}  // namespace zopt
