#pragma once
// A folder that a job works in from its start to its end: opened once, and from then on reached
// through that descriptor only, never through its path again. A card that goes away leaves its
// empty mount point under the same path, and a folder can be renamed and another made in its
// place: by path, a job would go on in whatever folder bears the name now, writing a card's data
// onto the computer's disk or taking a file that is gone elsewhere for one it removed. Through the
// descriptor it stays with the folder it checked, and asks at the end whether the path still
// names it.
//
// Every operation that changes the folder (remove, rename, flush) passes the test hooks of
// io_fault.h under the path of the file, as the user would name it.
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/folder_guard.h"
#include "platform/io_error.h"

namespace zopt::platform {

// What a name in a held folder is, without following a link or opening anything (a named pipe
// must not hold the job up).
enum class EntryKind : uint8_t {
    kMissing,
    kRegular,
    kLink,     // a symbolic link, whatever it leads to
    kOther,    // a folder, a named pipe, a device
    kUnknown,  // the folder could not tell (a read error)
};
struct Entry {
    EntryKind kind = EntryKind::kMissing;
    uint64_t size = 0;
    FileId id;           // device and inode
    uint64_t links = 0;  // names the file has (hard links)
};

class HeldFolder {
  public:
    enum class Result : uint8_t {
        kHeld,
        kBusy,    // another holder has it (another program, or another job of this one)
        kFailed,  // the folder does not open; |*error| tells why
    };
    HeldFolder() = default;
    ~HeldFolder();
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Opens |folder| (empty: the current folder) and holds it with an exclusive advisory lock,
    // without waiting. The lock sits on the folder itself, so that a card gets no file of ours.
    Result Take(const std::string& folder, IoError* error = nullptr);
    // Opens |folder| without a lock, to look at what it holds.
    bool Open(const std::string& folder, IoError* error = nullptr);
    bool IsOpen() const { return fd_ >= 0; }
    void Release();

    // The path it was opened under, as given.
    const std::string& Path() const { return path_; }
    // The path of |name| in it, for messages and the test hooks.
    std::string PathOf(const std::string& name) const;
    int Descriptor() const { return fd_; }
    const FileId& Id() const { return id_; }
    bool Is(const HeldFolder& other) const {
        return id_.device == other.id_.device && id_.inode == other.id_.inode;
    }

    // Whether its path still names this folder: false once the folder was renamed, removed or
    // covered (a card unmounted leaves its mount point in its place).
    bool StillNamed() const;
    // The full path the folder has now, wherever it was renamed to; empty when the system cannot
    // tell or the folder was removed.
    std::string WhereNow() const;
    // The volume it lies on now.
    bool Volume(VolumeId* volume) const;
    // Whether it is the root of its file system.
    bool IsMountPoint() const;
    // Free bytes for an unprivileged user; false when the system cannot tell.
    bool FreeBytes(uint64_t* bytes) const;

    Entry Look(const std::string& name) const;
    // Removes |name|. A name that is not there fails with ENOENT: what is gone was not removed.
    bool Remove(const std::string& name, IoError* error = nullptr);
    // Removes |name| only while it is still the file |made| (device and inode): a name that
    // another file has taken since (a folder swapped under the job, a file put in its place) is
    // left as it is, and told as kErrorFolderChanged.
    bool RemoveIfItIs(const std::string& name, const FileId& made, IoError* error = nullptr);
    // Renames |from| to |to| within the folder, replacing |to|; the failure is told on |to|.
    bool Rename(const std::string& from, const std::string& to, IoError* error = nullptr);
    // Flushes its entries (created, renamed and removed names) to the device.
    bool Flush(IoError* error = nullptr);
    // Whether files can be made in it now: its file system is not mounted read-only, and a file
    // of a unique name can be created, flushed and removed there (the folder flushed after).
    bool TakesFiles(IoError* error = nullptr);

  private:
    IoError Failure(IoOp op, int code, const std::string& name) const;

    int fd_ = -1;
    std::string path_;
    FileId id_;
};

}  // namespace zopt::platform
