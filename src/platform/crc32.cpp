#include "platform/crc32.h"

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
// power is replaced by its remainder mod P, so the product stays below 96 bits. The low qword of a
// pair multiplies Xlo, the high one Xhi.
struct FoldConstants {
    uint64_t lo, hi;
};
constexpr FoldConstants FoldBy(unsigned bits) {
    return {XPowModP(bits), XPowModP(bits + 64)};
}

// Pass 1 (16-byte lanes): four lanes, one 64-byte block per round.
constexpr FoldConstants kFold512 = FoldBy(512);
constexpr FoldConstants kFold384 = FoldBy(384);
constexpr FoldConstants kFold256 = FoldBy(256);
constexpr FoldConstants kFold128 = FoldBy(128);
// Pass 2 (64-byte lanes): four registers of four lanes each, one 256-byte block per round.
constexpr FoldConstants kFold2048 = FoldBy(2048);
constexpr FoldConstants kFold1536 = FoldBy(1536);
constexpr FoldConstants kFold1024 = FoldBy(1024);

// Shorter pieces cost less through the tables than the folding set-up and the final reduction.
constexpr size_t kClmulMinimum = 128;
constexpr size_t kWideMinimum = 256;

#define ZOPT_TARGET_CLMUL __attribute__((target("pclmul,sse4.1")))
#define ZOPT_TARGET_WIDE \
    __attribute__((target("pclmul,sse4.1,avx2,avx512f,avx512bw,avx512vl,vpclmulqdq")))

ZOPT_TARGET_CLMUL inline __m128i Fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

ZOPT_TARGET_CLMUL inline __m128i Constants(FoldConstants f) {
    return _mm_set_epi64x(static_cast<long long>(f.hi), static_cast<long long>(f.lo));
}

ZOPT_TARGET_CLMUL inline __m128i ByteReverse() {
    return _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

ZOPT_TARGET_CLMUL inline __m128i LoadReversed(const unsigned char* at) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), ByteReverse());
}

// The running register enters as the top 32 bits of the first block: (r x^(8n) + M x^32) mod P
// equals ((r x^(8n-32) + M) x^32) mod P.
ZOPT_TARGET_CLMUL inline __m128i RegisterBlock(uint32_t crc) {
    return _mm_set_epi32(static_cast<int>(crc), 0, 0, 0);
}

// Folds the remaining whole 16-byte blocks into x, then turns x into the register: x stands for
// the message so far with a zero register, and x x^32 mod P is the table routine's register after
// x's 16 bytes, fed from zero. The last bytes (fewer than 16) go through the tables as well.
ZOPT_TARGET_CLMUL uint32_t FinishClmul(__m128i x, const unsigned char* p, size_t count) {
    const __m128i k128 = Constants(kFold128);
    while (count >= 16) {
        x = _mm_xor_si128(Fold(x, k128), LoadReversed(p));
        p += 16;
        count -= 16;
    }
    alignas(16) unsigned char bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(x, ByteReverse()));
    uint32_t crc = Crc32UpdatePortable(bytes, 16, 0);
    return Crc32UpdatePortable(p, count, crc);
}

// The message is not reflected: the first byte holds the highest coefficients. Each 16-byte block
// is reversed on loading so that bit 127 of the register is the block's first bit.
ZOPT_TARGET_CLMUL uint32_t UpdateClmul(const unsigned char* p, size_t count, uint32_t crc) {
    if (count < kClmulMinimum) return Crc32UpdatePortable(p, count, crc);
    __m128i x0 = _mm_xor_si128(LoadReversed(p), RegisterBlock(crc));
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
    return FinishClmul(x, p, count);
}

ZOPT_TARGET_WIDE inline __m512i WideConstants(FoldConstants f) {
    const auto lo = static_cast<long long>(f.lo);
    const auto hi = static_cast<long long>(f.hi);
    return _mm512_set_epi64(hi, lo, hi, lo, hi, lo, hi, lo);
}

// vpshufb works within each 16-byte lane, so this reverses every block on its own.
constexpr std::array<unsigned char, 64> MakeWideByteReverse() {
    std::array<unsigned char, 64> order{};
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<unsigned char>(15 - i % 16);
    return order;
}
alignas(64) constexpr std::array<unsigned char, 64> kWideByteReverse = MakeWideByteReverse();

ZOPT_TARGET_WIDE inline __m512i WideLoadReversed(const unsigned char* at) {
    return _mm512_shuffle_epi8(_mm512_loadu_si512(at), _mm512_load_si512(kWideByteReverse.data()));
}

