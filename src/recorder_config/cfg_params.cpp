/*
 * Keeps the live configuration of the recorder in one process-wide object that pairs a working
 * copy of the parameter table with the current values and texts. Callers address a parameter by
 * its row number, which they can get from its key through a linear search. Numeric writes are
 * clamped to the row's range and text writes are filtered, so later reads hand back stored data
 * without checking it again. The constant table supplies the start state. The working copy exists
 * because a successful start-up override switches a row's active flag on, and an ordinary reset
 * restores values and texts but leaves those flags alone.
 */
#include "recorder_config/cfg_params.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace zopt {
namespace {

// Rows with this minimum and the maximum below accept any 32-bit pattern, because neither
// comparison in CfgSetParam can then be true. Packed words need the full range: a minimum of 0
// would turn each word with its top bit set into 0, since such a word is negative once it is
// signed.
constexpr int32_t kAllMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kAllMax = std::numeric_limits<int32_t>::max();

// A 32-bit word as the recorder stores it, seen as the signed value the table holds.
constexpr int32_t Word(uint32_t bits) {
    // The bit pattern is kept and only the reading changes: 0x8114000A becomes -2129395702 and
    // 0xFF00FF00 becomes -16711936. The explicit cast is needed for such constants because brace
    // initialisation of the int32_t fields rejects an unsigned constant that does not fit. Words
    // below 0x80000000, such as 0x28281414, keep their numeric value.
    return static_cast<int32_t>(bits);
}

// Rows 4..99 are eight families of 12 (base + 4 x source + size; sources VS, PAL, NTSC; sizes
// L, M, H, C) of which only the custom size C is written by default. The timer rows 132..171 and
// the motion-area rows 180..199 are packed words, written in hexadecimal. Rows 214..278 are
// encoder, video-input and camera tuning values that only a start-up override makes active.
constexpr CfgParam kTable[kCfgParamCount] = {
    {"VSOURCE", 0, 1, 0, true, false},                                         // 0
    {"FRAMESIZE_VS", 0, 3, 2, true, false},                                    // 1
    {"FRAMESIZE_PAL", 0, 3, 2, true, false},                                   // 2
    {"FRAMESIZE_NTSC", 0, 3, 2, true, false},                                  // 3
    {"CROP_WIDTH_VS_L", 96, 640, 640, false, false},                           // 4
    {"CROP_WIDTH_VS_M", 96, 640, 640, false, false},                           // 5
    {"CROP_WIDTH_VS_H", 96, 640, 640, false, false},                           // 6
    {"CROP_WIDTH_VS_C", 96, 640, 640, true, false},                            // 7
    {"CROP_WIDTH_PAL_L", 96, 720, 720, false, false},                          // 8
    {"CROP_WIDTH_PAL_M", 96, 720, 720, false, false},                          // 9
    {"CROP_WIDTH_PAL_H", 96, 720, 720, false, false},                          // 10
    {"CROP_WIDTH_PAL_C", 96, 720, 720, true, false},                           // 11
    {"CROP_WIDTH_NTSC_L", 96, 720, 720, false, false},                         // 12
    {"CROP_WIDTH_NTSC_M", 96, 720, 720, false, false},                         // 13
    {"CROP_WIDTH_NTSC_H", 96, 720, 720, false, false},                         // 14
    {"CROP_WIDTH_NTSC_C", 96, 720, 720, true, false},                          // 15
    {"CROP_HEIGHT_VS_L", 96, 480, 480, false, false},                          // 16
    {"CROP_HEIGHT_VS_M", 96, 480, 480, false, false},                          // 17
    {"CROP_HEIGHT_VS_H", 96, 480, 480, false, false},                          // 18
    {"CROP_HEIGHT_VS_C", 96, 480, 480, true, false},                           // 19
    {"CROP_HEIGHT_PAL_L", 96, 576, 576, false, false},                         // 20
    {"CROP_HEIGHT_PAL_M", 96, 576, 576, false, false},                         // 21
    {"CROP_HEIGHT_PAL_H", 96, 576, 576, false, false},                         // 22
    {"CROP_HEIGHT_PAL_C", 96, 576, 576, true, false},                          // 23
    {"CROP_HEIGHT_NTSC_L", 96, 480, 480, false, false},                        // 24
    {"CROP_HEIGHT_NTSC_M", 96, 480, 480, false, false},                        // 25
    {"CROP_HEIGHT_NTSC_H", 96, 480, 480, false, false},                        // 26
    {"CROP_HEIGHT_NTSC_C", 96, 480, 480, true, false},                         // 27
    {"CROP_OFFSET_X_VS_L", 0, 544, 0, false, false},                           // 28
    {"CROP_OFFSET_X_VS_M", 0, 544, 0, false, false},                           // 29
    {"CROP_OFFSET_X_VS_H", 0, 544, 0, false, false},                           // 30
    {"CROP_OFFSET_X_VS_C", 0, 544, 0, true, false},                            // 31
    {"CROP_OFFSET_X_PAL_L", 0, 624, 0, false, false},                          // 32
    {"CROP_OFFSET_X_PAL_M", 0, 624, 0, false, false},                          // 33
    {"CROP_OFFSET_X_PAL_H", 0, 624, 0, false, false},                          // 34
    {"CROP_OFFSET_X_PAL_C", 0, 624, 0, true, false},                           // 35
    {"CROP_OFFSET_X_NTSC_L", 0, 624, 0, false, false},                         // 36
    {"CROP_OFFSET_X_NTSC_M", 0, 624, 0, false, false},                         // 37
    {"CROP_OFFSET_X_NTSC_H", 0, 624, 0, false, false},                         // 38
    {"CROP_OFFSET_X_NTSC_C", 0, 624, 0, true, false},                          // 39
    {"CROP_OFFSET_Y_VS_L", 0, 384, 0, false, false},                           // 40
    {"CROP_OFFSET_Y_VS_M", 0, 384, 0, false, false},                           // 41
    {"CROP_OFFSET_Y_VS_H", 0, 384, 0, false, false},                           // 42
    {"CROP_OFFSET_Y_VS_C", 0, 384, 0, true, false},                            // 43
    {"CROP_OFFSET_Y_PAL_L", 0, 480, 0, false, false},                          // 44
    {"CROP_OFFSET_Y_PAL_M", 0, 480, 0, false, false},                          // 45
    {"CROP_OFFSET_Y_PAL_H", 0, 480, 0, false, false},                          // 46
    {"CROP_OFFSET_Y_PAL_C", 0, 480, 0, true, false},                           // 47
    {"CROP_OFFSET_Y_NTSC_L", 0, 384, 0, false, false},                         // 48
    {"CROP_OFFSET_Y_NTSC_M", 0, 384, 0, false, false},                         // 49
    {"CROP_OFFSET_Y_NTSC_H", 0, 384, 0, false, false},                         // 50
    {"CROP_OFFSET_Y_NTSC_C", 0, 384, 0, true, false},                          // 51
    {"DECIMATION_H_VS_L", 1, 640, 4, false, false},                            // 52
    {"DECIMATION_H_VS_M", 1, 640, 2, false, false},                            // 53
    {"DECIMATION_H_VS_H", 1, 640, 1, false, false},                            // 54
    {"DECIMATION_H_VS_C", 96, 640, 640, true, false},                          // 55
    {"DECIMATION_H_PAL_L", 1, 720, 4, false, false},                           // 56
    {"DECIMATION_H_PAL_M", 1, 720, 2, false, false},                           // 57
    {"DECIMATION_H_PAL_H", 1, 720, 1, false, false},                           // 58
    {"DECIMATION_H_PAL_C", 96, 720, 720, true, false},                         // 59
    {"DECIMATION_H_NTSC_L", 1, 720, 4, false, false},                          // 60
    {"DECIMATION_H_NTSC_M", 1, 720, 2, false, false},                          // 61
    {"DECIMATION_H_NTSC_H", 1, 720, 1, false, false},                          // 62
    {"DECIMATION_H_NTSC_C", 96, 720, 720, true, false},                        // 63
    {"DECIMATION_V_VS_L", 1, 480, 4, false, false},                            // 64
    {"DECIMATION_V_VS_M", 1, 480, 2, false, false},                            // 65
    {"DECIMATION_V_VS_H", 1, 480, 1, false, false},                            // 66
    {"DECIMATION_V_VS_C", 96, 480, 480, true, false},                          // 67
    {"DECIMATION_V_PAL_L", 1, 576, 4, false, false},                           // 68
    {"DECIMATION_V_PAL_M", 1, 576, 2, false, false},                           // 69
    {"DECIMATION_V_PAL_H", 1, 576, 1, false, false},                           // 70
    {"DECIMATION_V_PAL_C", 96, 576, 576, true, false},                         // 71
    {"DECIMATION_V_NTSC_L", 1, 480, 4, false, false},                          // 72
    {"DECIMATION_V_NTSC_M", 1, 480, 2, false, false},                          // 73
    {"DECIMATION_V_NTSC_H", 1, 480, 1, false, false},                          // 74
    {"DECIMATION_V_NTSC_C", 96, 480, 480, true, false},                        // 75
    {"STRING_COORD_0_VS_L", 0, 29, 1, false, false},                           // 76
    {"STRING_COORD_0_VS_M", 0, 29, 1, false, false},                           // 77
    {"STRING_COORD_0_VS_H", 0, 29, 1, false, false},                           // 78
    {"STRING_COORD_0_VS_C", 0, 29, 1, true, false},                            // 79
    {"STRING_COORD_0_PAL_L", 0, 35, 1, false, false},                          // 80
    {"STRING_COORD_0_PAL_M", 0, 35, 1, false, false},                          // 81
    {"STRING_COORD_0_PAL_H", 0, 35, 1, false, false},                          // 82
    {"STRING_COORD_0_PAL_C", 0, 35, 1, true, false},                           // 83
    {"STRING_COORD_0_NTSC_L", 0, 29, 1, false, false},                         // 84
    {"STRING_COORD_0_NTSC_M", 0, 29, 1, false, false},                         // 85
    {"STRING_COORD_0_NTSC_H", 0, 29, 1, false, false},                         // 86
    {"STRING_COORD_0_NTSC_C", 0, 29, 1, true, false},                          // 87
    {"STRING_COORD_1_VS_L", 0, 29, 6, false, false},                           // 88
    {"STRING_COORD_1_VS_M", 0, 29, 13, false, false},                          // 89
    {"STRING_COORD_1_VS_H", 0, 29, 28, false, false},                          // 90
    {"STRING_COORD_1_VS_C", 0, 29, 28, true, false},                           // 91
    {"STRING_COORD_1_PAL_L", 0, 35, 7, false, false},                          // 92
    {"STRING_COORD_1_PAL_M", 0, 35, 16, false, false},                         // 93
    {"STRING_COORD_1_PAL_H", 0, 35, 34, false, false},                         // 94
    {"STRING_COORD_1_PAL_C", 0, 35, 34, true, false},                          // 95
    {"STRING_COORD_1_NTSC_L", 0, 29, 6, false, false},                         // 96
    {"STRING_COORD_1_NTSC_M", 0, 29, 13, false, false},                        // 97
    {"STRING_COORD_1_NTSC_H", 0, 29, 28, false, false},                        // 98
    {"STRING_COORD_1_NTSC_C", 0, 29, 28, true, false},                         // 99
    {"STRING_STATE", 0, 3, 3, true, false},                                    // 100
    {"FPS_VS", 0, 5, 5, true, false},                                          // 101
    {"FPS_PAL", 0, 5, 5, true, false},                                         // 102
    {"FPS_NTSC", 0, 5, 5, true, false},                                        // 103
    {"VBITRATE_VS", 0, 8, 7, true, false},                                     // 104
    {"VBITRATE_PAL", 0, 8, 7, true, false},                                    // 105
    {"VBITRATE_NTSC", 0, 8, 7, true, false},                                   // 106
    {"GOP_SIZE_VS", 1, 1000, 30, false, false},                                // 107
    {"GOP_SIZE_PAL", 1, 1000, 25, false, false},                               // 108
    {"GOP_SIZE_NTSC", 1, 1000, 30, false, false},                              // 109
    {"ABITRATE", 0, 3, 3, true, false},                                        // 110
    {"AMODE", 0, 2, 0, true, false},                                           // 111
    {"FIELD_CODING_PAL", 0, 2, 0, true, false},                                // 112
    {"FIELD_CODING_NTSC", 0, 2, 0, true, false},                               // 113
    {"VIN_BRIGHT", 0, 255, 128, true, false},                                  // 114
    {"VIN_CONTRAST", 0, 255, 128, true, false},                                // 115
    {"VIN_HUE", 0, 64, 32, true, false},                                       // 116
    {"VIN_SATURATION", 0, 255, 128, true, false},                              // 117
    {"VIN_COLORSYS", 0, 5, 0, true, false},                                    // 118
    {"CAM_BRIGHT", 0, 255, 128, true, false},                                  // 119
    {"CAM_CONTRAST", 0, 255, 120, true, false},                                // 120
    {"CAM_HUE", 0, 64, 32, true, false},                                       // 121
    {"CAM_SATURATION", 0, 64, 32, true, false},                                // 122
    {"CAM_GAIN", 0, 79, 4, true, false},                                       // 123
    {"CAM_AGC", 0, 1, 1, true, false},                                         // 124
    {"CAM_FLICKER_CANCELING", 0, 1, 1, true, false},                           // 125
    {"CAM_ORIENTATION", 0, 3, 0, true, false},                                 // 126
    {"ASOURCE", 0, 1, 0, true, false},                                         // 127
    {"AUDIO_GAIN", 0, 126, 32, true, false},                                   // 128
    {"AUDIO_AGC", 0, 1, 1, true, false},                                       // 129
    {"AUDIO_AGC_PARAM", kAllMin, kAllMax, 96, false, false},                   // 130
    {"AUDIO_MODE", kAllMin, kAllMax, 32382, false, false},                     // 131
    {"TIMER_0_ON", kAllMin, kAllMax, Word(0x7F000000), true, true},            // 132
    {"TIMER_0_OFF", kAllMin, kAllMax, 256, true, true},                        // 133
    {"TIMER_0_DATE", kAllMin, kAllMax, Word(0x00010109), true, true},          // 134
    {"TIMER_0_MODE", 0, 3, 0, true, true},                                     // 135
    {"TIMER_1_ON", kAllMin, kAllMax, Word(0x7F000000), true, true},            // 136
    {"TIMER_1_OFF", kAllMin, kAllMax, 256, true, true},                        // 137
    {"TIMER_1_DATE", kAllMin, kAllMax, Word(0x00010109), true, true},          // 138
    {"TIMER_1_MODE", 0, 3, 0, true, true},                                     // 139
    {"TIMER_2_ON", kAllMin, kAllMax, Word(0x7F000000), true, true},            // 140
    {"TIMER_2_OFF", kAllMin, kAllMax, 256, true, true},                        // 141
    {"TIMER_2_DATE", kAllMin, kAllMax, Word(0x00010109), true, true},          // 142
    {"TIMER_2_MODE", 0, 3, 0, true, true},                                     // 143
    {"TIMER_3_ON", kAllMin, kAllMax, Word(0x7F000000), true, true},            // 144
    {"TIMER_3_OFF", kAllMin, kAllMax, 256, true, true},                        // 145
    {"TIMER_3_DATE", kAllMin, kAllMax, Word(0x00010109), true, true},          // 146
    {"TIMER_3_MODE", 0, 3, 0, true, true},                                     // 147
    {"TIMER_4_ON", kAllMin, kAllMax, Word(0x7F000000), true, true},            // 148
    {"TIMER_4_OFF", kAllMin, kAllMax, 256, true, true},                        // 149
    {"TIMER_4_DATE", kAllMin, kAllMax, Word(0x00010109), true, true},          // 150
    {"TIMER_4_MODE", 0, 3, 0, true, true},                                     // 151
    {"TIMER_5_ON", kAllMin, kAllMax, Word(0x7F000000), true, true},            // 152
    {"TIMER_5_OFF", kAllMin, kAllMax, 256, true, true},                        // 153
    {"TIMER_5_DATE", kAllMin, kAllMax, Word(0x00010109), true, true},          // 154
    {"TIMER_5_MODE", 0, 3, 0, true, true},                                     // 155
    {"TIMER_6_ON", kAllMin, kAllMax, Word(0x7F000000), true, true},            // 156
    {"TIMER_6_OFF", kAllMin, kAllMax, 256, true, true},                        // 157
    {"TIMER_6_DATE", kAllMin, kAllMax, Word(0x00010109), true, true},          // 158
    {"TIMER_6_MODE", 0, 3, 0, true, true},                                     // 159
    {"TIMER_7_ON", kAllMin, kAllMax, Word(0x7F000000), true, true},            // 160
    {"TIMER_7_OFF", kAllMin, kAllMax, 256, true, true},                        // 161
    {"TIMER_7_DATE", kAllMin, kAllMax, Word(0x00010109), true, true},          // 162
    {"TIMER_7_MODE", 0, 3, 0, true, true},                                     // 163
    {"TIMER_8_ON", kAllMin, kAllMax, Word(0x7F000000), true, true},            // 164
    {"TIMER_8_OFF", kAllMin, kAllMax, 256, true, true},                        // 165
    {"TIMER_8_DATE", kAllMin, kAllMax, Word(0x00010109), true, true},          // 166
    {"TIMER_8_MODE", 0, 3, 0, true, true},                                     // 167
    {"TIMER_9_ON", kAllMin, kAllMax, Word(0x7F000000), true, true},            // 168
    {"TIMER_9_OFF", kAllMin, kAllMax, 256, true, true},                        // 169
    {"TIMER_9_DATE", kAllMin, kAllMax, Word(0x00010109), true, true},          // 170
    {"TIMER_9_MODE", 0, 3, 0, true, true},                                     // 171
    {"POWER_SOURCE_MODE", 0, 3, 0, true, false},                               // 172
    {"VOLTAGE", 0, 1, 0, true, false},                                         // 173
    {"RECORD_MODE", 0, 2, 0, true, false},                                     // 174
    {"PREHISTORY", 0, 6, 0, true, false},                                      // 175
    {"TIME_TO_SLEEP", 0, 5, 2, true, false},                                   // 176
    {"TIME_TO_OFF", 0, 5, 2, true, false},                                     // 177
    {"RTC_CORR", -59, 59, 0, true, false},                                     // 178
    {"AUTO_START_MODE", 0, 3, 0, true, false},                                 // 179
    {"MD_ROI_CFG1", kAllMin, kAllMax, Word(0x8114000A), true, true},           // 180
    {"MD_ROI_DEF11", kAllMin, kAllMax, Word(0x28281414), true, true},          // 181
    {"MD_ROI_DEF12", kAllMin, kAllMax, Word(0x28281414), true, true},          // 182
    {"MD_ROI_DEF13", kAllMin, kAllMax, Word(0x28281414), true, true},          // 183
    {"MD_ROI_DEF14", kAllMin, kAllMax, Word(0x28281414), true, true},          // 184
    {"MD_ROI_CFG2", kAllMin, kAllMax, Word(0x0014000A), true, true},           // 185
    {"MD_ROI_DEF21", kAllMin, kAllMax, Word(0x28281414), true, true},          // 186
    {"MD_ROI_DEF22", kAllMin, kAllMax, Word(0x28281414), true, true},          // 187
    {"MD_ROI_DEF23", kAllMin, kAllMax, Word(0x28281414), true, true},          // 188
    {"MD_ROI_DEF24", kAllMin, kAllMax, Word(0x28281414), true, true},          // 189
    {"MD_ROI_CFG3", kAllMin, kAllMax, Word(0x0014000A), true, true},           // 190
    {"MD_ROI_DEF31", kAllMin, kAllMax, Word(0x28281414), true, true},          // 191
    {"MD_ROI_DEF32", kAllMin, kAllMax, Word(0x28281414), true, true},          // 192
    {"MD_ROI_DEF33", kAllMin, kAllMax, Word(0x28281414), true, true},          // 193
    {"MD_ROI_DEF34", kAllMin, kAllMax, Word(0x28281414), true, true},          // 194
    {"MD_ROI_CFG4", kAllMin, kAllMax, Word(0x0014000A), true, true},           // 195
    {"MD_ROI_DEF41", kAllMin, kAllMax, Word(0x28281414), true, true},          // 196
    {"MD_ROI_DEF42", kAllMin, kAllMax, Word(0x28281414), true, true},          // 197
    {"MD_ROI_DEF43", kAllMin, kAllMax, Word(0x28281414), true, true},          // 198
    {"MD_ROI_DEF44", kAllMin, kAllMax, Word(0x28281414), true, true},          // 199
    {"MD_DELAY", 0, 7, 0, true, false},                                        // 200
    {"VAS_SENS", 16, 256, 256, true, false},                                   // 201
    {"VAS_DELAY", 0, 7, 0, true, false},                                       // 202
    {"REC_TYPE", 0, 2, 0, true, false},                                        // 203
    {"GPS_POWER_MODE", 0, 3, 0, true, false},                                  // 204
    {"GPS_TIME", 0, 1, 0, true, false},                                        // 205
    {"TIME_ZONE", 0, 24, 15, true, false},                                     // 206
    {"DST", 0, 1, 0, true, false},                                             // 207
    {"ADAPTER_IN_MASK", 0, 255, 0, true, false},                               // 208
    {"ADAPTER_IN_LVL", 0, 255, 0, true, false},                                // 209
    {"COORD_PRECISION", 1, 5, 4, false, false},                                // 210
    {"COORD_SWITCH_DLY", 1, 10, 2, false, false},                              // 211
    {"KEYLOCK", 0, 7, 3, true, false},                                         // 212
    {"CAM_DENOISE", 0, 16, 6, true, false},                                    // 213
    {"FIELD_ORDER_PAL", 0, 1, 0, false, false},                                // 214
    {"FIELD_ORDER_NTSC", 0, 1, 0, false, false},                               // 215
    {"SCENE_CHANGE_NEW_GOP_VS", 0, 1, 0, false, false},                        // 216
    {"SCENE_CHANGE_NEW_GOP_PAL", 0, 1, 0, false, false},                       // 217
    {"SCENE_CHANGE_NEW_GOP_NTSC", 0, 1, 0, false, false},                      // 218
    {"SLICES_PER_FRAME", 1, 1000, 1, false, false},                            // 219
    {"SLICES_PER_FIELD", 1, 1000, 1, false, false},                            // 220
    {"RC_AFR_ENABLE", 0, 1, 0, false, false},                                  // 221
    {"RC_AFR_MIN_QP", 0, 1000, 8, false, false},                               // 222
    {"RC_AFR_MAX_QP", 0, 1000, 10, false, false},                              // 223
    {"RC_AFR_SCALING_DENOM", 1, 1, 1, false, false},                           // 224
    {"RC_AFR_SCALING_MIN_NUM", 1, 1, 1, false, false},                         // 225
    {"VIN_FILTER", 0, 3, 0, false, false},                                     // 226
    {"TF_LEVEL_0", 0, 3, 0, false, false},                                     // 227
    {"TF_LEVEL_1", 0, 3, 1, false, false},                                     // 228
    {"TF_LEVEL_2", 0, 3, 2, false, false},                                     // 229
    {"TF_LEVEL_3", 0, 3, 3, false, false},                                     // 230
    {"TF_ATTENUATION_Y_0", 0, 7, 0, false, false},                             // 231
    {"TF_ATTENUATION_Y_1", 0, 7, 2, false, false},                             // 232
    {"TF_ATTENUATION_Y_2", 0, 7, 4, false, false},                             // 233
    {"TF_ATTENUATION_Y_3", 0, 7, 7, false, false},                             // 234
    {"TF_ATTENUATION_C_0", 0, 7, 0, false, false},                             // 235
    {"TF_ATTENUATION_C_1", 0, 7, 2, false, false},                             // 236
    {"TF_ATTENUATION_C_2", 0, 7, 4, false, false},                             // 237
    {"TF_ATTENUATION_C_3", 0, 7, 7, false, false},                             // 238
    {"VIN_AUTO_SWITCH", 0, 255, 192, false, false},                            // 239
    {"VIN_ANALOG_CONTROL", 0, 15, 5, false, false},                            // 240
    {"VIN_OPMODE_CONTROL", 0, 127, 0, false, false},                           // 241
    {"VIN_COLOR_KILLER", 0, 127, 16, false, false},                            // 242
    {"VIN_LUMA_2", 0, 127, 0, false, false},                                   // 243
    {"VIN_LUMA_3", 0, 3, 0, false, false},                                     // 244
    {"VIN_CHROMA_1", 0, 31, 12, false, false},                                 // 245
    {"VIN_CHROMA_2", 0, 7, 4, false, false},                                   // 246
    {"CAM_AWB", 0, 1, 1, false, false},                                        // 247
    {"CAM_FLICKER_CONTROL", 0, 255, 135, false, false},                        // 248
    {"CAM_WEIGHT_MODE", 0, 3, 1, false, false},                                // 249
    {"CAM_BIAS", 0, 255, 34, false, false},                                    // 250
    {"CAM_COMP_GAIN", kAllMin, kAllMax, Word(0x40404040), false, false},       // 251
    {"CAM_EXP_TIME", 0, 1048575, 8192, false, false},                          // 252
    {"CAM_MAX_EXP_TIME", 0, 65535, 480, false, false},                         // 253
    {"CAM_REF_EXP", 0, 255, 64, false, false},                                 // 254
    {"CAM_ADC_OFFSET", 0, 255, 0, false, false},                               // 255
    {"CAM_GAMMA_R_1", 0, 16777215, 2759168, false, false},                     // 256
    {"CAM_GAMMA_R_2", 0, 16777215, 5653047, false, false},                     // 257
    {"CAM_GAMMA_G_1", 0, 16777215, 2759168, false, false},                     // 258
    {"CAM_GAMMA_G_2", 0, 16777215, 5653047, false, false},                     // 259
    {"CAM_GAMMA_B_1", 0, 16777215, 2759168, false, false},                     // 260
    {"CAM_GAMMA_B_2", 0, 16777215, 5653047, false, false},                     // 261
    {"CAM_GAMMA_C_1", 0, 16777215, 10717032, false, false},                    // 262
    {"CAM_GAMMA_C_2", 0, 16777215, 15389884, false, false},                    // 263
    {"CAM_COLOR_MATRIX_1", 0, 16777215, 894264, false, false},                 // 264
    {"CAM_COLOR_MATRIX_2", 0, 16777215, 404883, false, false},                 // 265
    {"CAM_COLOR_MATRIX_3", 0, 16777215, 5089923, false, false},                // 266
    {"CAM_SHARPNESS", 0, 8191, 4610, false, false},                            // 267
    {"CAM_SEPIA_GAIN", 0, 65535, 32896, false, false},                         // 268
    {"CAM_AWB_GAIN_LIMIT", kAllMin, kAllMax, Word(0xFF00FF00), false, false},  // 269
    {"CAM_GLOBAL_GAIN_LIMIT", 0, 20303, 20224, false, false},                  // 270
    {"CAM_AE_LOCK", 0, 255, 10, false, false},                                 // 271
    {"CAM_AWB_BIAS", 0, 65535, 32890, false, false},                           // 272
    {"CAM_WEIGHT_X1", 0, 640, 212, false, false},                              // 273
    {"CAM_WEIGHT_X2", 0, 640, 425, false, false},                              // 274
    {"CAM_WEIGHT_Y1", 0, 480, 159, false, false},                              // 275
    {"CAM_WEIGHT_Y2", 0, 480, 319, false, false},                              // 276
    {"CTRL_DELAY", 0, 7, 0, false, false},                                     // 277
    {"FLUSH_DELAY", 0, 10000, 100, false, false},                              // 278
};

// Both texts must consist of characters that CfgSetText leaves unchanged. Restore copies them
// directly while CfgResetValues sends them through that filter, so a default holding a semicolon,
// for example, would differ between the two resets. They are 11 and 6 bytes long, well within
// kCfgTextMax.
constexpr const char* kDefaultTexts[kCfgTextCount] = {" ZOPT H.264", " %D %T"};

// Ties the table copy to the values it describes: rows[i] holds the limits and flags for
// store.value[i], so both arrays must keep the same numbering.
struct State {
    // The constructor body runs after the members are initialised, and Restore then fills the
    // rows, which have no initialiser of their own. Nothing called from here may go through
    // TheState, because the static object is still being constructed at that moment and entering
    // its initialisation again is undefined behaviour. For that reason Restore writes to the
    // members directly and cannot call CfgSetText or CfgSetParam.
    State() { Restore(); }
    // The table's active flags, every value at its default, the default texts, items 0.
    void Restore() {
        // Overwriting whole rows is what takes back the active flags that CfgOverrideParam has
        // set. CfgResetValues has no such step.
        std::copy(std::begin(kTable), std::end(kTable), rows.begin());
        // Clearing has to come before the two loops, as it would otherwise wipe the defaults they
        // write. It also sets the item values to 0 and zeroes the full text fields, including the
        // last byte of each, which the text copy below relies on.
        store = CfgStore{};
        // Defaults are stored without clamping, so each default in the table must lie within its
        // own row's minimum and maximum. For instance, row 201 runs from 16 to 256 and starts at
        // 256. A new row with a default outside its range would break the promise that stored
        // values are in range.
        for (int i = 0; i < kCfgParamCount; ++i) store.value[i] = kTable[i].def;
        for (int k = 0; k < kCfgTextCount; ++k) {
            // strncpy writes exactly kCfgTextMax bytes, padding a shorter text with zeros, and
            // adds no terminator when the source fills that length. The 48th byte is left
            // untouched and is already 0 from the clearing above, so the field ends properly
            // whatever the length of the default.
            std::strncpy(store.osdText[k], kDefaultTexts[k], kCfgTextMax);
        }
    }
    // A row's position is its parameter number. Inserting or moving a row in kTable therefore
    // renumbers the rows behind it, and a number kept elsewhere would then select a different
    // parameter. New rows also require kCfgParamCount to grow, since it sizes both this array and
    // the value array.
    std::array<CfgParam, kCfgParamCount> rows;
    // Holds the current values, as opposed to the defaults in the rows. Both live in the same
    // object, so a pointer or reference handed out to either stays valid until the program ends.
    CfgStore store{};
};

// The object is built on the first call, so code that runs during static initialisation in another
// source file can already use the store. C++ makes that first construction thread-safe, but
// nothing here locks the later reads and writes, which is why use is confined to one thread.
State& TheState() {
    static State state;
    return state;
}

// Guards the array accesses made with a caller's parameter number. The lower bound matters because
// CfgFindParam answers -1 for an unknown key: that result can go straight into CfgGetParam, which
// then returns 0 and does not index before the array.
bool InTable(int i) {
    return i >= 0 && i < kCfgParamCount;
}
// Same guard for the text slots, which have their own small numbering: 0 and 1 pass, while 2 and
// -1 are refused.
bool IsTextSlot(int k) {
    return k >= 0 && k < kCfgTextCount;
}

}  // namespace

