#include "recordings/file_handles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zopt {

FsHandle FsCreate(const std::string& path) {
    int fd;
    do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    return fd < 0 ? -1 : fd;
}

FsHandle FsOpenReadWrite(const std::string& path) {
    int fd;
    do fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd < 0 ? -1 : fd;
}

bool FsClose(FsHandle handle) {
    if (handle < 0) return false;
    // Linux releases the descriptor even when close reports an error, so it is never retried.
    return ::close(handle) == 0;
}

int64_t FsRead(FsHandle handle, void* buffer, size_t count) {
    if (handle < 0) return -1;
    auto* p = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(handle, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t FsWrite(FsHandle handle, const void* buffer, size_t count) {
    if (handle < 0) return -1;
    const auto* p = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    // A regular file takes a whole write unless the disk is full or failing; the loop only
    // carries on after a signal or a partial write, and the caller sees the shortfall.
    while (done < count) {
        ssize_t n = ::write(handle, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return done == 0 ? -1 : static_cast<int64_t>(done);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t FsSeek(FsHandle handle, int64_t offset, int origin) {
    if (handle < 0) return -1;
    int whence;
    switch (origin) {
        case kFsFromStart:
            whence = SEEK_SET;
            break;
        case kFsFromCurrent:
            whence = SEEK_CUR;
            break;
        case kFsFromEnd:
            whence = SEEK_END;
            break;
        default:
            return -1;
    }
    off_t at = ::lseek(handle, static_cast<off_t>(offset), whence);
    return at < 0 ? -1 : static_cast<int64_t>(at);
}

bool FsDelete(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

}  // namespace zopt
