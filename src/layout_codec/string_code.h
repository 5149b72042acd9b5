#pragma once
// The layout text: the manager's 65 show/hide flags as a short text that survives an INI file.
// Each 6-bit value becomes one character of a 64-symbol alphabet, chained to the code before it
// and scrambled with a keystream from a generator seeded with a fixed constant; a CRC-32 of the
// values travels in front, so an altered text is refused. A random start code makes every
// encoding of the same flags look different.
//
// Text of n units (7 + n characters):
//   [0]        start code, random per encoding
//   [1..6]     CRC-32 of the n unit bytes, six 6-bit groups, least significant first
//   [7..6+n]   the units
// Every code after the start is keystream XOR previous code XOR value (low 6 bits).
//
// Both programs must build this same unit: another alphabet, generator or seed makes their texts
// unreadable to each other.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zopt {

// The flag buffer: flag i is bit (i mod 6) of unit (i div 6); units past the flags only give a
// decoded text room.
inline constexpr int kCfgBitsUnits = 54;
inline constexpr int kCfgFlagCount = 65;
// Units 0..10 hold the 65 flags; the layout text carries exactly those.
inline constexpr int kCfgLayoutUnits = 11;
inline constexpr int kCfgLayoutTextLength = 7 + kCfgLayoutUnits;
// The decoder takes texts of 8..1024 characters.
inline constexpr size_t kStringMinLength = 8;
inline constexpr size_t kStringMaxLength = 1024;

// Six 6-bit groups of a 32-bit value, least significant first.
std::array<uint8_t, 6> Split6(uint32_t value);
// The reverse of Split6; bits of the sixth group above bit 31 fall away.
uint32_t Join6(const std::array<uint8_t, 6>& groups);
// The alphabet's character for codes 0..63; '\0' (no character) for 64..255.
char CodeToChar(unsigned code);
// The code of an alphabet character; 255 for any other character.
uint8_t CharToCode(char ch);
// (next keystream output mod 64) XOR prev XOR value, low 6 bits; advances the keystream by one.
uint8_t MixCode(uint8_t prev, uint8_t value);

// Encodes |n| units (each 0..63) into |out|. False, and |out| cleared, when a unit does not fit in
// six bits or n lies outside 1..1017: such a text could never be decoded again.
bool StringEncode(const uint8_t* units, size_t n, std::string* out);
// Decodes |text| into units 0..n-1 (n = length - 7) of |units|. False when the text is too short
// or too long, holds a character outside the alphabet, has more units than |capacity| or fails its
// CRC; the units are then left as they were. Units from n on are never touched.
bool StringDecode(std::string_view text, uint8_t* units, size_t capacity);

// Prepares the CRC table and clears every flag. Call before the first encoding or decoding.
void CfgBitsInit();
// StringDecode into the flag buffer (capacity 54 units).
bool CfgBitsDecode(std::string_view text);
// The 18-character layout text of the flags (units 0..10).
bool CfgBitsEncode(std::string* out);
// Flag |index| (0..64); false for any other number.
bool CfgBitGet(int index);
// Sets or clears flag |index| (0..64); any other number changes nothing.
void CfgBitSet(int index, bool on);

// The clock that seeds the random start code; any value that changes between saves serves.
using StringCodeClock = uint64_t (*)();
// Replaces the clock (tests pass a fixed one); nullptr restores the system clock.
void SetStringCodeClock(StringCodeClock clock);
// Clears the flags, restores the system clock and reseeds the keystream, as at program start.
void StringCodeResetForTests();

}  // namespace zopt