// Returns the live store and not a copy, so a change made through the reference is seen at once by
// the getters. Values and texts should still be written with CfgSetParam and CfgSetText, because a
// direct write skips the clamping and the character filter. No function here sets a single item
// value, so the item array is reached through this reference.
CfgStore& CfgCurrentStore() {
    return TheState().store;
}

// Points into the working copy and not into the constant table, so a row obtained earlier also
// shows an active flag that an override sets later. A null result is the clear sign of a bad
// number, whereas the 0 from the numeric getters can also be a real value.
const CfgParam* CfgParamRow(int i) {
    return InTable(i) ? &TheState().rows[i] : nullptr;
}

// Undoes the value of an override but not its activation. Suppose row 214 was overridden to 1:
// after this call its value is 0 again, yet the row is still active. The item values are left
// alone too, which sets this apart from Restore.
void CfgResetValues() {
    State& s = TheState();
    for (int i = 0; i < kCfgParamCount; ++i) s.store.value[i] = s.rows[i].def;
    // By now the state object is fully built, so going through CfgSetText is allowed here. It
    // clears the whole field first, so no tail of a longer earlier text stays behind the default.
    for (int k = 0; k < kCfgTextCount; ++k) CfgSetText(k, kDefaultTexts[k]);
}

// Reads the value as stored, with no range check, and relies on the writers having clamped it.
// Many rows allow 0, so a caller that must tell a real 0 from a wrong number should test
// CfgParamRow for null.
int32_t CfgGetParam(int i) {
    return InTable(i) ? TheState().store.value[i] : 0;
}

