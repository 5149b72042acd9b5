// The card scan over small folders of sparse data files built from the input: each 70-byte
// chunk is a file index (0..3), a block index (0..7), a 64-byte header and a 4-byte trailer; a
// chunk whose header starts "Z264" gets its check word fixed so that valid headers are common.
// The last input byte, when the input is not a whole number of chunks, leaves a rest after the
// last block of file 0.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "recordings/card_format.h"
#include "recordings/card_scan.h"
#include "recordings/record_table.h"

namespace {

const std::string& Folder() {
    static std::string folder = [] {
        char pattern[] = "/tmp/fuzz_card_scan.XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made ? made : "/tmp") + "/";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kChunk = 70;
    const std::string& folder = Folder();
    int fds[4];
    uint64_t sizes[4] = {};
    for (unsigned i = 0; i < 4; ++i) {
        fds[i] = ::open(zopt::DataFileName(folder, i).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fds[i] < 0) __builtin_trap();
    }
    size_t chunks = size / kChunk;
    for (size_t c = 0; c < chunks && c < 32; ++c) {
        const uint8_t* chunk = data + c * kChunk;
        unsigned file = chunk[0] % 4;
        uint64_t offset = static_cast<uint64_t>(chunk[1] % 8) * zopt::kBlockSize;
        uint8_t header[64];
        std::memcpy(header, chunk + 2, 64);
        if (std::memcmp(header, "Z264", 4) == 0) {
            zopt::StoreLe32(header + 0x3C, zopt::BlockCheckWord(header));
        }
        if (::pwrite(fds[file], header, 64, static_cast<off_t>(offset)) != 64 ||
            ::pwrite(fds[file], chunk + 66, 4, static_cast<off_t>(offset + zopt::kTrailerOffset)) !=
                4) {
            __builtin_trap();
        }
        if (offset + zopt::kBlockSize > sizes[file]) sizes[file] = offset + zopt::kBlockSize;
    }
    if (size % kChunk != 0) {
        uint64_t rest = static_cast<uint64_t>(data[size - 1]) * 512;
        if (::ftruncate(fds[0], static_cast<off_t>(sizes[0] + rest)) != 0) __builtin_trap();
    }
    for (unsigned i = 0; i < 4; ++i) {
        ::close(fds[i]);
        // An empty file ends the set as a missing one would not; leave some files out.
        if (sizes[i] == 0 && i > 0) ::unlink(zopt::DataFileName(folder, i).c_str());
    }
    zopt::JobControl job;
    zopt::ScanRecords(folder, job);
    if (job.Scaled(10000) > 10000 || job.Done() > job.Total() ||
        zopt::GetRecordCount() > zopt::kMaxRecords)
        __builtin_trap();
    const zopt::RecordInfo* records = zopt::GetRecordTable();
    for (uint32_t i = 0; i < zopt::GetRecordCount(); ++i) {
        if (records[i].Id == 0 || records[i].BlockCount == 0) __builtin_trap();
    }
    return 0;
}
