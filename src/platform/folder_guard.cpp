#include "platform/folder_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/file.h"
#include "platform/file_system_uuid.h"

namespace zopt::platform {
namespace {

std::string FolderPath(const std::string& folder) {
    return folder.empty() ? std::string(".") : folder;
}

std::string Joined(const std::string& folder, const char* name) {
    const std::string path = FolderPath(folder);
    return path + (path.back() == '/' ? "" : "/") + name;
}

IoError FolderError(IoOp op, int code, const std::string& folder) {
    IoError e;
    e.op = op;
    e.code = code;
    e.path = FolderPath(folder);
    return e;
}

}  // namespace

bool FolderIdOf(const std::string& folder, FolderId* id) {
    struct stat st {};
    if (::stat(FolderPath(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    id->device = st.st_dev;
    id->inode = st.st_ino;
    return true;
}

bool SameFolder(const std::string& a, const std::string& b) {
    FolderId x;
    FolderId y;
    return FolderIdOf(a, &x) && FolderIdOf(b, &y) && x.device == y.device && x.inode == y.inode;
}

bool VolumeIdOf(const std::string& folder, VolumeId* id) {
    FolderId where;
    struct statvfs fs {};
    if (!FolderIdOf(folder, &where) || ::statvfs(FolderPath(folder).c_str(), &fs) != 0)
        return false;
    id->device = where.device;
    id->fsid = fs.f_fsid;
    id->uuid = FileSystemUuid(where.device);
    return true;
}

bool SameVolume(const VolumeId& a, const VolumeId& b) {
    if (!a.uuid.empty() && !b.uuid.empty()) return a.uuid == b.uuid;
    return a.device == b.device && a.fsid == b.fsid;
}

bool FolderTakesFiles(const std::string& folder, IoError* error) {
    struct statvfs fs {};
    if (::statvfs(FolderPath(folder).c_str(), &fs) != 0 || (fs.f_flag & ST_RDONLY) != 0) {
        KeepFirstError(error, FolderError(IoOp::kCreate,
                                          (fs.f_flag & ST_RDONLY) != 0 ? EROFS : errno, folder));
        return false;
    }
    // The mount flags do not tell a locked card, a folder of another owner or a full volume.
    File probe;
    if (!probe.CreateUnique(Joined(folder, ".zopt-write-test-")) || !probe.Flush() ||
        !probe.Close()) {
        KeepFirstError(error, probe.Error());
        if (!probe.Path().ends_with("XXXXXX")) RemoveFile(probe.Path());
        return false;
    }
    return RemoveFile(probe.Path(), error) && FlushFolder(folder, error);
}

FolderLock::~FolderLock() {
    Release();
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FolderLock::Result FolderLock::Take(const std::string& folder, IoError* error) {
    Release();
    int fd;
    do fd = ::open(FolderPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        KeepFirstError(error, FolderError(IoOp::kOpen, errno, folder));
        return Result::kFailed;
    }
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK) return Result::kBusy;
        // A file system without locks (some network ones) cannot keep a second program off; the
        // folder is used all the same, as it was before there were locks.
        if (code == ENOLCK || code == EOPNOTSUPP) return Result::kHeld;
        KeepFirstError(error, FolderError(IoOp::kOpen, code, folder));
        return Result::kFailed;
    }
    fd_ = fd;
    return Result::kHeld;
}

void FolderLock::Release() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing drops the lock
        fd_ = -1;
    }
}

}  // namespace zopt::platform
