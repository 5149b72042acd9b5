// zopt_bench make-sparse-card FOLDER GIB [BLOCKS_PER_FILE]: writes a card of GIB gibibytes of
// sparse data files (block headers and trailers only), records of 64 blocks each.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "bench_util.h"
#include "recordings/card_format.h"

namespace zopt::bench {
namespace {

// A short write counts as a failure, so true means the whole piece was written.
bool WriteAt(int fd, const uint8_t* data, size_t length, uint64_t offset) {
    return ::pwrite(fd, data, length, static_cast<off_t>(offset)) == static_cast<ssize_t>(length);
}

int RunMakeSparseCard(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: zopt_bench make-sparse-card FOLDER GIB [BLOCKS_PER_FILE]\n");
        return 2;
    }
    uint64_t blocks =
        std::strtoull(args[1].c_str(), nullptr, 10) * (uint64_t{1} << 30) / kBlockSize;
    uint64_t perFile = args.size() == 3 ? std::strtoull(args[2].c_str(), nullptr, 10) : 8192;
    // Text that is no number was read as 0 and is turned away here, and a zero perFile is caught
    // before it divides. The quotient rounds up: 20000 blocks at 8192 a file need 28191 / 8192 = 3
    // files.
    if (blocks == 0 || perFile == 0 || (blocks + perFile - 1) / perFile > kMaxDataFiles) {
        std::fprintf(stderr, "bad size\n");
        return 2;
    }
    uint64_t block = 0;
    for (unsigned file = 0; block < blocks; ++file) {
        std::string name = DataFileName(args[0], file);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        uint64_t inFile = blocks - block < perFile ? blocks - block : perFile;
        // The full length is set at once. What lies between the headers and trailers is never
        // written, so it reads as zeros and takes no room where the file system supports holes.
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(inFile * kBlockSize)) != 0) {
            std::perror(name.c_str());
            return 1;
        }
        // block runs on across files while k starts again in each, so a record can continue in the
        // next file. Block 130 gets 130 % 60 = 10 at 0x08, 2 at 0x21, 130 / 64 + 1 = 3 at 0x28 and
        // 130 at 0x2C.
        for (uint64_t k = 0; k < inFile; ++k, ++block) {
            uint8_t header[kBlockHeaderSize] = {};
            StoreLe32(header, kBlockMagic);
            header[0x08] = static_cast<uint8_t>(block % 60);
            header[0x0C] = 5;
            header[0x0D] = 3;
            header[0x0E] = 9;
            header[0x10] = 0x00;  // 1280 x 720
            header[0x11] = 0x05;
            header[0x12] = 0xD0;
            header[0x13] = 0x02;
            StoreLe32(header + 0x1C, 3600);
            header[0x21] = static_cast<uint8_t>((block / 64) % 3);
            StoreLe32(header + 0x28, static_cast<uint32_t>(block / 64 + 1));
            StoreLe32(header + 0x2C, static_cast<uint32_t>(block));
            // This must follow the other fields: the check word is worked out from the header as
            // filled so far, with 0x3C itself still zero.
            StoreLe32(header + 0x3C, BlockCheckWord(header));
            uint8_t trailer[4];
            StoreLe32(trailer, 2560);
            if (!WriteAt(fd, header, sizeof header, k * kBlockSize) ||
                !WriteAt(fd, trailer, 4, k * kBlockSize + kTrailerOffset)) {
                std::perror(name.c_str());
                ::close(fd);
                return 1;
            }
        }
        ::close(fd);
    }
    std::printf("blocks: %llu\n", static_cast<unsigned long long>(blocks));
    return 0;
}

const Registration kMakeSparseCard("make-sparse-card", "FOLDER GIB [BLOCKS_PER_FILE]",
                                   RunMakeSparseCard);

}  // namespace
}  // namespace zopt::bench
