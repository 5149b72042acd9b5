#include "export/crc32.h"

#include <array>

namespace zopt {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7u;

// Slicing by eight: table[k][i] is the register after byte i followed by k zero bytes.
using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables MakeTables() {
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
        t[0][i] = r;
    }
    for (int k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
    return t;
}

constexpr Tables kTables = MakeTables();

}  // namespace

void Crc32Init() {}

uint32_t Crc32Update(const void* data, size_t count, uint32_t crc) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (count >= 8) {
        uint32_t hi =
            crc ^ (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
        crc = kTables[7][hi >> 24] ^ kTables[6][(hi >> 16) & 0xFF] ^ kTables[5][(hi >> 8) & 0xFF] ^
              kTables[4][hi & 0xFF] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^
              kTables[0][p[7]];
        p += 8;
        count -= 8;
    }
    while (count--) crc = (crc << 8) ^ kTables[0][(crc >> 24) ^ *p++];
    return crc;
}

}  // namespace zopt
