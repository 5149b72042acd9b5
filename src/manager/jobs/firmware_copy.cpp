#include "manager/jobs/firmware_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <system_error>
#include <vector>

#include "manager/jobs/firmware_files.h"
#include "settings/program_settings.h"

namespace zopt {
namespace {

// Firmware files are a few MiB; one buffer of this size moves them in a few rounds.
constexpr size_t kCopyBufferSize = size_t{1} << 20;

std::atomic<int64_t> g_write_budget{-1};

std::string Reason(const char* what, const std::string& path, int errorNumber) {
    return std::string(what) + " " + path + ": " + std::generic_category().message(errorNumber);
}

class ScopedFd {
  public:
    explicit ScopedFd(int fd) : fd_(fd) {}
    ~ScopedFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes now; false when the system reported an error (a deferred write may fail only here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd >= 0 && ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Bytes read, fewer than |count| only at the end of the file; negative on failure.
ssize_t ReadSome(int fd, uint8_t* buffer, size_t count) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, count);
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool WriteAll(int fd, const uint8_t* data, size_t count) {
    while (count > 0) {
        size_t allowed = count;
        if (const int64_t budget = g_write_budget.load(); budget >= 0) {
            allowed = std::min<size_t>(count, static_cast<size_t>(budget));
            if (allowed == 0) {
                errno = ENOSPC;
                return false;
            }
        }
        const ssize_t n = ::write(fd, data, allowed);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (g_write_budget.load() >= 0) g_write_budget -= n;
        data += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// Reads until |count| bytes are in or the file ends; the bytes read, negative on failure.
ssize_t ReadFull(int fd, uint8_t* buffer, size_t count) {
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ReadSome(fd, buffer + got, count - got);
        if (n < 0) return n;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Flushes a folder's entries (the created, renamed and deleted names) to the device. File systems
// that cannot flush a folder say so with EINVAL; their entries are as safe as they get.
bool SyncFolder(const std::string& folder, std::string* error) {
    ScopedFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.Valid()) {
        *error = Reason("cannot open", folder, errno);
        return false;
    }
    if (::fsync(dir.Get()) != 0 && errno != EINVAL) {
        *error = Reason("cannot flush", folder, errno);
        return false;
    }
    return true;
}

// Writes all of |source| into a new file |target|, flushed and closed.
bool WriteCopy(int source, const std::string& sourcePath, const std::string& target,
               std::vector<uint8_t>& buffer, std::string* error) {
    ScopedFd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!out.Valid()) {
        *error = Reason("cannot write", target, errno);
        return false;
    }
    for (;;) {
        const ssize_t n = ReadSome(source, buffer.data(), buffer.size());
        if (n < 0) {
            *error = Reason("cannot read", sourcePath, errno);
            return false;
        }
        if (n == 0) break;
        if (!WriteAll(out.Get(), buffer.data(), static_cast<size_t>(n))) {
            *error = Reason("cannot write", target, errno);
            return false;
        }
    }
    if (::fsync(out.Get()) != 0 || !out.Close()) {
        *error = Reason("cannot write", target, errno);
        return false;
    }
    return true;
}

// Reads |copy| back and compares it with |source| from its start.
bool SameContents(int source, const std::string& sourcePath, const std::string& copy,
                  std::vector<uint8_t>& buffer, std::string* error) {
    ScopedFd written(::open(copy.c_str(), O_RDONLY | O_CLOEXEC));
    if (!written.Valid() || ::lseek(source, 0, SEEK_SET) != 0) {
        *error = Reason("cannot read", written.Valid() ? sourcePath : copy, errno);
        return false;
    }
    std::vector<uint8_t> other(buffer.size());
    for (;;) {
        const ssize_t a = ReadFull(source, buffer.data(), buffer.size());
        const ssize_t b = ReadFull(written.Get(), other.data(), other.size());
        if (a < 0 || b < 0) {
            *error = Reason("cannot read", a < 0 ? sourcePath : copy, errno);
            return false;
        }
        if (a != b || std::memcmp(buffer.data(), other.data(), static_cast<size_t>(a)) != 0) {
            *error = "the copy " + copy + " differs from " + sourcePath;
            return false;
        }
        if (a == 0) return true;
    }
}

// CopyFirmware, telling where the copy landed in |written| (device and inode).
bool CopyFirmwareTo(const std::string& sourceFolder, const std::string& targetFolder,
                    const std::string& name, struct stat* written, std::string* error) {
    const std::string sourcePath = WithBackslash(sourceFolder) + name;
    const std::string targetDir = WithBackslash(targetFolder);
    const std::string target = targetDir + name;
    const std::string temp = target + kFirmwareTempSuffix;

    ScopedFd source(::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.Valid()) {
        *error = Reason("cannot read", sourcePath, errno);
        return false;
    }
    std::vector<uint8_t> buffer(kCopyBufferSize);
    if (!WriteCopy(source.Get(), sourcePath, temp, buffer, error) ||
        !SameContents(source.Get(), sourcePath, temp, buffer, error)) {
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        *error = Reason("cannot rename", temp, errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (!SyncFolder(targetDir, error)) return false;
    if (::stat(target.c_str(), written) != 0) {
        *error = Reason("cannot find", target, errno);
        return false;
    }
    return true;
}

}  // namespace

bool CopyFirmware(const std::string& sourceFolder, const std::string& targetFolder,
                  const std::string& name, std::string* error) {
    struct stat written {};
    return CopyFirmwareTo(sourceFolder, targetFolder, name, &written, error);
}

bool ReplaceCardFirmware(const std::string& programFolder, const std::string& cardFolder,
                         const std::string& name, std::string* error) {
    struct stat written {};
    if (!CopyFirmwareTo(programFolder, cardFolder, name, &written, error)) return false;
    // The card is listed again: a firmware file that came since the last listing goes too, and
    // the file just written is told by its identity, not its name, since the card's file system
    // may give it the case of the name it replaced.
    const std::string cardDir = WithBackslash(cardFolder);
    bool ok = true;
    for (const std::string& other : ScanFirmware(cardDir)) {
        const std::string path = cardDir + other;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && st.st_dev == written.st_dev &&
            st.st_ino == written.st_ino)
            continue;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            if (ok) *error = Reason("cannot delete", path, errno);
            ok = false;
        }
    }
    std::string syncError;
    if (!SyncFolder(cardDir, &syncError) && ok) {
        *error = syncError;
        ok = false;
    }
    return ok;
}

namespace firmware_copy_testing {
void FailWritesAfter(int64_t bytes) {
    g_write_budget = bytes < 0 ? -1 : bytes;
}
}  // namespace firmware_copy_testing

}  // namespace zopt
