#pragma once
// CRC-32/BZIP2: polynomial 0x04C11DB7, not reflected, start 0xFFFFFFFF, final complement.
// The caller keeps the running register; a stream may be fed in pieces of any size.
#include <cstddef>
#include <cstdint>

namespace zopt {

// Chooses the fastest routine for this processor once; later calls (from any thread) change
// nothing. Crc32Update works without it too.
void Crc32Init();
inline uint32_t Crc32Start() {
    return 0xFFFFFFFFu;
}
uint32_t Crc32Update(const void* data, size_t count, uint32_t crc);
inline uint32_t Crc32Final(uint32_t crc) {
    return ~crc;
}

// The table-driven routine that Crc32Update falls back to on processors without carry-less
// multiplication; the same results on every processor.
uint32_t Crc32UpdatePortable(const void* data, size_t count, uint32_t crc);
// True when Crc32Update folds with carry-less multiplication on this processor.
bool Crc32UsesCarrylessMultiply();

// The routines Crc32Update chooses from, slowest first; a processor that has one has those
// before it too. All give the same results.
enum class Crc32Routine {
    kPortable,               // tables
    kCarrylessMultiply,      // 16-byte carry-less multiplication
    kWideCarrylessMultiply,  // 64-byte carry-less multiplication
};
bool Crc32RoutineSupported(Crc32Routine routine);
// Runs the given routine, or the fastest this processor has when it lacks that one.
uint32_t Crc32UpdateWith(Crc32Routine routine, const void* data, size_t count, uint32_t crc);

}  // namespace zopt
