/*
 * Turns arrays of 6-bit values into printable text and back, and holds the flag buffer that the
 * layout text is made from. Encoding and decoding run the same mixing step over one shared
 * generator, so each restarts it from the fixed seed and then draws one output per value, checksum
 * groups before units. The flag functions touch only the buffer and reach the codec through
 * CfgBitsEncode and CfgBitsDecode. Generator, clock and flags are globals without a lock, so calls
 * must not overlap between threads.
 */
#include "layout_codec/string_code.h"

#include <chrono>
#include <random>

#include "platform/crc32.h"

namespace zopt {
namespace {

// The alphabet and the keystream seed are shared with every text already written: changing either
// makes old layout files unreadable.
constexpr std::string_view kAlphabet =
    "Kq7Xf2LmZc9RwT4bNh0VjG6sYd_PkE1uAo8HtC3gUiB5nQyWeMr-xSaIFpJlvDzO";
constexpr uint32_t kKeystreamSeed = 0x3D8E1A57u;

// Runs at compile time. A repeated character would make CharToCode return its first position for
// both codes, and texts using the second would no longer decode.
constexpr bool AlphabetIsValid() {
    if (kAlphabet.size() != 64) return false;
    for (size_t i = 0; i < kAlphabet.size(); ++i) {
        const char c = kAlphabet[i];
        const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                             (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
        if (!allowed) return false;
        for (size_t j = i + 1; j < kAlphabet.size(); ++j) {
            if (kAlphabet[j] == c) return false;
        }
    }
    return true;
}
static_assert(AlphabetIsValid(), "the alphabet needs 64 distinct INI-safe characters");

uint64_t SystemClock() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}

// std::minstd_rand: its sequence is fixed by the C++ standard, so every build of either program
// produces the same keystream; its outputs are non-negative 31-bit numbers.
std::minstd_rand Keystream(kKeystreamSeed);
StringCodeClock Clock = &SystemClock;
uint8_t CfgBits[kCfgBitsUnits] = {};

// The longest text the decoder takes carries this many values (CRC groups and units).
constexpr size_t kMaxValues = kStringMaxLength - 1;
// 1024 characters less the start code leave 1023 values, and less the six CRC groups 1017 units.
constexpr size_t kMaxUnits = kMaxValues - 6;

uint32_t CrcOf(const uint8_t* units, size_t n) {
    return Crc32Final(Crc32Update(units, n, Crc32Start()));
}

}  // namespace

std::array<uint8_t, 6> Split6(uint32_t value) {
    std::array<uint8_t, 6> groups{};
    // Six groups offer 36 bits for 32, so the last holds only bits 30 and 31: 0xFFFFFFFF gives 63
    // five times, then 3.
    for (int k = 0; k < 6; ++k) groups[k] = static_cast<uint8_t>((value >> (6 * k)) & 0x3F);
    return groups;
}

uint32_t Join6(const std::array<uint8_t, 6>& groups) {
    uint32_t value = 0;
    for (int k = 0; k < 6; ++k) value |= static_cast<uint32_t>(groups[k] & 0x3F) << (6 * k);
    return value;
}

char CodeToChar(unsigned code) {
    return code < kAlphabet.size() ? kAlphabet[code] : '\0';
}

uint8_t CharToCode(char ch) {
    for (unsigned code = 0; code < kAlphabet.size(); ++code) {
        if (kAlphabet[code] == ch) return static_cast<uint8_t>(code);
    }
    return 255;
}

// XOR undoes itself, so one function serves both directions: with key 5 and prev 9, value 20
// becomes code 24, and code 24 gives 20 again.
uint8_t MixCode(uint8_t prev, uint8_t value) {
    const auto key = static_cast<uint8_t>(Keystream() % 64);
    return static_cast<uint8_t>((key ^ prev ^ value) & 0x3F);
}

bool StringEncode(const uint8_t* units, size_t n, std::string* out) {
    out->clear();
    if (units == nullptr || n == 0 || n > kMaxUnits) return false;
    for (size_t i = 0; i < n; ++i) {
        if (units[i] > 63) return false;
    }
    const std::array<uint8_t, 6> crcGroups = Split6(CrcOf(units, n));

    const uint64_t now = Clock();
    // The seed takes 32 bits, so the clock's upper half is folded into the lower.
    Keystream.seed(static_cast<uint32_t>(now ^ (now >> 32)));
    const auto start = static_cast<uint8_t>(Keystream() % 64);
    // Drawing the start code moved the generator on; the decoder begins at the first output of the
    // fixed seed, so the encoder must too.
    Keystream.seed(kKeystreamSeed);

    std::string text;
    text.reserve(7 + n);
    text.push_back(CodeToChar(start));
    uint8_t prev = start;
    auto put = [&](uint8_t value) {
        const uint8_t code = MixCode(prev, value);
        text.push_back(CodeToChar(code));
        prev = code;
    };
    for (uint8_t group : crcGroups) put(group);
    for (size_t i = 0; i < n; ++i) put(units[i]);
    *out = std::move(text);
    return true;
}

bool StringDecode(std::string_view text, uint8_t* units, size_t capacity) {
    if (text.size() < kStringMinLength || text.size() > kStringMaxLength) return false;
    Keystream.seed(kKeystreamSeed);
    uint8_t prev = CharToCode(text[0]);
    if (prev == 255) return false;

    // Decoded values stay here until the CRC matches, which keeps the caller's units intact on
    // every failure.
    std::array<uint8_t, kMaxValues> values{};
    const size_t valueCount = text.size() - 1;
    for (size_t k = 0; k < valueCount; ++k) {
        const uint8_t code = CharToCode(text[k + 1]);
        if (code == 255) return false;
        values[k] = MixCode(prev, code);
        prev = code;
    }

    // The minimum length of 8 keeps this at 1 or more; the 18-character layout text gives 11.
    const size_t n = text.size() - 7;
    if (units == nullptr || n > capacity) return false;
    std::array<uint8_t, 6> crcGroups{};
    for (int k = 0; k < 6; ++k) crcGroups[k] = values[k];
    if (Join6(crcGroups) != CrcOf(values.data() + 6, n)) return false;
    for (size_t i = 0; i < n; ++i) units[i] = values[6 + i];
    return true;
}

void CfgBitsInit() {
    Crc32Init();
    for (uint8_t& unit : CfgBits) unit = 0;
}

bool CfgBitsDecode(std::string_view text) {
    // Capacity 54 admits texts up to 61 characters. A valid text with fewer than 11 units replaces
    // only the first flags and leaves the rest standing.
    return StringDecode(text, CfgBits, kCfgBitsUnits);
}

bool CfgBitsEncode(std::string* out) {
    return StringEncode(CfgBits, kCfgLayoutUnits, out);
}

bool CfgBitGet(int index) {
    if (index < 0 || index >= kCfgFlagCount) return false;
    // Flag 64, the last, is bit 4 of unit 10.
    return (CfgBits[index / 6] >> (index % 6)) & 1;
}

void CfgBitSet(int index, bool on) {
    if (index < 0 || index >= kCfgFlagCount) return;
    const auto mask = static_cast<uint8_t>(1u << (index % 6));
    if (on) {
        CfgBits[index / 6] |= mask;
    } else {
        CfgBits[index / 6] &= static_cast<uint8_t>(~mask);
    }
}

void SetStringCodeClock(StringCodeClock clock) {
    Clock = clock != nullptr ? clock : &SystemClock;
}

void StringCodeResetForTests() {
    for (uint8_t& unit : CfgBits) unit = 0;
    Clock = &SystemClock;
    Keystream.seed(kKeystreamSeed);
}

}  // namespace zopt
