/*
 * Narrows a folder down to FAT32 in steps: file system type, device number, device node through
 * sysfs, then the boot sector read from that node.
 */
#include "platform/vfat_probe.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <fstream>

#include "platform/fat_boot_sector.h"

namespace zopt::platform {

std::string BlockDeviceNode(uint64_t device) {
    dev_t dev = static_cast<dev_t>(device);
    // Device 8:1 reads /sys/dev/block/8:1/uevent, where a line DEVNAME=sda1 gives /dev/sda1.
    std::string uevent = "/sys/dev/block/" + std::to_string(major(dev)) + ":" +
                         std::to_string(minor(dev)) + "/uevent";
    std::ifstream in(uevent);
    std::string line;
    while (std::getline(in, line)) {
        constexpr std::string_view kKey = "DEVNAME=";
        if (line.compare(0, kKey.size(), kKey) == 0 && line.size() > kKey.size()) {
            return "/dev/" + line.substr(kKey.size());
        }
    }
    return std::string();
}

bool IsFat32ByFileSystem(const std::string& folder) {
    struct statfs fs {};
    struct stat st {};
    if (folder.empty() || ::statfs(folder.c_str(), &fs) != 0 || ::stat(folder.c_str(), &st) != 0)
        return false;
    // FAT12, FAT16 and FAT32 share this magic number, so a match cannot settle the kind.
    if (fs.f_type != MSDOS_SUPER_MAGIC) return false;
    std::string node = BlockDeviceNode(static_cast<uint64_t>(st.st_dev));
    std::string sector;
    FatBootSector boot;
    if (node.empty() || !ReadBootSector(node, &sector)) return true;
    // A sector that was read but fails to parse gives false, unlike an unreadable one.
    return ParseFatBootSector(
               std::span(reinterpret_cast<const uint8_t*>(sector.data()), sector.size()), &boot) &&
           boot.kind == FatKind::kFat32;
}

}  // namespace zopt::platform
