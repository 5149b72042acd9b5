#pragma once
// Setting items: the 360 values that the manager's windows edit, each one field of one recorder
// parameter in the unit a control shows (a BCD hour as a number, a text row as pixels, a
// brightness the right way round), with its range and, for the frame geometry and the motion
// rectangles, consistency rules that correct related items when one changes.
//
// Items are a working copy: edits change items only; the parameters follow on a save, and the
// items are rebuilt from the parameters after every reset and every read. This is also the facade
// through which the windows reset, read and save the recorder configuration. Main thread only.
//
// Item numbers run 0..kCfgItemCount-1; any other number gets the neutral answer (0 or false) and
// changes nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "recorder_config/cfg_file.h"
#include "recorder_config/cfg_params.h"

namespace zopt {

// A consistency rule, run with the item's |ruleArg| after the item changed; true when it changed
// an item.
using CfgRule = bool (*)(std::int32_t arg);

// One row of the item table. item = off + mul * field / div; back: field = (item - off) * div /
// mul.
struct CfgItem {
    std::int16_t param;  // parameter row holding the field
    std::uint16_t spec;  // bits 0..4 shift, bits 5..10 width (32: whole value), bit 11 BCD
    std::int32_t uiMin;  // range; when both are 0 it follows from the parameter's range
    std::int32_t uiMax;
    std::int32_t mul;
    std::int32_t div;
    std::int32_t off;
    CfgRule rule;  // or nullptr
    std::int32_t ruleArg;
};

constexpr std::uint16_t CfgItemSpec(unsigned shift, unsigned width, bool bcd) {
    return static_cast<std::uint16_t>((shift & 0x1Fu) | ((width & 0x3Fu) << 5) |
                                      (bcd ? 0x800u : 0u));
}
constexpr unsigned CfgItemShift(std::uint16_t spec) {
    return spec & 0x1Fu;
}
constexpr unsigned CfgItemWidth(std::uint16_t spec) {
    return (spec >> 5) & 0x3Fu;
}
constexpr bool CfgItemBcd(std::uint16_t spec) {
    return (spec & 0x800u) != 0;
}

// Two BCD digits of the low byte to a number (0x23 -> 23; 0xFF -> 165, not valid BCD) and back.
std::uint32_t BcdToBin(std::uint32_t bcd);
std::uint32_t BinToBcd(std::uint32_t bin);

// Row i of the item table; nullptr outside it.
const CfgItem* CfgItemRow(int i);

// Every item from its parameter, in item order, then every item's rule in item order.
void CfgParamsToItems();
// Every item back into its parameter, in item order (fields of one word merge one after another).
void CfgItemsToParams();

std::int32_t CfgItemMin(int i);
std::int32_t CfgItemMax(int i);
std::int32_t CfgGetItem(int i);
// v in: the wanted value; out: the value stored afterwards. Clamps v to the item's range, stores
// it, runs the item's rule. True when the item or the rule changed something; false outside the
// table, v then left alone.
bool CfgSetItem(int i, std::int32_t& v);
// The item's parameter is active and |enable| holds; false outside the table.
bool CfgItemActive(int i, bool enable);

const char* CfgGetOsdText(int k);
const char* CfgSetOsdText(int k, std::string_view text);

// Consistency rules. Crop group k = source * 4 + size (0..11): offset X even, crop window inside
// the picture, output frame 96 pixels..crop size in steps of 16, text rows inside the frame on
// 16-pixel rows. Rectangle n = 4 * area + rectangle (0..15): inside 100 percent of the frame.
bool CfgCropRules(std::int32_t k);
bool CfgRectRules(std::int32_t n);

// The facade of the windows. Loads rebuild the items whether or not the read succeeded; a load
// from the card tells why it failed and which lines it refused (see CfgReadFile).
void CfgResetDefaults();
bool CfgLoadFromCard(const std::string& folder, platform::IoError* error = nullptr,
                     CfgLineFaults* faults = nullptr);
bool CfgLoadFromFile(const std::string& path);
bool CfgSaveToCard(const std::string& folder, platform::IoError* error = nullptr);
bool CfgSaveToFile(const std::string& path);

}  // namespace zopt
