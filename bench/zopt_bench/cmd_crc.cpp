// zopt_bench crc FILE: CRC-32/BZIP2 of a whole file and the time it took.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "bench_util.h"
#include "platform/crc32.h"

namespace zopt::bench {
namespace {

int RunCrc(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zopt_bench crc FILE\n");
        return 2;
    }
    int fd = ::open(args[0].c_str(), O_RDONLY);
    if (fd < 0) {
        std::perror(args[0].c_str());
        return 1;
    }
    // The time takes in Crc32Init and the file reads, so a file already in the page cache gives a
    // shorter time than one read from the disk.
    double start = Now();
    Crc32Init();
    uint32_t crc = Crc32Start();
    std::vector<unsigned char> buffer(1 << 20);
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            std::perror("read");
            ::close(fd);
            return 1;
        }
        if (n == 0) break;
        // The running value is carried from chunk to chunk, so short reads do not change the
        // result; Crc32Final is applied once, after the end of the file.
        crc = Crc32Update(buffer.data(), static_cast<size_t>(n), crc);
    }
    ::close(fd);
    std::printf("crc32: %08X\nseconds: %.6f\n", Crc32Final(crc), Now() - start);
    return 0;
}

const Registration kCrc("crc", "FILE", RunCrc);

}  // namespace
}  // namespace zopt::bench
