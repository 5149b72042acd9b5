#pragma once
// Helpers for the MP4 writer's tests: an independent big-endian builder for expected files, a
// small box reader for written ones, and an independent bit-by-bit CRC-32/BZIP2.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zopt::test {

inline std::string Be16(uint32_t v) {
    return {char(v >> 8), char(v)};
}
inline std::string Be32(uint32_t v) {
    return Be16(v >> 16) + Be16(v);
}
inline std::string Zeros(size_t n) {
    return std::string(n, '\0');
}

inline std::string Box(const char* type, const std::string& content) {
    return Be32(static_cast<uint32_t>(8 + content.size())) + std::string(type, 4) + content;
}
inline std::string FullBox(const char* type, uint32_t flags, const std::string& content) {
    return Box(type, Be32(flags) + content);
}

inline uint32_t ReadBe32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint8_t(s[at + 3]);
}

// Offset of the payload of the box found by a path such as "moov/trak/mdia/minf/stbl/stsc"
// (the n-th match of the last step when index > 0), or npos. Full boxes' payloads start after
// their version and flags, which the caller skips. Containers with entry counts (dref, stsd) and
// sample entries are not descended into.
inline size_t FindBox(const std::string& file, const std::string& path, int index = 0,
                      size_t begin = 0, size_t end = std::string::npos) {
    if (end == std::string::npos) end = file.size();
    std::string first = path.substr(0, path.find('/'));
    std::string rest = path.find('/') == std::string::npos ? "" : path.substr(path.find('/') + 1);
    for (size_t at = begin; at + 8 <= end;) {
        uint32_t size = ReadBe32(file, at);
        if (size < 8 || at + size > end) return std::string::npos;
        if (file.compare(at + 4, 4, first) == 0) {
            if (rest.empty()) {
                if (index == 0) return at + 8;
                --index;
            } else {
                size_t found = FindBox(file, rest, index, at + 8, at + size);
                if (found != std::string::npos) return found;
            }
        }
        at += size;
    }
    return std::string::npos;
}

inline uint32_t BitwiseCrc(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= uint32_t{b} << 24;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return ~crc;
}

// Runs a shell command and gives its standard output; status receives the exit status.
inline std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    // NOLINTNEXTLINE(bugprone-command-processor): the tests' own ffprobe command lines.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    *status = pclose(pipe);
    return out;
}

inline bool ToolAvailable(const char* tool) {
    int status;
    RunCommand(std::string("command -v ") + tool + " >/dev/null 2>&1", &status);
    return status == 0;
}

}  // namespace zopt::test
