#pragma once
// What a folder is, told apart from its name, and an exclusive hold on it. Two names can lead to
// one folder (a link, "." against its full path, a bind mount), and one name can lead to another
// folder than before (a card not mounted leaves its empty mount point in its place): the device
// and inode tell the folder, the file system's id tells the volume.
#include <cstdint>
#include <string>

#include "platform/io_error.h"

namespace zopt::platform {

struct FolderId {
    uint64_t device = 0;
    uint64_t inode = 0;
};
// False when |folder| cannot be examined or is not a folder.
bool FolderIdOf(const std::string& folder, FolderId* id);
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

// Whether files can be made in |folder| now: its file system is not mounted read-only, and a file
// of a unique name can be created, flushed and removed there (the folder is flushed after). The
// failure, with its reason, goes to |*error|.
bool FolderTakesFiles(const std::string& folder, IoError* error = nullptr);

// An exclusive advisory lock on a folder, held while the object lives. It writes nothing into the
// folder: the lock sits on the folder itself, so that a card gets no file of ours.
class FolderLock {
  public:
    enum class Result : uint8_t {
        kHeld,
        kBusy,    // another holder has it (another program, or another job of this one)
        kFailed,  // the folder does not open; |*error| tells why
    };
    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock without waiting.
    Result Take(const std::string& folder, IoError* error = nullptr);
    bool Held() const { return fd_ >= 0; }
    void Release();

  private:
    int fd_ = -1;
};

}  // namespace zopt::platform
