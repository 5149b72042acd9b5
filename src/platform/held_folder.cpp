/*
 * Keeps a folder open by descriptor, so that a job goes on working in the same folder even when
 * its name comes to lead elsewhere. Open sets the descriptor, path and id; Take does the same and
 * adds an exclusive lock, which lasts until Release. Look, Remove, Rename and the volume queries
 * then work relative to the descriptor, while the path serves for messages and for StillNamed,
 * which compares the name with what is held. With nothing held they report failure or an unknown
 * entry. Remove, Rename and Flush ask the test hooks first and skip the system call when those
 * return an error code.
 */
#include "platform/held_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

#include "platform/file.h"
#include "platform/file_system_uuid.h"
#include "platform/folders.h"
#include "platform/io_fault.h"

namespace zopt::platform {
namespace {

constexpr const char* kProbePrefix = ".zopt-write-test-";

int OpenFolder(const std::string& folder) {
    int fd;
    // O_DIRECTORY refuses anything but a folder, and O_CLOEXEC keeps a program started by exec
    // from inheriting the descriptor and, with it, the lock.
    do fd = ::open(FolderPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// A name no other probe of this or another program is likely to have; the exclusive creation
// settles the rest.
std::string ProbeName() {
    uint64_t random = 0;
    // GRND_NONBLOCK returns at once when the system has no random bytes ready yet; process number
    // and time then make up the name.
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random)
        random = static_cast<uint64_t>(::getpid()) << 32 ^ static_cast<uint64_t>(::time(nullptr));
    std::string name = kProbePrefix;
    // Sixteen hex digits, highest first: a value of 0x1f ends the name in "000000000000001f".
    for (int shift = 60; shift >= 0; shift -= 4) name += "0123456789abcdef"[(random >> shift) & 15];
    return name;
}

}  // namespace

HeldFolder::~HeldFolder() {
    Release();
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), id_(other.id_) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        Release();
        // The source is left with -1, so that its destructor does not close the descriptor that
        // now belongs here.
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        id_ = other.id_;
    }
    return *this;
}

void HeldFolder::Release() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
    fd_ = -1;
}

IoError HeldFolder::Failure(IoOp op, int code, const std::string& name) const {
    return IoErrorOf(op, code, name.empty() ? FolderPath(path_) : PathOf(name));
}

bool HeldFolder::Open(const std::string& folder, IoError* error) {
    Release();
    // Set before the folder is opened, because Failure takes the path of its message from here.
    path_ = folder;
    const int fd = OpenFolder(folder);
    struct stat st {};
    // Descriptor and id are stored only after both calls succeeded, so an open folder has an id
    // that matches it.
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        KeepFirstError(error, Failure(IoOp::kOpen, errno, std::string()));
        if (fd >= 0) ::close(fd);
        return false;
    }
    fd_ = fd;
    id_ = FileId{st.st_dev, st.st_ino};
    return true;
}

HeldFolder::Result HeldFolder::Take(const std::string& folder, IoError* error) {
    if (!Open(folder, error)) return Result::kFailed;
    int rc;
    // LOCK_NB makes a taken lock fail at once instead of waiting. The lock belongs to this one
    // open of the folder, so a second Take of it within the same process is refused as well.
    do rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) return Result::kHeld;
    // Copied before Release, whose close may overwrite errno.
    const int code = errno;
    // A file system without locks (some network ones) cannot keep a second program off; the
    // folder is used all the same, as it was before there were locks.
    if (code == ENOLCK || code == EOPNOTSUPP) return Result::kHeld;
    Release();
    // A folder in use is an answer of its own and leaves |error| untouched.
    if (code == EWOULDBLOCK) return Result::kBusy;
    KeepFirstError(error, Failure(IoOp::kOpen, code, std::string()));
    return Result::kFailed;
}

std::string HeldFolder::PathOf(const std::string& name) const {
    return JoinPath(path_, name);
}

bool HeldFolder::StillNamed() const {
    struct stat st {};
    // A relative path is looked up from the current folder of this moment, not from the one at the
    // time of Open.
    return fd_ >= 0 && ::stat(FolderPath(path_).c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_dev == id_.device && st.st_ino == id_.inode;
}

std::string HeldFolder::WhereNow() const {
    if (fd_ < 0) return std::string();
    const std::string link = "/proc/self/fd/" + std::to_string(fd_);
    // The link's length is not known before it is read: the buffer grows until it holds it.
    std::string where(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), where.data(), where.size());
        if (n < 0) return std::string();
        // readlink cuts a long target without saying so, hence a full buffer counts as cut: 255
        // bytes in 256 are complete, 256 lead to another round with 512.
        if (static_cast<size_t>(n) < where.size()) {
            where.resize(static_cast<size_t>(n));
            break;
        }
        where.resize(where.size() * 2);
    }
    // Not a path at all, or a folder that no name leads to any more.
    if (!where.starts_with('/') || where.ends_with(" (deleted)")) return std::string();
    return where;
}

bool HeldFolder::Volume(VolumeId* volume) const {
    struct stat st {};
    struct statvfs fs {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || ::fstatvfs(fd_, &fs) != 0) return false;
    volume->device = st.st_dev;
    volume->fsid = fs.f_fsid;
    volume->uuid = FileSystemUuid(st.st_dev);
    return true;
}

