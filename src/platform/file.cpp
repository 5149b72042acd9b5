/*
 * Wraps Linux descriptors in a movable File and adds path operations such as rename, delete and
 * folder flush. Opens by name go through OpenRegular, which turns away what is not a regular file,
 * except block devices for OpenVolume. Operations that report an IoError ask IoOperationBegins
 * beforehand and take a non-zero answer as their error code. A File keeps its first failure until
 * the next open, so later errors do not hide the cause. ReadAt and WriteAt leave the file position
 * alone, while Write and the output side of CopyRange advance it.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/folder_guard.h"
#include "platform/held_folder.h"
#include "platform/io_fault.h"

namespace zopt::platform {
namespace {

// One system call at most this long, so that a count never overflows ssize_t.
constexpr size_t kMaxCall = size_t{1} << 30;

// Sockets come out as kUnknown, and so would links, which OpenRegular recognises itself.
FileKind KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return FileKind::kFolder;
    if (S_ISFIFO(mode)) return FileKind::kNamedPipe;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::kDevice;
    return FileKind::kUnknown;
}

// Opens |name| of the folder |dirFd| (AT_FDCWD: a path) without waiting and keeps the descriptor
// only for a regular file (or, when |blockDevices|, a block device); -1 with |*code| set
// (kErrorNotRegularFile included, with what the path is in |*kind|) otherwise.
int OpenRegular(int dirFd, const std::string& name, int flags, int* code, FileKind* kind,
                bool blockDevices = false) {
    // O_NOCTTY keeps a terminal from becoming the controlling one. The mode counts only with
    // O_CREAT and is reduced by the umask.
    int fd;
    do fd = ::openat(dirFd, name.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *code = errno;
        // A named pipe without a reader refuses a non-blocking open for writing; a link refuses
        // an open that does not follow links.
        struct stat st {};
        // After ELOOP the link itself is examined, as following it would describe the target and
        // not the link that was refused.
        const int follow = *code == ELOOP ? AT_SYMLINK_NOFOLLOW : 0;
        if ((*code == ENXIO || *code == ELOOP) &&
            ::fstatat(dirFd, name.c_str(), &st, follow) == 0 && !S_ISREG(st.st_mode)) {
            *code = kErrorNotRegularFile;
            *kind = S_ISLNK(st.st_mode) ? FileKind::kLink : KindOf(st.st_mode);
        }
        return -1;
    }
    struct stat st {};
    // Tested on the open descriptor, so the answer is about the very file that was opened, even if
    // the name leads elsewhere by now.
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (blockDevices && S_ISBLK(st.st_mode)))) {
        ::close(fd);
        *code = kErrorNotRegularFile;
        *kind = KindOf(st.st_mode);
        return -1;
    }
    // Later reads and writes of a regular file do not care, but a descriptor handed on should
    // behave as an ordinary one.
    int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

}  // namespace

File::~File() {
    Release();
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_)) {}

File& File::operator=(File&& other) noexcept {
    // Without this test a self-move would close the descriptor it is about to keep.
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
    }
    return *this;
}

void File::Release() {
    // Linux releases the descriptor even when close reports an error, so it is never retried.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Returns false so that callers can record and return in one statement. After a failed write, a
// failing Close still leaves the write error in place.
bool File::Fail(IoOp op, int code) {
    if (!error_.Failed()) error_ = IoErrorOf(op, code, path_);
    return false;
}

bool File::OpenWith(IoOp op, const std::string& path, int flags, bool blockDevices) {
    Release();
    path_ = path;
    // Cleared before anything can fail, because Fail does not replace an error that is already
    // there.
    error_ = IoError{};
    if (int code = IoOperationBegins(op, path)) return Fail(op, code);
    int code = 0;
    FileKind kind = FileKind::kUnknown;
    fd_ = OpenRegular(AT_FDCWD, path, flags, &code, &kind, blockDevices);
    if (fd_ >= 0) return true;
    Fail(op, code);
    // Set after Fail, which has just replaced the whole of error_.
    error_.kind = kind;
    return false;
}

// A relative name is looked up from the folder's descriptor, so a folder path that is renamed or
// replaced meanwhile does not redirect the open. The flag O_NOFOLLOW refuses a link as the last
// component. path_ serves only IoOperationBegins and the error reports.
bool File::OpenWithIn(IoOp op, const HeldFolder& folder, const std::string& name, int flags) {
    Release();
    path_ = folder.PathOf(name);
    error_ = IoError{};
    if (int code = IoOperationBegins(op, path_)) return Fail(op, code);
    if (!folder.IsOpen()) return Fail(op, EBADF);
    int code = 0;
    FileKind kind = FileKind::kUnknown;
    fd_ = OpenRegular(folder.Descriptor(), name, flags | O_NOFOLLOW, &code, &kind);
    if (fd_ >= 0) return true;
    Fail(op, code);
    error_.kind = kind;
    return false;
}

bool File::OpenReadIn(const HeldFolder& folder, const std::string& name) {
    return OpenWithIn(IoOp::kOpen, folder, name, O_RDONLY);
}

bool File::CreateNewIn(const HeldFolder& folder, const std::string& name) {
    return OpenWithIn(IoOp::kCreate, folder, name, O_WRONLY | O_CREAT | O_EXCL);
}

// Without O_TRUNC an existing file keeps its contents: bytes beyond those written remain until
// Truncate cuts them off.
bool File::OpenWriteIn(const HeldFolder& folder, const std::string& name) {
    return OpenWithIn(IoOp::kCreate, folder, name, O_WRONLY | O_CREAT);
}

bool File::OpenReadWriteIn(const HeldFolder& folder, const std::string& name) {
    return OpenWithIn(IoOp::kOpen, folder, name, O_RDWR);
}

bool File::OpenRead(const std::string& path) {
    return OpenWith(IoOp::kOpen, path, O_RDONLY);
}

bool File::OpenVolume(const std::string& path) {
    return OpenWith(IoOp::kOpen, path, O_RDONLY, true);
}

bool File::OpenReadWrite(const std::string& path) {
    return OpenWith(IoOp::kOpen, path, O_RDWR | O_NOFOLLOW);
}

bool File::Create(const std::string& path) {
    // A named pipe or a device keeps its name: refused before it would be truncated or written.
    struct stat st {};
    // stat follows links, so a link to a pipe or device counts as one. A link to a regular file
    // passes, and its target is truncated.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        Release();
        path_ = path;
        error_ = IoError{};
        if (int code = IoOperationBegins(IoOp::kCreate, path)) return Fail(IoOp::kCreate, code);
        return Fail(IoOp::kCreate, kErrorNotRegularFile);
    }
    return OpenWith(IoOp::kCreate, path, O_WRONLY | O_CREAT | O_TRUNC);
}

// An existing name, even a dangling link, fails with EEXIST and is left as it was.
bool File::CreateNew(const std::string& path) {
    return OpenWith(IoOp::kCreate, path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
}

// mkostemp fills in the six X's in place, so it needs a writable, terminated copy of the name.
// Until it succeeds, path_ holds the pattern for error reports. The file starts with mode 0600,
// not the 0644 requested by the other creating calls.
bool File::CreateUnique(const std::string& prefix) {
    Release();
    std::vector<char> name(prefix.begin(), prefix.end());
    for (char c : std::string("XXXXXX")) name.push_back(c);
    name.push_back('\0');
    path_ = prefix + "XXXXXX";
    error_ = IoError{};
    if (int code = IoOperationBegins(IoOp::kCreate, path_)) return Fail(IoOp::kCreate, code);
    int fd;
    do fd = ::mkostemp(name.data(), O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return Fail(IoOp::kCreate, errno);
    fd_ = fd;
    path_ = name.data();
    return true;
}

// Failure shows only in the result; error_ stays as it was. For a block device st_size is 0, not
// the capacity.
bool File::Size(uint64_t* size) const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size < 0) return false;
    *size = static_cast<uint64_t>(st.st_size);
    return true;
}

// Device and inode together identify a file, whatever path led to it; inode numbers alone repeat
// between file systems.
bool File::Identity(FileId* id, uint64_t* links) const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
    *id = FileId{st.st_dev, st.st_ino};
    if (links != nullptr) *links = st.st_nlink;
    return true;
}

// Can lengthen the file too, and the added part reads as zeros. The file position does not move,
// so a Write after shortening may leave a gap.
bool File::Truncate(uint64_t length) {
    if (int code = IoOperationBegins(IoOp::kWrite, path_)) return Fail(IoOp::kWrite, code);
    if (fd_ < 0) return Fail(IoOp::kWrite, EBADF);
    int rc;
    do rc = ::ftruncate(fd_, static_cast<off_t>(length));
    while (rc != 0 && errno == EINTR);
    return rc == 0 || Fail(IoOp::kWrite, errno);
}

// Repeats short reads until count bytes are in or the file ends. The end is no error: asking for
// 100 bytes at offset 40 of a 100-byte file returns true with *got at 60. After a failure *got
// still counts what was read before it.
bool File::ReadAt(uint64_t offset, void* buffer, size_t count, size_t* got) {
    *got = 0;
    if (int code = IoOperationBegins(IoOp::kRead, path_)) return Fail(IoOp::kRead, code);
    if (fd_ < 0) return Fail(IoOp::kRead, EBADF);
    auto* out = static_cast<uint8_t*>(buffer);
    while (*got < count) {
        ssize_t n = ::pread(fd_, out + *got, std::min(count - *got, kMaxCall),
                            static_cast<off_t>(offset + *got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(IoOp::kRead, errno);
        }
        if (n == 0) break;
        *got += static_cast<size_t>(n);
    }
    return true;
}

// For callers that need every byte: the short count that ReadAt accepts becomes kErrorFileEnded
// here.
bool File::ReadFull(uint64_t offset, void* buffer, size_t count) {
    size_t got = 0;
    if (!ReadAt(offset, buffer, count, &got)) return false;
    return got == count || Fail(IoOp::kRead, kErrorFileEnded);
}

// Reads until a piece comes back empty, so the size need not be known. A file of 100,000 bytes
// takes three rounds: 65,536, 34,464 and 0 bytes. A failure empties out, so partial contents are
// not mistaken for the whole.
bool File::ReadToEnd(uint64_t offset, std::string* out) {
    out->clear();
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        size_t got = 0;
        if (!ReadAt(offset, buffer.data(), buffer.size(), &got)) {
            out->clear();
            return false;
        }
        if (got == 0) return true;
        out->append(buffer.data(), got);
        offset += got;
    }
}

bool File::WriteAt(uint64_t offset, const void* data, size_t count, size_t* written) {
    size_t done = 0;
    if (written) *written = 0;
    if (int code = IoOperationBegins(IoOp::kWrite, path_)) return Fail(IoOp::kWrite, code);
    if (fd_ < 0) return Fail(IoOp::kWrite, EBADF);
    const auto* p = static_cast<const uint8_t*>(data);
    while (done < count) {
        ssize_t n = ::pwrite(fd_, p + done, std::min(count - done, kMaxCall),
                             static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(IoOp::kWrite, errno);
        }
        // A regular file that takes nothing is full.
        if (n == 0) return Fail(IoOp::kWrite, ENOSPC);
        done += static_cast<size_t>(n);
        // Updated after each call, so that after a failure the caller knows how many leading bytes
        // were accepted.
        if (written) *written = done;
    }
    return true;
}

// Continues at the descriptor's own position, so consecutive calls follow one another, and a
// WriteAt in between does not shift them. After a failure part of the data may be in the file, and
// no count is reported.
bool File::Write(const void* data, size_t count) {
    if (int code = IoOperationBegins(IoOp::kWrite, path_)) return Fail(IoOp::kWrite, code);
    if (fd_ < 0) return Fail(IoOp::kWrite, EBADF);
    const auto* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd_, p + done, std::min(count - done, kMaxCall));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(IoOp::kWrite, errno);
        }
        if (n == 0) return Fail(IoOp::kWrite, ENOSPC);
        done += static_cast<size_t>(n);
    }
    return true;
}

// A successful write only means that the kernel has taken the data; fsync waits for the storage
// device. The name of a new file needs FlushFolder as well.
bool File::Flush() {
    if (int code = IoOperationBegins(IoOp::kFlush, path_)) return Fail(IoOp::kFlush, code);
    if (fd_ < 0) return Fail(IoOp::kFlush, EBADF);
    int rc;
    do rc = ::fsync(fd_);
    while (rc != 0 && errno == EINTR);
    return rc == 0 || Fail(IoOp::kFlush, errno);
}

// Reports the error that Release would drop, so a writer should call it before destruction. A File
// that is not open counts as closed.
bool File::Close() {
    if (fd_ < 0) return true;
    // Given up first, so the destructor cannot close the same number again after it has been
    // reused for another file.
    int fd = std::exchange(fd_, -1);
    if (int code = IoOperationBegins(IoOp::kClose, path_)) {
        ::close(fd);
        return Fail(IoOp::kClose, code);
    }
    return ::close(fd) == 0 || Fail(IoOp::kClose, errno);
}

void File::Advise(Access access) {
    if (fd_ < 0) return;
    int advice = POSIX_FADV_SEQUENTIAL;
    if (access == Access::kRandom) advice = POSIX_FADV_RANDOM;
    // Drops cached pages so that later reads come from the device. Pages not yet written out stay
    // cached, so Flush has to come first.
    if (access == Access::kFromDevice) advice = POSIX_FADV_DONTNEED;
    ::posix_fadvise(fd_, 0, 0, advice);
}

// Starts writing the range out without waiting for it to finish, which leaves less for a later
// Flush. It does not replace Flush: errors are ignored and nothing is guaranteed to be stored. A
// length of 0 reaches to the end of the file.
void File::StartWriteback(uint64_t offset, uint64_t length) {
    if (fd_ >= 0)
        ::sync_file_range(fd_, static_cast<off64_t>(offset), static_cast<off64_t>(length),
                          SYNC_FILE_RANGE_WRITE);
}

// Copies from offset in the input to the output's current position; the input's position stays.
// The side that failed carries the error, which ErrorOf picks out. The buffer is used only when
// the kernel copy is refused, but must then hold at least one byte, since an empty read is taken
// for the end of the file.
bool CopyRange(File& in, uint64_t offset, File& out, uint64_t count, uint8_t* buffer,
               size_t bufferSize) {
    if (int code = IoOperationBegins(IoOp::kCopy, out.path_)) return out.Fail(IoOp::kCopy, code);
    if (in.fd_ < 0) return in.Fail(IoOp::kRead, EBADF);
    if (out.fd_ < 0) return out.Fail(IoOp::kWrite, EBADF);
    uint64_t done = 0;
    // The kernel copy spares the trip of every byte through user space. It is refused between
    // some file systems (the card's and the temporary folder's may differ); then the rest goes
    // through the buffer.
    bool inKernel = true;
    while (done < count && inKernel) {
        off64_t from = static_cast<off64_t>(offset + done);
        // The null offset makes the call advance the output's position, so the buffer loop can
        // carry on at done wherever the kernel copy stopped.
        ssize_t n = ::copy_file_range(in.fd_, &from, out.fd_, nullptr,
                                      std::min<uint64_t>(count - done, kMaxCall), 0);
        if (n > 0) {
            done += static_cast<uint64_t>(n);
        } else if (n == 0) {
            return in.Fail(IoOp::kRead, kErrorFileEnded);
        } else if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                   errno == ENOTSUP) {
            inKernel = false;
        } else if (errno != EINTR) {
            return out.Fail(IoOp::kCopy, errno);
        }
    }
    while (done < count) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(bufferSize, count - done));
        ssize_t got;
        do got = ::pread(in.fd_, buffer, n, static_cast<off_t>(offset + done));
        while (got < 0 && errno == EINTR);
        if (got < 0) return in.Fail(IoOp::kRead, errno);
        if (got == 0) return in.Fail(IoOp::kRead, kErrorFileEnded);
        size_t put = 0;
        // A write may take less than offered: if 1000 of 4096 bytes go through, the next one
        // offers the remaining 3096.
        while (put < static_cast<size_t>(got)) {
            ssize_t w = ::write(out.fd_, buffer + put, static_cast<size_t>(got) - put);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return out.Fail(IoOp::kWrite, errno);
            if (w == 0) return out.Fail(IoOp::kWrite, ENOSPC);
            put += static_cast<size_t>(w);
        }
        done += static_cast<uint64_t>(got);
    }
    return true;
}

// If both have failed, the first argument wins. If neither has, the result is the second's error,
// whose Failed() is false.
const IoError& ErrorOf(const File& first, const File& second) {
    return first.Error().Failed() ? first.Error() : second.Error();
}

bool RemoveFile(const std::string& path, IoError* error) {
    int code = IoOperationBegins(IoOp::kDelete, path);
    if (code == 0 && ::unlink(path.c_str()) == 0) return true;
    if (code == 0) code = errno;
    if (error) *error = IoErrorOf(IoOp::kDelete, code, path);
    // Set again because a code from IoOperationBegins need not be in errno, and building the error
    // may have changed it.
    errno = code;
    return false;
}

// An existing target is replaced in one step, so its name leads to either the old or the new file.
// Both paths must be on the same file system, or rename fails with EXDEV. The error names the
// target.
bool RenameFile(const std::string& from, const std::string& to, IoError* error) {
    int code = IoOperationBegins(IoOp::kRename, to);
    if (code == 0 && ::rename(from.c_str(), to.c_str()) == 0) return true;
    if (code == 0) code = errno;
    if (error) *error = IoErrorOf(IoOp::kRename, code, to);
    return false;
}

// Flushing a file does not cover its entry in the folder, so a creation, rename or removal needs
// this to survive a power cut. An empty folder stands for the current one.
bool FlushFolder(const std::string& folder, IoError* error) {
    const std::string path = folder.empty() ? std::string(".") : folder;
    int code = IoOperationBegins(IoOp::kFlushFolder, path);
    if (code == 0) {
        int fd;
        do fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            code = errno;
        } else {
            int rc;
            do rc = ::fsync(fd);
            while (rc != 0 && errno == EINTR);
            // File systems that cannot flush a folder say so with EINVAL; their entries are as
            // safe as they get.
            if (rc != 0 && errno != EINVAL) code = errno;
            // An earlier flush error takes precedence over one from close.
            if (::close(fd) != 0 && code == 0) code = errno;
        }
    }
    if (code == 0) return true;
    if (error) *error = IoErrorOf(IoOp::kFlushFolder, code, path);
    return false;
}

bool RegularFileSize(const std::string& path, uint64_t* size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return false;
    *size = static_cast<uint64_t>(st.st_size);
    return true;
}

// lstat does not follow links, so a dangling link counts as existing. Other failures, such as a
// parent folder that may not be searched, also give false.
bool PathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace zopt::platform
