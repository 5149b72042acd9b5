// Feeds arbitrary bytes to the FAT boot sector reader and checks that what it accepts adds up:
// the data area and the root folder lie inside the volume it describes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/fat_boot_sector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zopt::platform::FatBootSector boot;
    if (!zopt::platform::ParseFatBootSector(std::span(data, size), &boot)) return 0;
    uint64_t fats = uint64_t{boot.fatCount} * boot.sectorsPerFat;
    if (boot.reservedSectors + fats >= boot.totalSectors) std::abort();
    if (boot.kind == zopt::platform::FatKind::kFat32 &&
        (boot.rootCluster < 2 || boot.rootCluster - 2 >= boot.clusterCount)) {
        std::abort();
    }
    return 0;
}
