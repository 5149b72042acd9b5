#pragma once
// CRC-32/BZIP2: polynomial 0x04C11DB7, not reflected, start 0xFFFFFFFF, final complement.
// The caller keeps the running register; a stream may be fed in pieces of any size.
#include <cstddef>
#include <cstdint>

namespace zopt {

// Builds the lookup table once; later calls (from any thread) leave it as it is.
void Crc32Init();
inline uint32_t Crc32Start() {
    return 0xFFFFFFFFu;
}
uint32_t Crc32Update(const void* data, size_t count, uint32_t crc);
inline uint32_t Crc32Final(uint32_t crc) {
    return ~crc;
}

}  // namespace zopt
