#pragma once
// The UUID of a file system (for FAT the volume serial, "XXXX-XXXX"), found without root rights
// from the number of the block device it lies on. Unlike the device number, which follows the
// port, the reader and the order the devices came up in, the UUID stays with the file system.
#include <cstdint>
#include <string>

namespace zopt::platform {

// The UUID of the file system on the block device |device| (a st_dev); empty when it has none or
// it cannot be told: no block device (tmpfs, a FUSE or btrfs subvolume number), no udev records.
// Read from the device's udev record, else from the links in /dev/disk/by-uuid that lead to the
// kernel's name of the device.
std::string FileSystemUuid(uint64_t device);

// The folder that stands for "/" in the look-ups above, so that a test can give a tree of its
// own (sys/dev/block, dev/disk/by-uuid, run/udev/data); empty is the system's own.
void SetDeviceTreeRoot(const std::string& root);

}  // namespace zopt::platform