bool HeldFolder::IsMountPoint() const {
    struct stat self {};
    struct stat parent {};
    // The parent is reached through the descriptor, so the answer concerns the held folder even
    // after a rename.
    if (fd_ < 0 || ::fstat(fd_, &self) != 0 || ::fstatat(fd_, "..", &parent, 0) != 0) return false;
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

// Counts the blocks open to ordinary users, without the reserve kept for root: 1000 blocks of 4096
// bytes give 4096000. The product is formed in 64 bits.
bool HeldFolder::FreeBytes(uint64_t* bytes) const {
    struct statvfs fs {};
    if (fd_ < 0 || ::fstatvfs(fd_, &fs) != 0) return false;
    *bytes = uint64_t{fs.f_bavail} * fs.f_frsize;
    return true;
}

Entry HeldFolder::Look(const std::string& name) const {
    Entry entry;
    struct stat st {};
    if (fd_ < 0) {
        entry.kind = EntryKind::kUnknown;
        return entry;
    }
    // A link is described as itself and not followed, so one that leads nowhere is still an entry
    // and not a missing name.
    if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        entry.kind = errno == ENOENT ? EntryKind::kMissing : EntryKind::kUnknown;
        return entry;
    }
    entry.id = FileId{st.st_dev, st.st_ino};
    entry.links = st.st_nlink;
    if (S_ISLNK(st.st_mode)) {
        entry.kind = EntryKind::kLink;
    } else if (S_ISREG(st.st_mode) && st.st_size >= 0) {
        entry.kind = EntryKind::kRegular;
        entry.size = static_cast<uint64_t>(st.st_size);
    } else {
        entry.kind = EntryKind::kOther;
    }
    return entry;
}

bool HeldFolder::Remove(const std::string& name, IoError* error) {
    int code = IoOperationBegins(IoOp::kDelete, PathOf(name));
    if (code == 0 && fd_ < 0) code = EBADF;
    // Without AT_REMOVEDIR a folder of that name is refused.
    if (code == 0 && ::unlinkat(fd_, name.c_str(), 0) == 0) return true;
    if (code == 0) code = errno;
    KeepFirstError(error, Failure(IoOp::kDelete, code, name));
    return false;
}

bool HeldFolder::RemoveIfItIs(const std::string& name, const FileId& made, IoError* error) {
    const Entry entry = Look(name);
    if (entry.kind == EntryKind::kMissing) {
        KeepFirstError(error, Failure(IoOp::kDelete, ENOENT, name));
        return false;
    }
    // Device and inode must match the file the caller made; a file put under the same name since
    // then stays. An entry that could not be examined is refused too.
    if (entry.kind != EntryKind::kRegular || entry.id.device != made.device ||
        entry.id.inode != made.inode) {
        KeepFirstError(error, Failure(IoOp::kDelete, kErrorFolderChanged, name));
        return false;
    }
    return Remove(name, error);
}

bool HeldFolder::Rename(const std::string& from, const std::string& to, IoError* error) {
    int code = IoOperationBegins(IoOp::kRename, PathOf(to));
    if (code == 0 && fd_ < 0) code = EBADF;
    // Both names are taken in the held folder, so the file never leaves it; an existing |to| is
    // replaced in one step.
    if (code == 0 && ::renameat(fd_, from.c_str(), fd_, to.c_str()) == 0) return true;
    if (code == 0) code = errno;
    KeepFirstError(error, Failure(IoOp::kRename, code, to));
    return false;
}

bool HeldFolder::Flush(IoError* error) {
    int code = IoOperationBegins(IoOp::kFlushFolder, FolderPath(path_));
    if (code == 0 && fd_ < 0) code = EBADF;
    if (code == 0) {
        int rc;
        do rc = ::fsync(fd_);
        while (rc != 0 && errno == EINTR);
        // File systems that cannot flush a folder say so with EINVAL; their entries are as safe
        // as they get.
        if (rc != 0 && errno != EINVAL) code = errno;
    }
    if (code == 0) return true;
    KeepFirstError(error, Failure(IoOp::kFlushFolder, code, std::string()));
    return false;
}

bool HeldFolder::TakesFiles(IoError* error) {
    struct statvfs fs {};
    if (fd_ < 0 || ::fstatvfs(fd_, &fs) != 0 || (fs.f_flag & ST_RDONLY) != 0) {
        // The cases follow the order of the test above, and errno counts only when fstatvfs itself
        // failed.
        const int code = fd_ < 0 ? EBADF : (fs.f_flag & ST_RDONLY) != 0 ? EROFS : errno;
        KeepFirstError(error, Failure(IoOp::kCreate, code, std::string()));
        return false;
    }
    // The mount flags do not tell a locked card, a folder of another owner or a full volume.
    const std::string name = ProbeName();
    File probe;
    if (!probe.CreateNewIn(*this, name)) {
        KeepFirstError(error, probe.Error());
        return false;
    }
    // A failed flush skips this Close, so the file may still be open afterwards.
    const bool written = probe.Flush() && probe.Close();
    if (!written) KeepFirstError(error, probe.Error());
    // Whatever the flush said, the probe is ours and goes.
    probe.Close();
    const bool removed = Remove(name, error);
    // The removal is tried even after a failed write, but the folder is flushed only when both
    // went well.
    return written && removed && Flush(error);
}

}  // namespace zopt::platform
