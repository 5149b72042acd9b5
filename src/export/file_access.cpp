#include "export/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace zopt {
namespace {

// Reads at least this long that the window does not hold go straight into the caller's buffer:
// copying a large sample through the window would only add a second copy of every byte.
constexpr uint64_t kDirectReadMinimum = 16 * 1024;

class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

struct OpenFile {
    FileDescriptor file;
    std::unique_ptr<unsigned char[]> window;
    uint64_t size = 0;
    uint64_t windowStart = 0;
    bool windowFilled = false;
    bool pastEnd = false;
};

OpenFile state;

// Reads exactly |count| bytes at |offset|; false on an error or when the file ends early.
bool ReadFully(uint64_t offset, unsigned char* destination, uint64_t count) {
    while (count > 0) {
        size_t piece = static_cast<size_t>(std::min<uint64_t>(count, 1u << 30));
        ssize_t got = ::pread(state.file.get(), destination, piece, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        offset += static_cast<uint64_t>(got);
        destination += got;
        count -= static_cast<uint64_t>(got);
    }
    return true;
}

// Makes the window hold |offset| and returns how many bytes from there it can serve; 0 when it
// cannot (past the end sets the flag, a failed read does not).
uint64_t FileAccessWindow(uint64_t offset) {
    if (!state.file.valid() || state.size == 0) return 0;
    if (offset >= state.size) {
        state.pastEnd = true;
        return 0;
    }
    if (!state.windowFilled || offset < state.windowStart ||
        offset - state.windowStart >= kFileAccessWindowSize) {
        uint64_t start = offset - offset % kFileAccessWindowSize;
        state.windowFilled = false;
        if (!ReadFully(start, state.window.get(),
                       std::min(kFileAccessWindowSize, state.size - start)))
            return 0;
        state.windowStart = start;
        state.windowFilled = true;
    }
    return std::min(kFileAccessWindowSize - offset % kFileAccessWindowSize, state.size - offset);
}

bool InWindow(uint64_t offset) {
    return state.windowFilled && offset >= state.windowStart &&
           offset - state.windowStart < kFileAccessWindowSize;
}

}  // namespace

bool FileAccessOpen(const std::string& fileName) {
    if (state.file.valid()) return false;
    std::unique_ptr<unsigned char[]> window(
        new (std::nothrow) unsigned char[kFileAccessWindowSize]);
    if (!window) return false;
    // Non-blocking, so that a named pipe cannot hang the open; it is refused just below.
    FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) return false;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    state.file = std::move(file);
    state.window = std::move(window);
    state.size = static_cast<uint64_t>(info.st_size);
    state.windowFilled = false;
    state.windowStart = 0;
    state.pastEnd = false;
    return true;
}

bool FileAccessRead(uint64_t offset, void* destination, uint64_t count) {
    state.pastEnd = false;
    auto* out = static_cast<unsigned char*>(destination);
    while (count > 0) {
        if (count >= kDirectReadMinimum && !InWindow(offset) && state.file.valid() &&
            state.size != 0) {
            if (offset >= state.size || count > state.size - offset) {
                state.pastEnd = true;
                return false;
            }
            return ReadFully(offset, out, count);
        }
        uint64_t n = FileAccessWindow(offset);
        if (n == 0) return false;
        n = std::min(n, count);
        std::memcpy(out, state.window.get() + offset % kFileAccessWindowSize,
                    static_cast<size_t>(n));
        offset += n;
        out += n;
        count -= n;
    }
    return true;
}

bool FileAccessReadU32(uint64_t offset, uint32_t& result) {
    unsigned char b[4];
    if (!FileAccessRead(offset, b, 4)) return false;
    result = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
    return true;
}

uint64_t FileAccessSize() {
    return state.file.valid() ? state.size : 0;
}

bool FileAccessClose() {
    state.pastEnd = false;
    if (!state.file.valid()) return false;
    state = OpenFile{};
    return true;
}

bool FileAccessNotPastEnd() {
    return !state.pastEnd;
}

}  // namespace zopt
