// zopt_bench pread-loop CARD_FOLDER: the least a scan must read, for comparison: for every block
// of every data file one pread of the 68 bytes made of the block's header and the trailer of the
// block before it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "bench_util.h"
#include "recordings/card_format.h"

namespace zopt::bench {
namespace {

int RunPreadLoop(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zopt_bench pread-loop CARD_FOLDER\n");
        return 2;
    }
    double start = Now();
    unsigned long long blocks = 0;
    unsigned files = 0;
    uint32_t checksum = 0;
    for (unsigned i = 0; i < kMaxDataFiles; ++i) {
        int fd = ::open(DataFileName(args[0], i).c_str(), O_RDONLY);
        if (fd < 0) break;
        ++files;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
        uint8_t bytes[68];
        if (::pread(fd, bytes + 4, 64, 0) == 64) {
            for (uint64_t offset = kTrailerOffset;; offset += kBlockSize) {
                ssize_t n = ::pread(fd, bytes, sizeof bytes, static_cast<off_t>(offset));
                if (n < 4) break;
                ++blocks;
                checksum += bytes[0] + bytes[4 + 0x28];
                if (n < 68) break;
            }
        }
        ::close(fd);
    }
    std::printf("files: %u\nblocks: %llu\nchecksum: %u\nseconds: %.6f\n", files, blocks, checksum,
                Now() - start);
    PrintProcessIo();
    return 0;
}

const Registration kPreadLoop("pread-loop", "CARD_FOLDER", RunPreadLoop);

}  // namespace
}  // namespace zopt::bench
