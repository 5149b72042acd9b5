#include "export/file_access.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/file.h"

namespace zopt {
namespace {

// Reads at least this long that the window does not hold go straight into the caller's buffer:
// copying a large sample through the window would only add a second copy of every byte.
constexpr uint64_t kDirectReadMinimum = 16 * 1024;

struct OpenFile {
    platform::File file;
    std::unique_ptr<unsigned char[]> window;
    uint64_t size = 0;
    uint64_t windowStart = 0;
    bool windowFilled = false;
    bool pastEnd = false;
};

OpenFile state;
// The first failure since the last open; kept after the close.
platform::IoError g_error;

// Reads exactly |count| bytes at |offset|; false on an error or when the file ends early.
bool ReadFully(uint64_t offset, unsigned char* destination, uint64_t count) {
    if (count > SIZE_MAX) return false;
    return state.file.ReadFull(offset, destination, static_cast<size_t>(count));
}

// Makes the window hold |offset| and returns how many bytes from there it can serve; 0 when it
// cannot (past the end sets the flag, a failed read does not).
uint64_t FileAccessWindow(uint64_t offset) {
    if (!state.file.IsOpen() || state.size == 0) return 0;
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
    if (state.file.IsOpen()) return false;
    auto window = std::make_unique_for_overwrite<unsigned char[]>(kFileAccessWindowSize);
    // A named pipe or a folder is refused without waiting.
    platform::File file;
    uint64_t size = 0;
    if (!file.OpenRead(fileName) || !file.Size(&size)) {
        g_error = file.Error();
        return false;
    }
    g_error = platform::IoError{};
    state.file = std::move(file);
    state.window = std::move(window);
    state.size = size;
    state.windowFilled = false;
    state.windowStart = 0;
    state.pastEnd = false;
    return true;
}

bool FileAccessRead(uint64_t offset, void* destination, uint64_t count) {
    state.pastEnd = false;
    auto* out = static_cast<unsigned char*>(destination);
    while (count > 0) {
        if (count >= kDirectReadMinimum && !InWindow(offset) && state.file.IsOpen() &&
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

uint64_t FileAccessView(uint64_t offset, const unsigned char** bytes) {
    state.pastEnd = false;
    const uint64_t n = FileAccessWindow(offset);
    *bytes = n ? state.window.get() + offset % kFileAccessWindowSize : nullptr;
    return n;
}

bool FileAccessReadU32(uint64_t offset, uint32_t& result) {
    unsigned char b[4];
    if (!FileAccessRead(offset, b, 4)) return false;
    result = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
    return true;
}

uint64_t FileAccessSize() {
    return state.file.IsOpen() ? state.size : 0;
}

bool FileAccessClose() {
    state.pastEnd = false;
    if (!state.file.IsOpen()) return false;
    g_error = state.file.Error();
    state = OpenFile{};
    return true;
}

const platform::IoError& FileAccessLastError() {
    if (state.file.IsOpen() && state.file.Error().Failed()) return state.file.Error();
    return g_error;
}

bool FileAccessNotPastEnd() {
    return !state.pastEnd;
}

}  // namespace zopt
