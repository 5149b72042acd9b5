#include "export/crc32.h"

#include <array>
#include <atomic>

#if defined(__x86_64__)
#include <immintrin.h>
#define ZOPT_CRC_CLMUL 1
#endif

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

#if ZOPT_CRC_CLMUL

// x^n mod P, the polynomial's coefficients in natural order (bit i is x^i).
constexpr uint64_t XPowModP(unsigned n) {
    uint32_t r = 1;
    for (unsigned i = 0; i < n; ++i) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
    return r;
}

// Folding a 128-bit remainder X forward by k bits: X * x^k = Xhi * x^(k+64) + Xlo * x^k, and each
// power is replaced by its remainder mod P. The low qword of a pair multiplies Xlo, the high Xhi.
struct FoldConstants {
    uint64_t lo, hi;
};
constexpr FoldConstants kFold512{XPowModP(512), XPowModP(576)};
constexpr FoldConstants kFold384{XPowModP(384), XPowModP(448)};
constexpr FoldConstants kFold256{XPowModP(256), XPowModP(320)};
constexpr FoldConstants kFold128{XPowModP(128), XPowModP(192)};

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Constants(FoldConstants f) {
    return _mm_set_epi64x(static_cast<long long>(f.hi), static_cast<long long>(f.lo));
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i ByteReverse() {
    return _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i LoadReversed(const unsigned char* at) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), ByteReverse());
}

// The message is not reflected: the first byte holds the highest coefficients. Each 16-byte block
// is reversed on loading so that bit 127 of the register is the block's first bit.
__attribute__((target("pclmul,sse4.1"))) uint32_t UpdateClmul(const unsigned char* p, size_t count,
                                                              uint32_t crc) {
    if (count < 128) return Crc32UpdatePortable(p, count, crc);
    const __m128i reverse = ByteReverse();
    // The running register enters as the top 32 bits of the first block: (r x^(8n) + M x^32) mod P
    // equals ((r x^(8n-32) + M) x^32) mod P.
    __m128i x0 = _mm_xor_si128(LoadReversed(p), _mm_set_epi32(static_cast<int>(crc), 0, 0, 0));
    __m128i x1 = LoadReversed(p + 16);
    __m128i x2 = LoadReversed(p + 32);
    __m128i x3 = LoadReversed(p + 48);
    p += 64;
    count -= 64;
    const __m128i k512 = Constants(kFold512);
    while (count >= 64) {
        x0 = _mm_xor_si128(Fold(x0, k512), LoadReversed(p));
        x1 = _mm_xor_si128(Fold(x1, k512), LoadReversed(p + 16));
        x2 = _mm_xor_si128(Fold(x2, k512), LoadReversed(p + 32));
        x3 = _mm_xor_si128(Fold(x3, k512), LoadReversed(p + 48));
        p += 64;
        count -= 64;
    }
    __m128i x =
        _mm_xor_si128(_mm_xor_si128(Fold(x0, Constants(kFold384)), Fold(x1, Constants(kFold256))),
                      _mm_xor_si128(Fold(x2, Constants(kFold128)), x3));
    const __m128i k128 = Constants(kFold128);
    while (count >= 16) {
        x = _mm_xor_si128(Fold(x, k128), LoadReversed(p));
        p += 16;
        count -= 16;
    }
    // X stands for the message so far with a zero register; X x^32 mod P is the table routine's
    // register after X's 16 bytes, fed from zero.
    alignas(16) unsigned char bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(x, reverse));
    crc = Crc32UpdatePortable(bytes, 16, 0);
    return Crc32UpdatePortable(p, count, crc);
}

bool DetectClmul() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

#endif

std::atomic<int> g_useClmul{-1};  // -1: not chosen yet, else 0 or 1

bool UseClmul() {
    int use = g_useClmul.load(std::memory_order_relaxed);
    if (use < 0) {
#if ZOPT_CRC_CLMUL
        use = DetectClmul() ? 1 : 0;
#else
        use = 0;
#endif
        g_useClmul.store(use, std::memory_order_relaxed);
    }
    return use != 0;
}

}  // namespace

void Crc32Init() {
    UseClmul();
}

bool Crc32UsesCarrylessMultiply() {
    return UseClmul();
}

uint32_t Crc32UpdatePortable(const void* data, size_t count, uint32_t crc) {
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

uint32_t Crc32Update(const void* data, size_t count, uint32_t crc) {
#if ZOPT_CRC_CLMUL
    if (UseClmul()) return UpdateClmul(static_cast<const unsigned char*>(data), count, crc);
#endif
    return Crc32UpdatePortable(data, count, crc);
}

}  // namespace zopt
