/*
 * Decodes the parameter block of a FAT volume's first sector and decides which FAT kind it
 * describes. The parser works on bytes already in memory: it checks size and signature first, then
 * derives the cluster count from the sector fields and the kind from the layout. The path-based
 * helpers fetch the sector and hand it on. Outputs are written only on success.
 */
#include "platform/fat_boot_sector.h"

#include "platform/file.h"

namespace zopt::platform {
namespace {

uint16_t Le16(std::span<const uint8_t> s, size_t at) {
    return static_cast<uint16_t>(s[at] | s[at + 1] << 8);
}

uint32_t Le32(std::span<const uint8_t> s, size_t at) {
    return static_cast<uint32_t>(s[at]) | static_cast<uint32_t>(s[at + 1]) << 8 |
           static_cast<uint32_t>(s[at + 2]) << 16 | static_cast<uint32_t>(s[at + 3]) << 24;
}

std::string Text(std::span<const uint8_t> s, size_t at, size_t length) {
    std::string text(reinterpret_cast<const char*>(s.data() + at), length);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

bool IsPowerOfTwo(uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

}  // namespace

bool ParseFatBootSector(std::span<const uint8_t> s, FatBootSector* out) {
    if (s.size() < kBootSectorSize || s[510] != 0x55 || s[511] != 0xAA) return false;
    FatBootSector b;
    b.bytesPerSector = Le16(s, 11);
    b.sectorsPerCluster = s[13];
    b.reservedSectors = Le16(s, 14);
    b.fatCount = s[16];
    b.rootEntries = Le16(s, 17);
    uint16_t total16 = Le16(s, 19);
    uint16_t fatSize16 = Le16(s, 22);
    // A zero 16-bit count means that the total is in the 32-bit field.
    b.totalSectors = total16 != 0 ? total16 : Le32(s, 32);
    if (b.bytesPerSector < 512 || b.bytesPerSector > 4096 || !IsPowerOfTwo(b.bytesPerSector) ||
        !IsPowerOfTwo(b.sectorsPerCluster) || b.reservedSectors == 0 || b.fatCount == 0 ||
        b.totalSectors == 0) {
        return false;
    }
    // The FAT32 layout has no fixed root folder and keeps its FAT size in the 32-bit field.
    bool fat32Layout = fatSize16 == 0 && b.rootEntries == 0;
    b.sectorsPerFat = fat32Layout ? Le32(s, 36) : fatSize16;
    if (b.sectorsPerFat == 0) return false;
    // Root entries take 32 bytes each, rounded up to whole sectors: 512 entries at 512 bytes a
    // sector give 32 sectors, and no entries give 0.
    uint64_t rootSectors = (uint64_t{b.rootEntries} * 32 + b.bytesPerSector - 1) / b.bytesPerSector;
    uint64_t dataStart = b.reservedSectors + uint64_t{b.fatCount} * b.sectorsPerFat + rootSectors;
    // Also keeps the unsigned subtraction below from wrapping.
    if (dataStart >= b.totalSectors) return false;
    uint64_t clusters = (b.totalSectors - dataStart) / b.sectorsPerCluster;
    b.clusterCount = static_cast<uint32_t>(clusters);
    if (fat32Layout) {
        b.rootCluster = Le32(s, 44);
        // Cluster numbers start at 2, so with 100 clusters 2 to 101 are valid.
        if (b.rootCluster < 2 || b.rootCluster - 2 >= clusters) return false;
        b.kind = FatKind::kFat32;
        b.typeLabel = Text(s, 82, 8);
    } else {
        // Only the count separates these two: 4084 clusters are FAT12, 4085 are FAT16.
        b.kind = clusters < 4085 ? FatKind::kFat12 : FatKind::kFat16;
        b.typeLabel = Text(s, 54, 8);
    }
    *out = std::move(b);
    return true;
}

bool ReadBootSector(const std::string& path, std::string* sector) {
    File volume;
    std::string bytes(kBootSectorSize, '\0');
    if (!volume.OpenVolume(path) || !volume.ReadFull(0, bytes.data(), bytes.size())) return false;
    *sector = std::move(bytes);
    return true;
}

bool IsFat32BootSectorAt(const std::string& path) {
    std::string sector;
    FatBootSector boot;
    return ReadBootSector(path, &sector) &&
           ParseFatBootSector(
               std::span(reinterpret_cast<const uint8_t*>(sector.data()), sector.size()), &boot) &&
           boot.kind == FatKind::kFat32;
}

}  // namespace zopt::platform
