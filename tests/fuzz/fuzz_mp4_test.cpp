// Feeds arbitrary bytes, written to a file, to the MP4 integrity test: whatever the file holds,
// the test must end with a result code, without a crash, an overrun or an endless loop.
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "export/mp4_test.h"

namespace {

const std::string& InputPath() {
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        return std::string(base && *base ? base : "/tmp") + "/fuzz_mp4_test." +
               std::to_string(::getpid()) + ".mp4";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = InputPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
    zopt::JobControl job;
    auto result = zopt::Mp4TestFile(path, job);
    if (static_cast<int>(result) > 3) std::abort();
    return 0;
}