// fold(x, k) ^ y in one ternary-logic step (0x96: a ^ b ^ c).
ZOPT_TARGET_WIDE inline __m512i WideFoldInto(__m512i x, __m512i k, __m512i y) {
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00),
                                     _mm512_clmulepi64_epi128(x, k, 0x11), y, 0x96);
}

// The same folding with four 16-byte lanes per 512-bit register and four registers: 256 bytes a
// round. Block j of register i comes from offset 64 i + 16 j, so the lanes keep the message order
// when the registers are folded into one and the one into a single 16-byte block.
ZOPT_TARGET_WIDE uint32_t UpdateWide(const unsigned char* p, size_t count, uint32_t crc) {
    if (count < kWideMinimum) return UpdateClmul(p, count, crc);
    __m512i x0 = _mm512_xor_si512(
        WideLoadReversed(p), _mm512_inserti32x4(_mm512_setzero_si512(), RegisterBlock(crc), 0));
    __m512i x1 = WideLoadReversed(p + 64);
    __m512i x2 = WideLoadReversed(p + 128);
    __m512i x3 = WideLoadReversed(p + 192);
    p += 256;
    count -= 256;
    const __m512i k2048 = WideConstants(kFold2048);
    while (count >= 256) {
        x0 = WideFoldInto(x0, k2048, WideLoadReversed(p));
        x1 = WideFoldInto(x1, k2048, WideLoadReversed(p + 64));
        x2 = WideFoldInto(x2, k2048, WideLoadReversed(p + 128));
        x3 = WideFoldInto(x3, k2048, WideLoadReversed(p + 192));
        p += 256;
        count -= 256;
    }
    __m512i x = WideFoldInto(
        x0, WideConstants(kFold1536),
        WideFoldInto(x1, WideConstants(kFold1024), WideFoldInto(x2, WideConstants(kFold512), x3)));
    const __m512i k512 = WideConstants(kFold512);
    while (count >= 64) {
        x = WideFoldInto(x, k512, WideLoadReversed(p));
        p += 64;
        count -= 64;
    }
    // Through memory: g++ 12 warns about the lane extracting intrinsics (an undefined start value).
    alignas(64) unsigned char lanes[64];
    _mm512_store_si512(lanes, x);
    const auto lane = [&lanes](int i) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes + 16 * i));
    };
    __m128i folded = _mm_xor_si128(
        _mm_xor_si128(Fold(lane(0), Constants(kFold384)), Fold(lane(1), Constants(kFold256))),
        _mm_xor_si128(Fold(lane(2), Constants(kFold128)), lane(3)));
    return FinishClmul(folded, p, count);
}

#undef ZOPT_TARGET_CLMUL
#undef ZOPT_TARGET_WIDE

#endif

Crc32Routine DetectFastest() {
#if ZOPT_CRC_CLMUL
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("sse4.1"))
        return Crc32Routine::kPortable;
    if (__builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx512f") &&
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
        return Crc32Routine::kWideCarrylessMultiply;
    return Crc32Routine::kCarrylessMultiply;
#else
    return Crc32Routine::kPortable;
#endif
}

std::atomic<int> g_fastest{-1};  // -1: not chosen yet, else a Crc32Routine

Crc32Routine Fastest() {
    int chosen = g_fastest.load(std::memory_order_relaxed);
    if (chosen < 0) {
        chosen = static_cast<int>(DetectFastest());
        g_fastest.store(chosen, std::memory_order_relaxed);
    }
    return static_cast<Crc32Routine>(chosen);
}

}  // namespace

void Crc32Init() {
    Fastest();
}

bool Crc32UsesCarrylessMultiply() {
    return Fastest() != Crc32Routine::kPortable;
}

bool Crc32RoutineSupported(Crc32Routine routine) {
    return routine <= Fastest();
}

uint32_t Crc32UpdateWith(Crc32Routine routine, const void* data, size_t count, uint32_t crc) {
    if (!Crc32RoutineSupported(routine)) routine = Fastest();
#if ZOPT_CRC_CLMUL
    const auto* p = static_cast<const unsigned char*>(data);
    if (routine == Crc32Routine::kWideCarrylessMultiply) return UpdateWide(p, count, crc);
    if (routine == Crc32Routine::kCarrylessMultiply) return UpdateClmul(p, count, crc);
#endif
    return Crc32UpdatePortable(data, count, crc);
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
    return Crc32UpdateWith(Fastest(), data, count, crc);
}

}  // namespace zopt