// The return value is what was really stored, so comparing it with the argument shows whether
// clamping took place. CfgOverrideParam depends on exactly that.
int32_t CfgSetParam(int i, int32_t v) {
    if (!InTable(i)) return 0;
    State& s = TheState();
    const CfgParam& row = s.rows[i];
    // Both limits are inclusive. Row 178 runs from -59 to 59, so 100 is stored as 59, -80 as -59,
    // and 59 stays as it is. Row 224 has 1 as both minimum and maximum, so any argument ends up as
    // 1. This works only while each row's minimum does not exceed its maximum.
    if (v < row.min) v = row.min;
    if (v > row.max) v = row.max;
    s.store.value[i] = v;
    return v;
}

// The pointer leads into the store itself, so a later CfgSetText on the same slot changes the text
// seen through it. Copy the text if the old wording is still needed after a change.
const char* CfgGetText(int k) {
    return IsTextSlot(k) ? TheState().store.osdText[k] : nullptr;
}

// Filters and copies in a single pass, writing directly into the slot. The text argument must not
// view the same slot, for instance through a pointer from CfgGetText, because the slot is cleared
// before the first character is read.
const char* CfgSetText(int k, std::string_view text) {
    if (!IsTextSlot(k)) return nullptr;
    char* field = TheState().store.osdText[k];
    // Zeroing all 48 bytes provides the terminator: the loop writes at most 47 bytes, at indexes 0
    // to 46, so index 47 stays 0. It also removes what an earlier, longer text would leave behind
    // the new one.
    std::memset(field, 0, kCfgTextField);
    size_t length = 0;
    for (char c : text) {
        // The limit counts bytes kept, not bytes read, because dropped characters do not advance
        // the length. A text of 50 bytes with 5 outside ASCII is therefore stored with all its
        // other 45 characters, while 50 plain ASCII characters are cut to 47.
        if (length == kCfgTextMax) break;
        // Plain char may be signed, in which case a byte such as 0xC3 would be negative. It would
        // then miss the 0x80 test and count as a control character, giving a blank where it should
        // be dropped. Comparing the unsigned value avoids this on every platform.
        auto byte = static_cast<unsigned char>(c);
        // The recorder's file is ASCII: the reader refuses a line with any other byte, so such a
        // character would make the whole text line unreadable. The settings window drops them too.
        if (byte >= 0x80) continue;
        // Each replacement swaps one byte for one byte, so these branches do not alter the length.
        // The input A;"B" is stored as A,'B' with the same five characters. A zero byte inside the
        // view counts as a control character and becomes a blank, so it cannot end the stored text
        // early.
        if (c == '"') {
            c = '\'';  // would end the quoted value early
        } else if (c == ';') {
            c = ',';  // would start a comment and cut off the closing quote
        } else if (byte < 0x20 || byte == 0x7F) {
            c = ' ';  // would end or spoil the line
        }
        // Only characters that passed the filter get here, so the stored text has no gaps where
        // others were dropped.
        field[length++] = c;
    }
    return field;
}

