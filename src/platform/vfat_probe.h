#pragma once
// Tells FAT32 without the disk service: the kernel's file system type of the folder, then the
// boot sector of its device when the process may read the device node.
#include <cstdint>
#include <string>

namespace zopt::platform {

// "/dev/NAME" of the block device with this device number, from sysfs; empty when there is none
// (a file system without a block device, or sysfs not mounted).
std::string BlockDeviceNode(uint64_t device);

// False when the folder's file system is not the kernel's FAT driver. True when it is and the
// boot sector of its device is FAT32, and also when that sector cannot be read: FAT12 and FAT16
// then cannot be ruled out, and the recorder's own check of the card is the last word.
bool IsFat32ByFileSystem(const std::string& folder);

}  // namespace zopt::platform
