#pragma once
// The boot sector of a FAT volume: the fields of its parameter block that tell FAT12, FAT16 and
// FAT32 apart. The type text in the sector ("FAT32   ") is only a label that formatters fill in
// as they like, so the kind is told from the fields, as the kernel's driver does.
#include <cstdint>
#include <span>
#include <string>

namespace zopt::platform {

inline constexpr size_t kBootSectorSize = 512;

enum class FatKind { kFat12, kFat16, kFat32 };

struct FatBootSector {
    uint16_t bytesPerSector = 0;
    uint8_t sectorsPerCluster = 0;
    uint16_t reservedSectors = 0;
    uint8_t fatCount = 0;
    uint16_t rootEntries = 0;
    uint32_t totalSectors = 0;
    uint32_t sectorsPerFat = 0;
    uint32_t rootCluster = 0;  // FAT32 only
    uint32_t clusterCount = 0;
    FatKind kind = FatKind::kFat12;
    std::string typeLabel;  // as stored, trailing blanks removed
};

// False when the bytes are not a FAT boot sector whose layout adds up: fewer than 512 bytes, no
// 55 AA signature, a sector size other than 512..4096, a cluster size that is not a power of
// two, no reserved sectors, no FAT, or FATs and root folder that leave no room for data.
bool ParseFatBootSector(std::span<const uint8_t> sector, FatBootSector* out);

// Reads the first kBootSectorSize bytes of a device node or image file. False when it cannot be
// opened or is shorter.
bool ReadBootSector(const std::string& path, std::string* sector);

// The file at path starts with a valid FAT32 boot sector.
bool IsFat32BootSectorAt(const std::string& path);

}  // namespace zopt::platform
