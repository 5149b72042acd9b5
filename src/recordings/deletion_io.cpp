/*
 * Wraps the file calls of a deletion so that short transfers and interrupted calls are dealt with
 * here and the caller gets a plain success or failure. Each operation except the write-back hint
 * starts with FaultHere, which counts it and may make it fail before any real work is done. The
 * hook's state and the phase observer are process-wide atomics, shared by all threads. A test sets
 * a countdown, runs a deletion, reads the operation count and resets the hook before the next run.
 */
#include "recordings/deletion_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace zopt {
namespace {

std::atomic<uint64_t> fault_countdown{0};
std::atomic<DeletionFaultMode> fault_mode{DeletionFaultMode::kFail};
std::atomic<uint64_t> operations{0};
std::atomic<DeletionPhaseObserver> phase_observer{nullptr};

// True when this operation is to fail.
bool FaultHere() {
    // Counted even while the hook is off, so a run without faults gives the number of points to
    // try.
    operations.fetch_add(1);
    uint64_t left = fault_countdown.load();
    // A failed exchange reloads the count, so two threads never take the same step of the
    // countdown. From 3, three operations see 3, 2 and 1; the third fails, and the count then
    // rests at 0, so the fault strikes once.
    while (left > 0 && !fault_countdown.compare_exchange_weak(left, left - 1)) {
    }
    if (left != 1) return false;
    if (fault_mode.load() == DeletionFaultMode::kKill) ::raise(SIGKILL);
    errno = EIO;
    return true;
}

}  // namespace

void SetDeletionFault(uint64_t countdown, DeletionFaultMode mode) {
    // The mode goes in before the countdown that arms it; in the other order an operation could
    // strike under the previous mode.
    fault_mode = mode;
    fault_countdown = countdown;
}

uint64_t DeletionOperationCount() {
    return operations.load();
}

void ResetDeletionFault() {
    fault_countdown = 0;
    fault_mode = DeletionFaultMode::kFail;
    operations = 0;
}

void SetDeletionPhaseObserver(DeletionPhaseObserver observer) {
    phase_observer = observer;
}

void DeletionPhaseBegins(DeletionPhase phase, uint64_t bytes) {
    // The pointer is loaded once, so clearing the observer on another thread cannot make it null
    // between the test and the call.
    if (DeletionPhaseObserver observer = phase_observer.load()) observer(phase, bytes);
}

FsHandle DeletionOpenRead(const std::string& path) {
    if (FaultHere()) return -1;
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    // Opening a folder read-only succeeds on Linux, so the kind of file has to be checked after
    // the open.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after the close, which may change errno itself.
        errno = EISDIR;
        return -1;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

FsHandle DeletionCreate(const std::string& path) {
    if (FaultHere()) return -1;
    return FsCreate(path);
}

FsHandle DeletionOpenReadWrite(const std::string& path) {
    if (FaultHere()) return -1;
    return FsOpenReadWrite(path);
}

int64_t DeletionReadAt(FsHandle handle, void* buffer, size_t count, uint64_t offset) {
    if (FaultHere() || handle < 0) return -1;
    auto* p = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count) {
        // A read at an explicit offset leaves the handle's own position alone, so it does not
        // disturb sequential writes on the same handle.
        ssize_t n = ::pread(handle, p + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

bool DeletionWriteAt(FsHandle handle, const void* buffer, size_t count, uint64_t offset) {
    if (FaultHere() || handle < 0) return false;
    const auto* p = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(handle, p + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // No progress counts as failure; going round again could loop forever.
        if (n == 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool DeletionWrite(FsHandle handle, const void* buffer, size_t count) {
    if (FaultHere()) return false;
    return FsWrite(handle, buffer, count) == static_cast<int64_t>(count);
}

bool DeletionCopy(FsHandle in, uint64_t offset, FsHandle out, uint64_t count, uint8_t* buffer,
                  size_t buffer_size) {
    if (FaultHere() || in < 0 || out < 0) return false;
    uint64_t done = 0;
    // The kernel copy spares the trip of every byte through user space. It is refused between
    // some file systems (the card's and the temporary folder's may differ); then the rest goes
    // through the buffer.
    bool in_kernel = true;
    while (done < count && in_kernel) {
        // The kernel advances this local offset, not the position of the input handle. The null
        // output offset makes it write at, and advance, the position of the output handle.
        off64_t from = static_cast<off64_t>(offset + done);
        ssize_t n = ::copy_file_range(in, &from, out, nullptr, count - done, 0);
        if (n > 0) {
            done += static_cast<uint64_t>(n);
        } else if (n == 0) {
            return false;  // |in| ended early
        } else if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                   errno == ENOTSUP) {
            // What was already copied stays counted in done, and the output position matches it,
            // so the buffer loop goes on from there without a gap or a repeat.
            in_kernel = false;
        } else if (errno != EINTR) {
            return false;
        }
    }
    while (done < count) {
        // With a 4 MiB buffer and 10 MiB left, the rounds ask for 4, 4 and 2 MiB. A buffer size of
        // 0 reads nothing and so fails the copy.
        size_t n = static_cast<size_t>(std::min<uint64_t>(buffer_size, count - done));
        ssize_t got;
        do got = ::pread(in, buffer, n, static_cast<off_t>(offset + done));
        while (got < 0 && errno == EINTR);
        if (got <= 0) return false;
        if (FsWrite(out, buffer, static_cast<size_t>(got)) != got) return false;
        done += static_cast<uint64_t>(got);
    }
    return true;
}

bool DeletionSync(FsHandle handle) {
    if (FaultHere() || handle < 0) return false;
    int rc;
    do rc = ::fsync(handle);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

void DeletionStartWriteback(FsHandle handle, uint64_t offset, uint64_t length) {
    if (handle >= 0) {
        ::sync_file_range(handle, static_cast<off64_t>(offset), static_cast<off64_t>(length),
                          SYNC_FILE_RANGE_WRITE);
    }
}

bool DeletionClose(FsHandle handle) {
    if (FaultHere()) {
        // The handle is really closed even when the failure is simulated, so tests leak no
        // descriptors; errno is set again because the close may have changed it.
        FsClose(handle);
        errno = EIO;
        return false;
    }
    return FsClose(handle);
}

bool DeletionDelete(const std::string& path) {
    if (FaultHere()) return false;
    return FsDelete(path);
}

bool DeletionSyncFolder(const std::string& folder) {
    if (FaultHere()) return false;
    // An empty name would not open; it stands for the current folder.
    std::string path = folder.empty() ? std::string(".") : folder;
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    int rc;
    do rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    bool ok = rc == 0;
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace zopt
