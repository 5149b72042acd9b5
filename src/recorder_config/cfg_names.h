/*
 * Turns two X-macro lists into two sets of compile-time numbers, one for parameter rows and one
 * for item rows, and adds constexpr arithmetic that finds an item from a timer, area, rectangle,
 * source or frame size. A Param number has the type of CfgItem::param, while an Item number is
 * what CfgGetItem and CfgSetItem take. The arithmetic works because repeated blocks of items have
 * the same layout and stand at equal distances, so the field enums must list their members in
 * table order. No function here checks its arguments or keeps state: the result is a plain int,
 * and an index past its family lands on a neighbouring item.
 */
#pragma once
// Names of the recorder parameters and of the setting items, so that window code binds
// Item::kRecordMode, not 264. Written once from the tables in cfg_params.cpp and cfg_items.cpp
// (a parameter is named after its key, an item after its parameter or its field); the tests check
// every name against the row it names.
//
// The families that a window shows one member of at a time (timers, motion areas and their
// rectangles, the frame geometry of each video source and frame size) are reached through the
// functions below, which count from the first named member.
#include <cstdint>

namespace zopt {

// clang-format off
#define ZOPT_CFG_PARAM_NAMES(X) \
    X(kVsource, 0) \
    X(kFramesizeVs, 1) \
    X(kFramesizePal, 2) \
    X(kFramesizeNtsc, 3) \
    X(kCropWidthVsL, 4) \
    X(kCropWidthVsM, 5) \
    X(kCropWidthVsH, 6) \
    X(kCropWidthVsC, 7) \
    X(kCropWidthPalL, 8) \
    X(kCropWidthPalM, 9) \
    X(kCropWidthPalH, 10) \
    X(kCropWidthPalC, 11) \
    X(kCropWidthNtscL, 12) \
    X(kCropWidthNtscM, 13) \
    X(kCropWidthNtscH, 14) \
    X(kCropWidthNtscC, 15) \
    X(kCropHeightVsL, 16) \
    X(kCropHeightVsM, 17) \
    X(kCropHeightVsH, 18) \
    X(kCropHeightVsC, 19) \
    X(kCropHeightPalL, 20) \
    X(kCropHeightPalM, 21) \
    X(kCropHeightPalH, 22) \
    X(kCropHeightPalC, 23) \
    X(kCropHeightNtscL, 24) \
    X(kCropHeightNtscM, 25) \
    X(kCropHeightNtscH, 26) \
    X(kCropHeightNtscC, 27) \
    X(kCropOffsetXVsL, 28) \
    X(kCropOffsetXVsM, 29) \
    X(kCropOffsetXVsH, 30) \
    X(kCropOffsetXVsC, 31) \
    X(kCropOffsetXPalL, 32) \
    X(kCropOffsetXPalM, 33) \
    X(kCropOffsetXPalH, 34) \
    X(kCropOffsetXPalC, 35) \
    X(kCropOffsetXNtscL, 36) \
    X(kCropOffsetXNtscM, 37) \
    X(kCropOffsetXNtscH, 38) \
    X(kCropOffsetXNtscC, 39) \
    X(kCropOffsetYVsL, 40) \
    X(kCropOffsetYVsM, 41) \
    X(kCropOffsetYVsH, 42) \
    X(kCropOffsetYVsC, 43) \
    X(kCropOffsetYPalL, 44) \
    X(kCropOffsetYPalM, 45) \
    X(kCropOffsetYPalH, 46) \
    X(kCropOffsetYPalC, 47) \
    X(kCropOffsetYNtscL, 48) \
    X(kCropOffsetYNtscM, 49) \
    X(kCropOffsetYNtscH, 50) \
    X(kCropOffsetYNtscC, 51) \
    X(kDecimationHVsL, 52) \
    X(kDecimationHVsM, 53) \
    X(kDecimationHVsH, 54) \
    X(kDecimationHVsC, 55) \
    X(kDecimationHPalL, 56) \
    X(kDecimationHPalM, 57) \
    X(kDecimationHPalH, 58) \
    X(kDecimationHPalC, 59) \
    X(kDecimationHNtscL, 60) \
    X(kDecimationHNtscM, 61) \
    X(kDecimationHNtscH, 62) \
    X(kDecimationHNtscC, 63) \
    X(kDecimationVVsL, 64) \
    X(kDecimationVVsM, 65) \
    X(kDecimationVVsH, 66) \
    X(kDecimationVVsC, 67) \
    X(kDecimationVPalL, 68) \
    X(kDecimationVPalM, 69) \
    X(kDecimationVPalH, 70) \
    X(kDecimationVPalC, 71) \
    X(kDecimationVNtscL, 72) \
    X(kDecimationVNtscM, 73) \
    X(kDecimationVNtscH, 74) \
    X(kDecimationVNtscC, 75) \
    X(kStringCoord0VsL, 76) \
    X(kStringCoord0VsM, 77) \
    X(kStringCoord0VsH, 78) \
    X(kStringCoord0VsC, 79) \
    X(kStringCoord0PalL, 80) \
    X(kStringCoord0PalM, 81) \
    X(kStringCoord0PalH, 82) \
    X(kStringCoord0PalC, 83) \
    X(kStringCoord0NtscL, 84) \
    X(kStringCoord0NtscM, 85) \
    X(kStringCoord0NtscH, 86) \
    X(kStringCoord0NtscC, 87) \
    X(kStringCoord1VsL, 88) \
    X(kStringCoord1VsM, 89) \
    X(kStringCoord1VsH, 90) \
    X(kStringCoord1VsC, 91) \
    X(kStringCoord1PalL, 92) \
    X(kStringCoord1PalM, 93) \
    X(kStringCoord1PalH, 94) \
    X(kStringCoord1PalC, 95) \
    X(kStringCoord1NtscL, 96) \
    X(kStringCoord1NtscM, 97) \
    X(kStringCoord1NtscH, 98) \
    X(kStringCoord1NtscC, 99) \
    X(kStringState, 100) \
    X(kFpsVs, 101) \
    X(kFpsPal, 102) \
    X(kFpsNtsc, 103) \
    X(kVbitrateVs, 104) \
    X(kVbitratePal, 105) \
    X(kVbitrateNtsc, 106) \
    X(kGopSizeVs, 107) \
    X(kGopSizePal, 108) \
    X(kGopSizeNtsc, 109) \
    X(kAbitrate, 110) \
    X(kAmode, 111) \
    X(kFieldCodingPal, 112) \
    X(kFieldCodingNtsc, 113) \
    X(kVinBright, 114) \
    X(kVinContrast, 115) \
    X(kVinHue, 116) \
    X(kVinSaturation, 117) \
    X(kVinColorsys, 118) \
    X(kCamBright, 119) \
    X(kCamContrast, 120) \
    X(kCamHue, 121) \
    X(kCamSaturation, 122) \
    X(kCamGain, 123) \
    X(kCamAgc, 124) \
    X(kCamFlickerCanceling, 125) \
    X(kCamOrientation, 126) \
    X(kAsource, 127) \
    X(kAudioGain, 128) \
    X(kAudioAgc, 129) \
    X(kAudioAgcParam, 130) \
    X(kAudioMode, 131) \
    X(kTimer0On, 132) \
    X(kTimer0Off, 133) \
    X(kTimer0Date, 134) \
    X(kTimer0Mode, 135) \
    X(kTimer1On, 136) \
    X(kTimer1Off, 137) \
    X(kTimer1Date, 138) \
    X(kTimer1Mode, 139) \
    X(kTimer2On, 140) \
    X(kTimer2Off, 141) \
    X(kTimer2Date, 142) \
    X(kTimer2Mode, 143) \
    X(kTimer3On, 144) \
    X(kTimer3Off, 145) \
    X(kTimer3Date, 146) \
    X(kTimer3Mode, 147) \
    X(kTimer4On, 148) \
    X(kTimer4Off, 149) \
    X(kTimer4Date, 150) \
    X(kTimer4Mode, 151) \
    X(kTimer5On, 152) \
    X(kTimer5Off, 153) \
    X(kTimer5Date, 154) \
    X(kTimer5Mode, 155) \
    X(kTimer6On, 156) \
    X(kTimer6Off, 157) \
    X(kTimer6Date, 158) \
    X(kTimer6Mode, 159) \
    X(kTimer7On, 160) \
    X(kTimer7Off, 161) \
    X(kTimer7Date, 162) \
    X(kTimer7Mode, 163) \
    X(kTimer8On, 164) \
    X(kTimer8Off, 165) \
    X(kTimer8Date, 166) \
    X(kTimer8Mode, 167) \
    X(kTimer9On, 168) \
    X(kTimer9Off, 169) \
    X(kTimer9Date, 170) \
    X(kTimer9Mode, 171) \
    X(kPowerSourceMode, 172) \
    X(kVoltage, 173) \
    X(kRecordMode, 174) \
    X(kPrehistory, 175) \
    X(kTimeToSleep, 176) \
    X(kTimeToOff, 177) \
    X(kRtcCorr, 178) \
    X(kAutoStartMode, 179) \
    X(kMdRoiCfg1, 180) \
    X(kMdRoiDef11, 181) \
    X(kMdRoiDef12, 182) \
    X(kMdRoiDef13, 183) \
    X(kMdRoiDef14, 184) \
    X(kMdRoiCfg2, 185) \
    X(kMdRoiDef21, 186) \
    X(kMdRoiDef22, 187) \
    X(kMdRoiDef23, 188) \
    X(kMdRoiDef24, 189) \
    X(kMdRoiCfg3, 190) \
    X(kMdRoiDef31, 191) \
    X(kMdRoiDef32, 192) \
    X(kMdRoiDef33, 193) \
    X(kMdRoiDef34, 194) \
    X(kMdRoiCfg4, 195) \
    X(kMdRoiDef41, 196) \
    X(kMdRoiDef42, 197) \
    X(kMdRoiDef43, 198) \
    X(kMdRoiDef44, 199) \
    X(kMdDelay, 200) \
    X(kVasSens, 201) \
    X(kVasDelay, 202) \
    X(kRecType, 203) \
    X(kGpsPowerMode, 204) \
    X(kGpsTime, 205) \
    X(kTimeZone, 206) \
    X(kDst, 207) \
    X(kAdapterInMask, 208) \
    X(kAdapterInLvl, 209) \
    X(kCoordPrecision, 210) \
    X(kCoordSwitchDly, 211) \
    X(kKeylock, 212) \
    X(kCamDenoise, 213) \
    X(kFieldOrderPal, 214) \
    X(kFieldOrderNtsc, 215) \
    X(kSceneChangeNewGopVs, 216) \
    X(kSceneChangeNewGopPal, 217) \
    X(kSceneChangeNewGopNtsc, 218) \
    X(kSlicesPerFrame, 219) \
    X(kSlicesPerField, 220) \
    X(kRcAfrEnable, 221) \
    X(kRcAfrMinQp, 222) \
    X(kRcAfrMaxQp, 223) \
    X(kRcAfrScalingDenom, 224) \
    X(kRcAfrScalingMinNum, 225) \
    X(kVinFilter, 226) \
    X(kTfLevel0, 227) \
    X(kTfLevel1, 228) \
    X(kTfLevel2, 229) \
    X(kTfLevel3, 230) \
    X(kTfAttenuationY0, 231) \
    X(kTfAttenuationY1, 232) \
    X(kTfAttenuationY2, 233) \
    X(kTfAttenuationY3, 234) \
    X(kTfAttenuationC0, 235) \
    X(kTfAttenuationC1, 236) \
    X(kTfAttenuationC2, 237) \
    X(kTfAttenuationC3, 238) \
    X(kVinAutoSwitch, 239) \
    X(kVinAnalogControl, 240) \
    X(kVinOpmodeControl, 241) \
    X(kVinColorKiller, 242) \
    X(kVinLuma2, 243) \
    X(kVinLuma3, 244) \
    X(kVinChroma1, 245) \
    X(kVinChroma2, 246) \
    X(kCamAwb, 247) \
    X(kCamFlickerControl, 248) \
    X(kCamWeightMode, 249) \
    X(kCamBias, 250) \
    X(kCamCompGain, 251) \
    X(kCamExpTime, 252) \
    X(kCamMaxExpTime, 253) \
    X(kCamRefExp, 254) \
    X(kCamAdcOffset, 255) \
    X(kCamGammaR1, 256) \
    X(kCamGammaR2, 257) \
    X(kCamGammaG1, 258) \
    X(kCamGammaG2, 259) \
    X(kCamGammaB1, 260) \
    X(kCamGammaB2, 261) \
    X(kCamGammaC1, 262) \
    X(kCamGammaC2, 263) \
    X(kCamColorMatrix1, 264) \
    X(kCamColorMatrix2, 265) \
    X(kCamColorMatrix3, 266) \
    X(kCamSharpness, 267) \
    X(kCamSepiaGain, 268) \
    X(kCamAwbGainLimit, 269) \
    X(kCamGlobalGainLimit, 270) \
    X(kCamAeLock, 271) \
    X(kCamAwbBias, 272) \
    X(kCamWeightX1, 273) \
    X(kCamWeightX2, 274) \
    X(kCamWeightY1, 275) \
    X(kCamWeightY2, 276) \
    X(kCtrlDelay, 277) \
    X(kFlushDelay, 278)

// The item list agrees with the parameter list only for numbers 0..131. From 132 on, the 4 numbers
// of a timer become 13 and the 5 of a motion area become 19, so kPowerSourceMode is parameter 172
// but item 262 (10 * 9 more), and kMdDelay is parameter 200 but item 346 (another 4 * 14 more).
// Parameters 214..278 have no name in this list. Each row but the last ends in a backslash, so a
// // comment inside the list would swallow the rows after it. Inserting a row means renumbering
// those that follow.
#define ZOPT_CFG_ITEM_NAMES(X) \
    X(kVsource, 0) \
    X(kFramesizeVs, 1) \
    X(kFramesizePal, 2) \
    X(kFramesizeNtsc, 3) \
    X(kCropWidthVsL, 4) \
    X(kCropWidthVsM, 5) \
    X(kCropWidthVsH, 6) \
    X(kCropWidthVsC, 7) \
    X(kCropWidthPalL, 8) \
    X(kCropWidthPalM, 9) \
    X(kCropWidthPalH, 10) \
    X(kCropWidthPalC, 11) \
    X(kCropWidthNtscL, 12) \
    X(kCropWidthNtscM, 13) \
    X(kCropWidthNtscH, 14) \
    X(kCropWidthNtscC, 15) \
    X(kCropHeightVsL, 16) \
    X(kCropHeightVsM, 17) \
    X(kCropHeightVsH, 18) \
    X(kCropHeightVsC, 19) \
    X(kCropHeightPalL, 20) \
    X(kCropHeightPalM, 21) \
    X(kCropHeightPalH, 22) \
    X(kCropHeightPalC, 23) \
    X(kCropHeightNtscL, 24) \
    X(kCropHeightNtscM, 25) \
    X(kCropHeightNtscH, 26) \
    X(kCropHeightNtscC, 27) \
    X(kCropOffsetXVsL, 28) \
    X(kCropOffsetXVsM, 29) \
    X(kCropOffsetXVsH, 30) \
    X(kCropOffsetXVsC, 31) \
    X(kCropOffsetXPalL, 32) \
    X(kCropOffsetXPalM, 33) \
    X(kCropOffsetXPalH, 34) \
    X(kCropOffsetXPalC, 35) \
    X(kCropOffsetXNtscL, 36) \
    X(kCropOffsetXNtscM, 37) \
    X(kCropOffsetXNtscH, 38) \
    X(kCropOffsetXNtscC, 39) \
    X(kCropOffsetYVsL, 40) \
    X(kCropOffsetYVsM, 41) \
    X(kCropOffsetYVsH, 42) \
    X(kCropOffsetYVsC, 43) \
    X(kCropOffsetYPalL, 44) \
    X(kCropOffsetYPalM, 45) \
    X(kCropOffsetYPalH, 46) \
    X(kCropOffsetYPalC, 47) \
    X(kCropOffsetYNtscL, 48) \
    X(kCropOffsetYNtscM, 49) \
    X(kCropOffsetYNtscH, 50) \
    X(kCropOffsetYNtscC, 51) \
    X(kDecimationHVsL, 52) \
    X(kDecimationHVsM, 53) \
    X(kDecimationHVsH, 54) \
    X(kDecimationHVsC, 55) \
    X(kDecimationHPalL, 56) \
    X(kDecimationHPalM, 57) \
    X(kDecimationHPalH, 58) \
    X(kDecimationHPalC, 59) \
    X(kDecimationHNtscL, 60) \
    X(kDecimationHNtscM, 61) \
    X(kDecimationHNtscH, 62) \
    X(kDecimationHNtscC, 63) \
    X(kDecimationVVsL, 64) \
    X(kDecimationVVsM, 65) \
    X(kDecimationVVsH, 66) \
    X(kDecimationVVsC, 67) \
    X(kDecimationVPalL, 68) \
    X(kDecimationVPalM, 69) \
    X(kDecimationVPalH, 70) \
    X(kDecimationVPalC, 71) \
    X(kDecimationVNtscL, 72) \
    X(kDecimationVNtscM, 73) \
    X(kDecimationVNtscH, 74) \
    X(kDecimationVNtscC, 75) \
    X(kStringCoord0VsL, 76) \
    X(kStringCoord0VsM, 77) \
    X(kStringCoord0VsH, 78) \
    X(kStringCoord0VsC, 79) \
    X(kStringCoord0PalL, 80) \
    X(kStringCoord0PalM, 81) \
    X(kStringCoord0PalH, 82) \
    X(kStringCoord0PalC, 83) \
    X(kStringCoord0NtscL, 84) \
    X(kStringCoord0NtscM, 85) \
    X(kStringCoord0NtscH, 86) \
    X(kStringCoord0NtscC, 87) \
    X(kStringCoord1VsL, 88) \
    X(kStringCoord1VsM, 89) \
    X(kStringCoord1VsH, 90) \
    X(kStringCoord1VsC, 91) \
    X(kStringCoord1PalL, 92) \
    X(kStringCoord1PalM, 93) \
    X(kStringCoord1PalH, 94) \
    X(kStringCoord1PalC, 95) \
    X(kStringCoord1NtscL, 96) \
    X(kStringCoord1NtscM, 97) \
    X(kStringCoord1NtscH, 98) \
    X(kStringCoord1NtscC, 99) \
    X(kStringState, 100) \
    X(kFpsVs, 101) \
    X(kFpsPal, 102) \
    X(kFpsNtsc, 103) \
    X(kVbitrateVs, 104) \
    X(kVbitratePal, 105) \
    X(kVbitrateNtsc, 106) \
    X(kGopSizeVs, 107) \
    X(kGopSizePal, 108) \
    X(kGopSizeNtsc, 109) \
    X(kAbitrate, 110) \
    X(kAmode, 111) \
    X(kFieldCodingPal, 112) \
    X(kFieldCodingNtsc, 113) \
    X(kVinBright, 114) \
    X(kVinContrast, 115) \
    X(kVinHue, 116) \
    X(kVinSaturation, 117) \
    X(kVinColorsys, 118) \
    X(kCamBright, 119) \
    X(kCamContrast, 120) \
    X(kCamHue, 121) \
    X(kCamSaturation, 122) \
    X(kCamGain, 123) \
    X(kCamAgc, 124) \
    X(kCamFlickerCanceling, 125) \
    X(kCamOrientation, 126) \
    X(kAsource, 127) \
    X(kAudioGain, 128) \
    X(kAudioAgc, 129) \
    X(kAudioAgcParam, 130) \
    X(kAudioMode, 131) \
    X(kTimer0Switches, 132) \
    X(kTimer0StartHour, 133) \
    X(kTimer0StartMinute, 134) \
    X(kTimer0StartSecond, 135) \
    X(kTimer0OffFlags, 136) \
    X(kTimer0LengthHours, 137) \
    X(kTimer0LengthMinutes, 138) \
    X(kTimer0LengthSeconds, 139) \
    X(kTimer0DateFlags, 140) \
    X(kTimer0Day, 141) \
    X(kTimer0Month, 142) \
    X(kTimer0Year, 143) \
    X(kTimer0Mode, 144) \
    X(kTimer1Switches, 145) \
    X(kTimer1StartHour, 146) \
    X(kTimer1StartMinute, 147) \
    X(kTimer1StartSecond, 148) \
    X(kTimer1OffFlags, 149) \
    X(kTimer1LengthHours, 150) \
    X(kTimer1LengthMinutes, 151) \
    X(kTimer1LengthSeconds, 152) \
    X(kTimer1DateFlags, 153) \
    X(kTimer1Day, 154) \
    X(kTimer1Month, 155) \
    X(kTimer1Year, 156) \
    X(kTimer1Mode, 157) \
    X(kTimer2Switches, 158) \
    X(kTimer2StartHour, 159) \
    X(kTimer2StartMinute, 160) \
    X(kTimer2StartSecond, 161) \
    X(kTimer2OffFlags, 162) \
    X(kTimer2LengthHours, 163) \
    X(kTimer2LengthMinutes, 164) \
    X(kTimer2LengthSeconds, 165) \
    X(kTimer2DateFlags, 166) \
    X(kTimer2Day, 167) \
    X(kTimer2Month, 168) \
    X(kTimer2Year, 169) \
    X(kTimer2Mode, 170) \
    X(kTimer3Switches, 171) \
    X(kTimer3StartHour, 172) \
    X(kTimer3StartMinute, 173) \
    X(kTimer3StartSecond, 174) \
    X(kTimer3OffFlags, 175) \
    X(kTimer3LengthHours, 176) \
    X(kTimer3LengthMinutes, 177) \
    X(kTimer3LengthSeconds, 178) \
    X(kTimer3DateFlags, 179) \
    X(kTimer3Day, 180) \
    X(kTimer3Month, 181) \
    X(kTimer3Year, 182) \
    X(kTimer3Mode, 183) \
    X(kTimer4Switches, 184) \
    X(kTimer4StartHour, 185) \
    X(kTimer4StartMinute, 186) \
    X(kTimer4StartSecond, 187) \
    X(kTimer4OffFlags, 188) \
    X(kTimer4LengthHours, 189) \
    X(kTimer4LengthMinutes, 190) \
    X(kTimer4LengthSeconds, 191) \
    X(kTimer4DateFlags, 192) \
    X(kTimer4Day, 193) \
    X(kTimer4Month, 194) \
    X(kTimer4Year, 195) \
    X(kTimer4Mode, 196) \
    X(kTimer5Switches, 197) \
    X(kTimer5StartHour, 198) \
    X(kTimer5StartMinute, 199) \
    X(kTimer5StartSecond, 200) \
    X(kTimer5OffFlags, 201) \
    X(kTimer5LengthHours, 202) \
    X(kTimer5LengthMinutes, 203) \
    X(kTimer5LengthSeconds, 204) \
    X(kTimer5DateFlags, 205) \
    X(kTimer5Day, 206) \
    X(kTimer5Month, 207) \
    X(kTimer5Year, 208) \
    X(kTimer5Mode, 209) \
    X(kTimer6Switches, 210) \
    X(kTimer6StartHour, 211) \
    X(kTimer6StartMinute, 212) \
    X(kTimer6StartSecond, 213) \
    X(kTimer6OffFlags, 214) \
    X(kTimer6LengthHours, 215) \
    X(kTimer6LengthMinutes, 216) \
    X(kTimer6LengthSeconds, 217) \
    X(kTimer6DateFlags, 218) \
    X(kTimer6Day, 219) \
    X(kTimer6Month, 220) \
    X(kTimer6Year, 221) \
    X(kTimer6Mode, 222) \
    X(kTimer7Switches, 223) \
    X(kTimer7StartHour, 224) \
    X(kTimer7StartMinute, 225) \
    X(kTimer7StartSecond, 226) \
    X(kTimer7OffFlags, 227) \
    X(kTimer7LengthHours, 228) \
    X(kTimer7LengthMinutes, 229) \
    X(kTimer7LengthSeconds, 230) \
    X(kTimer7DateFlags, 231) \
    X(kTimer7Day, 232) \
    X(kTimer7Month, 233) \
    X(kTimer7Year, 234) \
    X(kTimer7Mode, 235) \
    X(kTimer8Switches, 236) \
    X(kTimer8StartHour, 237) \
    X(kTimer8StartMinute, 238) \
    X(kTimer8StartSecond, 239) \
    X(kTimer8OffFlags, 240) \
    X(kTimer8LengthHours, 241) \
    X(kTimer8LengthMinutes, 242) \
    X(kTimer8LengthSeconds, 243) \
    X(kTimer8DateFlags, 244) \
    X(kTimer8Day, 245) \
    X(kTimer8Month, 246) \
    X(kTimer8Year, 247) \
    X(kTimer8Mode, 248) \
    X(kTimer9Switches, 249) \
    X(kTimer9StartHour, 250) \
    X(kTimer9StartMinute, 251) \
    X(kTimer9StartSecond, 252) \
    X(kTimer9OffFlags, 253) \
    X(kTimer9LengthHours, 254) \
    X(kTimer9LengthMinutes, 255) \
    X(kTimer9LengthSeconds, 256) \
    X(kTimer9DateFlags, 257) \
    X(kTimer9Day, 258) \
    X(kTimer9Month, 259) \
    X(kTimer9Year, 260) \
    X(kTimer9Mode, 261) \
    X(kPowerSourceMode, 262) \
    X(kVoltage, 263) \
    X(kRecordMode, 264) \
    X(kPrehistory, 265) \
    X(kTimeToSleep, 266) \
    X(kTimeToOff, 267) \
    X(kRtcCorr, 268) \
    X(kAutoStartMode, 269) \
    X(kMdArea0Switches, 270) \
    X(kMdArea0BrightnessSens, 271) \
    X(kMdArea0SizeSens, 272) \
    X(kMdArea0Rect0X, 273) \
    X(kMdArea0Rect0Y, 274) \
    X(kMdArea0Rect0Width, 275) \
    X(kMdArea0Rect0Height, 276) \
    X(kMdArea0Rect1X, 277) \
    X(kMdArea0Rect1Y, 278) \
    X(kMdArea0Rect1Width, 279) \
    X(kMdArea0Rect1Height, 280) \
    X(kMdArea0Rect2X, 281) \
    X(kMdArea0Rect2Y, 282) \
    X(kMdArea0Rect2Width, 283) \
    X(kMdArea0Rect2Height, 284) \
    X(kMdArea0Rect3X, 285) \
    X(kMdArea0Rect3Y, 286) \
    X(kMdArea0Rect3Width, 287) \
    X(kMdArea0Rect3Height, 288) \
    X(kMdArea1Switches, 289) \
    X(kMdArea1BrightnessSens, 290) \
    X(kMdArea1SizeSens, 291) \
    X(kMdArea1Rect0X, 292) \
    X(kMdArea1Rect0Y, 293) \
    X(kMdArea1Rect0Width, 294) \
    X(kMdArea1Rect0Height, 295) \
    X(kMdArea1Rect1X, 296) \
    X(kMdArea1Rect1Y, 297) \
    X(kMdArea1Rect1Width, 298) \
    X(kMdArea1Rect1Height, 299) \
    X(kMdArea1Rect2X, 300) \
    X(kMdArea1Rect2Y, 301) \
    X(kMdArea1Rect2Width, 302) \
    X(kMdArea1Rect2Height, 303) \
    X(kMdArea1Rect3X, 304) \
    X(kMdArea1Rect3Y, 305) \
    X(kMdArea1Rect3Width, 306) \
    X(kMdArea1Rect3Height, 307) \
    X(kMdArea2Switches, 308) \
    X(kMdArea2BrightnessSens, 309) \
    X(kMdArea2SizeSens, 310) \
    X(kMdArea2Rect0X, 311) \
    X(kMdArea2Rect0Y, 312) \
    X(kMdArea2Rect0Width, 313) \
    X(kMdArea2Rect0Height, 314) \
    X(kMdArea2Rect1X, 315) \
    X(kMdArea2Rect1Y, 316) \
    X(kMdArea2Rect1Width, 317) \
    X(kMdArea2Rect1Height, 318) \
    X(kMdArea2Rect2X, 319) \
    X(kMdArea2Rect2Y, 320) \
    X(kMdArea2Rect2Width, 321) \
    X(kMdArea2Rect2Height, 322) \
    X(kMdArea2Rect3X, 323) \
    X(kMdArea2Rect3Y, 324) \
    X(kMdArea2Rect3Width, 325) \
    X(kMdArea2Rect3Height, 326) \
    X(kMdArea3Switches, 327) \
    X(kMdArea3BrightnessSens, 328) \
    X(kMdArea3SizeSens, 329) \
    X(kMdArea3Rect0X, 330) \
    X(kMdArea3Rect0Y, 331) \
    X(kMdArea3Rect0Width, 332) \
    X(kMdArea3Rect0Height, 333) \
    X(kMdArea3Rect1X, 334) \
    X(kMdArea3Rect1Y, 335) \
    X(kMdArea3Rect1Width, 336) \
    X(kMdArea3Rect1Height, 337) \
    X(kMdArea3Rect2X, 338) \
    X(kMdArea3Rect2Y, 339) \
    X(kMdArea3Rect2Width, 340) \
    X(kMdArea3Rect2Height, 341) \
    X(kMdArea3Rect3X, 342) \
    X(kMdArea3Rect3Y, 343) \
    X(kMdArea3Rect3Width, 344) \
    X(kMdArea3Rect3Height, 345) \
    X(kMdDelay, 346) \
    X(kVasSens, 347) \
    X(kVasDelay, 348) \
    X(kRecType, 349) \
    X(kGpsPowerMode, 350) \
    X(kGpsTime, 351) \
    X(kTimeZone, 352) \
    X(kDst, 353) \
    X(kAdapterInMask, 354) \
    X(kAdapterInLvl, 355) \
    X(kCoordPrecision, 356) \
    X(kCoordSwitchDly, 357) \
    X(kKeylock, 358) \
    X(kCamDenoise, 359)
// clang-format on

namespace Param {
// The enum is unscoped, so its members convert to int without a cast, and the surrounding
// namespace is what keeps them apart from the item names that are spelled alike. The same spelling
// may carry different numbers: Param::kRecordMode is 174, Item::kRecordMode is 264, and item 174
// is kTimer3StartSecond. Since both convert to int, the compiler does not object when one is
// passed for the other.
enum Number : std::int16_t {
// An enumerator name cannot stand in parentheses.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define ZOPT_NAME(name, number) name = number,
    // Expands every row to "name = number,", for example "kVsource = 0,"; the comma after the last
    // one is allowed in an enum. The values come from the written numbers and not from the
    // position of a row, so a skipped or repeated number still compiles.
    ZOPT_CFG_PARAM_NAMES(ZOPT_NAME)
#undef ZOPT_NAME
};
}  // namespace Param

namespace Item {
// Stands apart from Param::Number because the tables are numbered differently. The 32-bit base
// holds 0..359 with ease and converts directly to the int index of the item functions; the base of
// Param::Number matches the 16-bit param field of CfgItem instead.
enum Number : std::int32_t {
// An enumerator name cannot stand in parentheses.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define ZOPT_NAME(name, number) name = number,
    // The same expansion over the other list. The list macros themselves stay defined after this
    // header, so other code can expand them with its own X, for instance to walk over names and
    // numbers together; only the helper ZOPT_NAME is removed again.
    ZOPT_CFG_ITEM_NAMES(ZOPT_NAME)
#undef ZOPT_NAME
};
}  // namespace Item

// Ten timers of 13 items each.
inline constexpr int kTimerCount = 10;
// Each enumerator is the distance of a field from the timer's switches item, so the order here has
// to be the order of the item rows. TimerItem adds the value as it is; swapping two members would
// make a window edit the wrong field without any compile error.
enum class TimerField : int {
    kSwitches,  // bit 7 timer on, bits 0..6 Monday..Sunday
    kStartHour,
    kStartMinute,
    kStartSecond,
    // Listed although no window shows it, because the members count positions: without it
    // kLengthHours would be 4 and TimerItem would reach item 136 of timer 0 instead of 137.
    kOffFlags,  // not shown
    kLengthHours,
    kLengthMinutes,
    kLengthSeconds,
    // Holds position 8 for the same reason, so that kDay is 9 and timer 0 finds its day at 132 + 9
    // = 141.
    kDateFlags,  // not shown
    kDay,
    kMonth,
    kYear,
    // Position 12 closes the block: timer 0 has its mode at item 144 and timer 1 starts at 145. A
    // further field would need a new row in every timer block of the item list, which moves all
    // later items.
    kMode,
};
// A bit index, not a mask: the timer is on when value & (1 << 7) is not zero. A timer that is on
// for Monday and Friday has the switches value 128 + 1 + 16 = 145. The index equals kWeekdays, so
// a loop over the days 0..6 stops just below this bit.
inline constexpr int kTimerOnBit = 7;
// The weekday bits 0..6, Monday first.
inline constexpr int kWeekdays = 7;
// The stride is taken from the distance between two named items, 145 - 132 = 13, so it follows the
// list if the block moves or grows. TimerItem(3, TimerField::kDay) is 132 + 13 * 3 + 9 = 180,
// which is kTimer3Day. The timer must be in 0..kTimerCount - 1; 10 would give 262, the item
// kPowerSourceMode.
constexpr int TimerItem(int timer, TimerField field) {
    return Item::kTimer0Switches + (Item::kTimer1Switches - Item::kTimer0Switches) * timer +
           static_cast<int>(field);
}

// Four motion-detector areas of 19 items: switches, two sensitivities, four rectangles.
inline constexpr int kMdAreaCount = 4;
// Rectangles per area. It equals the number of fields of one rectangle only by coincidence;
// RectItem takes its stride from the item names and does not use this count. Three leading items
// and 4 * 4 rectangle items make up the 19 of an area.
inline constexpr int kMdRectCount = 4;
// Distances from the first item of an area, for the three items that come before its rectangles.
// The rectangle items have their own enum because they need a second index, see RectItem.
enum class AreaField : int {
    kSwitches,  // bit 7 area on, bit r rectangle r on
    kBrightnessSens,
    kSizeSens,
};
// The order of the four items of a rectangle, as in 273..276 for the first one. CfgRectRules may
// correct related items of a rectangle after one was set, so code that shows all four should read
// them again after a change.
enum class RectField : int { kX, kY, kWidth, kHeight };
// An index like kTimerOnBit. The low bits 0..3 switch the single rectangles, so an area that is on
// with rectangles 0 and 2 has the value 128 + 1 + 4 = 133.
inline constexpr int kMdAreaOnBit = 7;
// Works like TimerItem with a stride of 289 - 270 = 19: AreaItem(2, AreaField::kSizeSens) is 270 +
// 38 + 2 = 310, which is kMdArea2SizeSens. The area must be in 0..3; 4 would give 346, the item
// kMdDelay.
constexpr int AreaItem(int area, AreaField field) {
    return Item::kMdArea0Switches + (Item::kMdArea1Switches - Item::kMdArea0Switches) * area +
           static_cast<int>(field);
}
// Starts at the area's first item, skips the 3 items before the rectangles (273 - 270), then steps
// 4 items (277 - 273) for each rectangle. RectItem(1, 2, RectField::kHeight) is 289 + 3 + 8 + 3 =
// 303, which is kMdArea1Rect2Height. A rect of 4 would already be the switches item of the next
// area. CfgRectRules numbers the same rectangles as 4 * area + rect, so this one is 6 there.
constexpr int RectItem(int area, int rect, RectField field) {
    return AreaItem(area, AreaField::kSwitches) + (Item::kMdArea0Rect0X - Item::kMdArea0Switches) +
           (Item::kMdArea0Rect1X - Item::kMdArea0Rect0X) * rect + static_cast<int>(field);
}

// Bits of the autostart mode item (kAutoStartMode) and of the text switches (kStringState).
inline constexpr int kMotionDetectorBit = 0;
// Shares the autostart item with kMotionDetectorBit, so a window that changes one bit has to keep
// the other: the value is 1 for motion alone, 2 for voice alone and 3 for both.
inline constexpr int kVoiceActivationBit = 1;
// The name counts from 1, the bit from 0. It has the same value as kMotionDetectorBit but belongs
// to the other item, kStringState, so the two constants are not interchangeable in meaning.
inline constexpr int kText1Bit = 0;
inline constexpr int kText2Bit = 1;
// The switch bit of the one-bit items (AGC, GPS time, daylight saving time).
inline constexpr int kSwitchBit = 0;
// Eight adapter inputs, one bit each in kAdapterInMask and kAdapterInLvl.
inline constexpr int kAdapterInputCount = 8;

// Video sources (values of kVsource as the windows see them) and frame sizes (values of the
// kFramesize items).
enum VideoSource : int {
    // The values are added straight to the first item of a family, so they must follow the Vs,
    // Pal, Ntsc order of the item names; the camera is the Vs member.
    kSourceCamera = 0,
    kSourcePal = 1,
    kSourceNtsc = 2,
    // The number of sources, for loops and array sizes, and not a source itself: FrameSizeItem(3)
    // would be item 4, a crop width.
    kVideoSourceCount = 3
};
// The order follows the suffixes L, M, H, C of the geometry items, since CropItem adds the value
// as it is. With the source it also forms the crop group of CfgCropRules, source * 4 + size: the
// NTSC custom size is group 2 * 4 + 3 = 11, the last one.
enum FrameSize : int {
    kSizeLow = 0,
    kSizeMedium = 1,
    kSizeHigh = 2,
    kSizeCustom = 3,
    // Doubles as the stride between two sources in CropItem, so a new frame size needs a new row
    // for every source in each geometry family as well.
    kFrameSizeCount = 4
};

// The per-source items, the first named member being the camera's.
constexpr int FrameSizeItem(int source) {
    // Gives the item that holds the chosen frame size of a source, not a geometry value. Its
    // value, a FrameSize, is what CropItem takes as size to reach the geometry of that choice.
    return Item::kFramesizeVs + source;
}
// The three rates stand next to each other in source order, so FpsItem(kSourcePal) is 101 + 1 =
// 102, which is kFpsPal.
constexpr int FpsItem(int source) {
    return Item::kFpsVs + source;
}
// The same scheme from 104: kSourceNtsc gives 106. The GOP sizes follow at 107, so the source must
// be one of the three.
constexpr int VideoBitrateItem(int source) {
    return Item::kVbitrateVs + source;
}
// Brightness, contrast, hue and saturation: the camera has its own, both video inputs share one.
enum class PictureField : int { kBright, kContrast, kHue, kSaturation };
// Both groups keep the same order of four fields, so one offset serves either base: hue is 119 + 2
// = 121 for the camera and 114 + 2 = 116 for PAL and NTSC alike. An edit made for one video input
// therefore shows up for the other. Any source other than kSourceCamera takes the shared group.
constexpr int PictureItem(int source, PictureField field) {
    return (source == kSourceCamera ? Item::kCamBright : Item::kVinBright) +
           static_cast<int>(field);
}
// The frame geometry families, by source and frame size.
enum class CropFamily : int {
    // The enumerators are item numbers themselves, not offsets as in TimerField, so CropItem can
    // start from the cast value. The eight families stand 12 items apart (3 sources * 4 sizes),
    // from 4 up to 99.
    kWidth = Item::kCropWidthVsL,
    kHeight = Item::kCropHeightVsL,
    kOffsetX = Item::kCropOffsetXVsL,
    kOffsetY = Item::kCropOffsetYVsL,
    // The underlying names speak of decimation, but the item is used as the width of the output
    // frame, which the crop rules keep between 96 pixels and the crop width in steps of 16.
    // Changing a crop width can therefore change this item too.
    kFrameWidth = Item::kDecimationHVsL,
    kFrameHeight = Item::kDecimationVVsL,
    // Position of the first text in the frame; the crop rules keep it on a 16-pixel row inside the
    // output frame, so a smaller frame height may move it.
    kTextRow0 = Item::kStringCoord0VsL,
    kTextRow1 = Item::kStringCoord1VsL,
};
// Sources are the outer index and sizes the inner one: CropItem(CropFamily::kOffsetX, kSourceNtsc,
// kSizeHigh) is 28 + 4 * 2 + 2 = 38, which is kCropOffsetXNtscH. The size must stay in 0..3 and
// the source in 0..2, because a size of 4 is the low size of the next source and a source of 3 is
// the start of the next family.
constexpr int CropItem(CropFamily family, int source, int size) {
    return static_cast<int>(family) + kFrameSizeCount * source + size;
}

}  // namespace zopt
