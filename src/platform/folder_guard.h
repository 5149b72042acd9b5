#pragma once
// What a folder is, told apart from its name. Two names can lead to one folder (a link, "."
// against its full path, a bind mount), and one name can lead to another folder than before (a
// card not mounted leaves its empty mount point in its place): the device and inode tell the
// folder, the file system's id tells the volume. A job holds its folders with held_folder.h.
#include <cstdint>
#include <string>

#include "platform/io_error.h"

namespace zopt::platform {

// A file or a folder, by device and inode.
struct FileId {
    uint64_t device = 0;
    uint64_t inode = 0;
};
// False when |folder| cannot be examined or is not a folder.
bool FolderIdOf(const std::string& folder, FileId* id);
// True only when both folders exist and are one folder.
bool SameFolder(const std::string& a, const std::string& b);

// The volume a folder lies on: the device it lies on, the file system's own id, and its UUID
// (empty when it has none). The kernel derives the first two of a card's file system from the
// number its device got when it came up: the same card in another reader gets others.
struct VolumeId {
    uint64_t device = 0;
    uint64_t fsid = 0;
    std::string uuid = {};
};
bool VolumeIdOf(const std::string& folder, VolumeId* id);
// Whether |a| and |b| are one volume: by their UUIDs when both have one, whatever the devices;
// otherwise by device and file system id.
bool SameVolume(const VolumeId& a, const VolumeId& b);

}  // namespace zopt::platform
