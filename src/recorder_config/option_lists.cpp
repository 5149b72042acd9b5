#include "recorder_config/option_lists.h"

namespace zopt {

// Letters: A Auto, C Loop 2, D built-in microphone, E audio input, F off (a setting), G low,
// H medium, I high, J custom, L linear, M mirrored, N never, O on, S built-in camera, T video input
// 50 Hz, U video input 60 Hz, V volt, W stereo, X/Y mono left/right, a audio only, b video+audio,
// c Loop 1, e with external power, f flipped, g rotated, h hour, i immediately, k kbps, m minute,
// n normal, o off (a power mode), p frame, q field, r adaptive, s second, v video only, w daily,
// x once, y/z before/after the selected date.

const OptionList RecordModeNames = {3, {"*L", "*c", "*C"}};
const OptionList RecTypeNames = {3, {"*b", "*v", "*a"}};
const OptionList PrehistoryNames = {7, {"*F", "10 *s", "30 *s", "1 *m", "3 *m", "5 *m", "10 *m"}};
const OptionList MdDelayNames = {
    8, {"5 *s", "10 *s", "20 *s", "30 *s", "1 *m", "3 *m", "5 *m", "10 *m"}};
const OptionList VasDelayNames = {
    8, {"5 *s", "10 *s", "20 *s", "30 *s", "1 *m", "3 *m", "5 *m", "10 *m"}};
const OptionList VideoSourceNames = {3, {"*S", "*T", "*U"}};
const OptionList Fps25Names = {6, {"1", "2", "5", "10", "12", "25"}};
const OptionList Fps30Names = {6, {"1", "2", "5", "10", "15", "30"}};
const OptionList VideoBitrateNames = {
    9, {"64 *k", "96 *k", "128 *k", "256 *k", "384 *k", "512 *k", "768 *k", "1024 *k", "*A"}};
const OptionList FrameSizeNames = {4, {"*G", "*H", "*I", "*J"}};
const OptionList ColorSystemNames = {
    6, {"*A", "NTSC", "PAL-M", "PAL-B,G,H,I,N", "PAL-Comb.N", "SECAM"}};
const OptionList AudioSourceNames = {2, {"*D", "*E"}};
const OptionList AudioBitrateNames = {4, {"32 *k", "64 *k", "96 *k", "128 *k"}};
const OptionList AudioModeNames = {3, {"*W", "*X", "*Y"}};
const OptionList TimeToSleepNames = {6, {"*i", "30 *s", "1 *m", "3 *m", "5 *m", "10 *m"}};
// Eight entries while its item takes only 0..5; a choice past 5 is stored as 5 by the item's clamp.
const OptionList TimeToOffNames = {
    8, {"1 *m", "5 *m", "10 *m", "30 *m", "1 *h", "2 *h", "8 *h", "*N"}};
const OptionList PowerModeNames = {4, {"*o", "*A", "*e", "*O"}};
const OptionList VoltageNames = {2, {"5 *V", "12 *V"}};
const OptionList TimerModeNames = {4, {"*w", "*x", "*y", "*z"}};
const OptionList FieldCodingNames = {3, {"*p", "*q", "*r"}};
// Value k is the offset k - 12 hours.
const OptionList TimeZoneNames = {
    25, {"GMT - 12:00", "GMT - 11:00", "GMT - 10:00", "GMT - 09:00", "GMT - 08:00",
         "GMT - 07:00", "GMT - 06:00", "GMT - 05:00", "GMT - 04:00", "GMT - 03:00",
         "GMT - 02:00", "GMT - 01:00", "GMT + 00:00", "GMT + 01:00", "GMT + 02:00",
         "GMT + 03:00", "GMT + 04:00", "GMT + 05:00", "GMT + 06:00", "GMT + 07:00",
         "GMT + 08:00", "GMT + 09:00", "GMT + 10:00", "GMT + 11:00", "GMT + 12:00"}};
const OptionList KeyLockNames = {
    8, {"*F", "10 *s", "20 *s", "30 *s", "1 *m", "3 *m", "5 *m", "10 *m"}};
const OptionList OrientationNames = {4, {"*n", "*M", "*f", "*g"}};

std::string_view OptionTemplate(const OptionList& list, std::int32_t k) {
    if (k < 0 || k >= list.count || k >= kOptionListMaxEntries) return {};
    return list.entries[static_cast<std::size_t>(k)];
}

}  // namespace zopt