// The limits come from the working rows, but no function here changes them after start-up, so a
// caller may read them once and keep them.
int32_t CfgParamMin(int i) {
    return InTable(i) ? TheState().rows[i].min : 0;
}
// This limit is itself a permitted value: row 206 gives 24, and CfgSetParam stores 24 unchanged
// but turns 25 into 24.
int32_t CfgParamMax(int i) {
    return InTable(i) ? TheState().rows[i].max : 0;
}
// Independent of the current value: row 206 gives 15 even after the parameter has been set to
// something else. CfgResetValues writes this same number back.
int32_t CfgParamDefault(int i) {
    return InTable(i) ? TheState().rows[i].def : 0;
}

// Combines the row's flag with a condition supplied by the caller, so an inactive row gives false
// whatever the caller passes. Row 214 starts inactive and can give true only after a successful
// CfgOverrideParam.
bool CfgParamActive(int i, bool enable) {
    return InTable(i) && TheState().rows[i].active && enable;
}

// The returned key is zero-terminated and lies in the working row, so it stays valid for the rest
// of the run and must not be freed.
const char* CfgParamName(int i) {
    return InTable(i) ? TheState().rows[i].name : nullptr;
}

// Activation depends on the value being accepted unchanged. For row 214, with range 0 to 1,
// passing 1 stores 1 and activates the row; passing 2 stores 1, returns false and leaves the flag
// as it was. A caller that gets false for a valid row should therefore expect the value to have
// changed all the same.
bool CfgOverrideParam(int i, int32_t v) {
    // This check cannot be left to CfgSetParam. That function answers 0 for a bad number, so an
    // override with value 0 would look accepted and the flag write below would go outside the
    // array.
    if (!InTable(i)) return false;
    // The store happens inside this condition, so the value is already changed when the comparison
    // fails.
    if (CfgSetParam(i, v) != v) return false;
    TheState().rows[i].active = true;
    return true;
}

// Scans the rows in order and returns the first match, so keys must stay unique: a second row with
// the same key could never be found by name. Each lookup costs up to 279 comparisons.
int CfgFindParam(std::string_view key) {
    const State& s = TheState();
    for (int i = 0; i < kCfgParamCount; ++i) {
        // The comparison covers the whole key up to the row's terminating zero, and case counts.
        // VSOURCE gives 0 and TIMER_0_MODE gives 135, while vsource, TIMER_0 or a key with a
        // trailing blank give -1. Callers must trim the key beforehand.
        if (key == s.rows[i].name) return i;
    }
    return -1;
}

// Reuses the start-up path, so a test begins from the same state as a fresh run, including rows
// that an earlier test activated. The object is refilled in place, so references and pointers
// obtained before remain valid but now show the restored contents.
void CfgResetStoreForTests() {
    TheState().Restore();
}

}  // namespace zopt
