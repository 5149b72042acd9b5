#pragma once
// The recorder's parameter vocabulary (key, range, default, active and hexadecimal flags of each
// of its 279 parameters) and the store of their current values and the two on-screen texts.
// One store for the whole run, used on the main thread only.
//
// Parameter numbers run 0..kCfgParamCount-1 and text numbers 0..kCfgTextCount-1; any other
// number gets the neutral answer (0, false or nullptr) and changes nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zopt {

inline constexpr int kCfgParamCount = 279;
inline constexpr int kCfgItemCount = 360;
inline constexpr int kCfgTextCount = 2;
// An on-screen text field: at most kCfgTextMax bytes and its terminating zero.
inline constexpr size_t kCfgTextField = 48;
inline constexpr size_t kCfgTextMax = kCfgTextField - 1;

// One row of the parameter table. Everything but |active| is constant; |active| is only ever
// set during a run (by CfgOverrideParam), never cleared.
struct CfgParam {
    char name[32];  // the key in the configuration file, zero-padded
    int32_t min;
    int32_t max;
    int32_t def;  // value after a reset
    bool active;  // written to the configuration file; its controls may be enabled
    bool hex;     // written as 0x%08X
};

// The current recorder configuration. |value| and |osdText| are changed only through the
// functions below, so they always hold values within range and zero-terminated texts.
// |itemValue| belongs to the setting items.
struct CfgStore {
    int32_t value[kCfgParamCount];
    char osdText[kCfgTextCount][kCfgTextField];
    int32_t itemValue[kCfgItemCount];
};

// The store of the run.
CfgStore& CfgCurrentStore();
// Row i of the table; nullptr outside it.
const CfgParam* CfgParamRow(int i);

// Every value := its row's default; both texts := their defaults. Active flags stay as they are.
void CfgResetValues();

// Value of parameter i; 0 outside the table.
int32_t CfgGetParam(int i);
// Clamps v to the row's range, stores and returns it; 0 outside the table.
int32_t CfgSetParam(int i, int32_t v);

// On-screen text k; nullptr outside 0..1.
const char* CfgGetText(int k);
// Stores |text| as on-screen text k and returns the stored text; nullptr outside 0..1.
// Characters the configuration file cannot carry are replaced first (a double quote by an
// apostrophe, ";" by ",", control characters by a blank) and characters outside ASCII are
// dropped, so that a stored text reads back as it was written; then the first kCfgTextMax
// bytes are kept.
const char* CfgSetText(int k, std::string_view text);

// Range and default of row i; 0 outside the table.
int32_t CfgParamMin(int i);
int32_t CfgParamMax(int i);
int32_t CfgParamDefault(int i);
// Row i is active and |enable| holds; false outside the table.
bool CfgParamActive(int i, bool enable);
// Key of row i; nullptr outside the table.
const char* CfgParamName(int i);
// Start-up override: stores v (clamped); when it was within range the row becomes active and the
// result is true; when it was not, the clamped value stays, the flag is left and the result is
// false. False outside the table.
bool CfgOverrideParam(int i, int32_t v);

// Number of the parameter whose key is |key| (exact, upper-case); -1 when there is none.
int CfgFindParam(std::string_view key);

// For tests: active flags back to the table's start values, values and texts to their defaults,
// items to 0.
void CfgResetStoreForTests();

}  // namespace zopt
