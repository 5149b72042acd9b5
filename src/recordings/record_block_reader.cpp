#include "recordings/record_block_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "recordings/card_format.h"

namespace zopt {
namespace {

int OpenForReading(const std::string& path, uint64_t* size) {
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return -1;
    }
    *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

// Whole-block reads: kOk, or false for an error or a file that ended inside the block.
bool ReadWholeBlock(int fd, uint64_t offset, uint8_t* block) {
    size_t got = 0;
    while (got < kBlockSize) {
        ssize_t n = ::pread(fd, block + got, kBlockSize - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

uint64_t CountSetBlocks(const std::string& folder, uint16_t fileCount) {
    uint64_t blocks = 0;
    for (unsigned i = 0; i < fileCount; ++i) {
        uint64_t size = 0;
        int fd = OpenForReading(DataFileName(folder, i), &size);
        if (fd < 0) continue;
        ::close(fd);
        blocks += size / kBlockSize;
    }
    return blocks;
}

RecordBlockReader::RecordBlockReader(std::string folder, uint16_t fileCount, uint64_t setBlocks)
    : folder_(std::move(folder)),
      file_count_(fileCount),
      // A record's reading order passes each block of the set a few times at most (up to two
      // jumps and a wrap); the files' ends count as steps too, so that a set without blocks
      // ends the reading as well.
      visit_limit_(3 * (setBlocks + fileCount) + 3) {}

RecordBlockReader::~RecordBlockReader() {
    CloseFile();
}

void RecordBlockReader::Start(const RecordInfo& record) {
    record_ = record;
    next_ = record.StartPos;
    jumping_ = !(record.FirstPos == record.MarkPos);
    counted_ = 0;
    visited_ = 0;
}

bool RecordBlockReader::OpenFile(uint16_t index) {
    if (fd_ >= 0 && open_index_ == index) return true;
    CloseFile();
    fd_ = OpenForReading(DataFileName(folder_, index), &file_size_);
    if (fd_ < 0) return false;
    // The record is read front to back; let the kernel read ahead.
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    open_index_ = index;
    return true;
}

void RecordBlockReader::CloseFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// The jumps of a recording whose first block met (A) is not its marker position (C): arriving at
// C goes on at A unless A is also the start (B); arriving at B goes on at C. Either ends the jumps
// except the jump from C to A.
void RecordBlockReader::AfterStep() {
    if (!jumping_) return;
    if (next_ == record_.MarkPos) {
        if (record_.FirstPos == record_.StartPos) {
            jumping_ = false;
        } else {
            next_ = record_.FirstPos;
        }
    } else if (next_ == record_.StartPos) {
        next_ = record_.MarkPos;
        jumping_ = false;
    }
}

BlockStep RecordBlockReader::Next(uint8_t* block) {
    while (counted_ < record_.BlockCount) {
        if (visited_ >= visit_limit_) return BlockStep::kError;
        // Back at the start with the jumps done: the whole order was read without finding all of
        // the record's blocks, so the files changed since the scan.
        if (visited_ > 0 && !jumping_ && next_ == record_.StartPos) return BlockStep::kError;
        ++visited_;
        if (next_.File >= file_count_ || !OpenFile(next_.File)) return BlockStep::kError;
        if (next_.Offset > file_size_ || file_size_ - next_.Offset < kBlockSize) {
            // No whole block left in this file.
            next_.Offset = 0;
            ++next_.File;
            if (next_.File >= file_count_) {
                if ((record_.Flags & kRecordModeMask) == 2) {
                    next_.File = 0;
                } else {
                    next_ = record_.FirstPos;
                }
            }
            AfterStep();
            continue;
        }
        if (!ReadWholeBlock(fd_, next_.Offset, block)) return BlockStep::kError;
        next_.Offset += kBlockSize;
        AfterStep();
        // Blocks that are damaged or belong to another recording are passed over uncounted, as
        // the scan passed them over.
        if (!IsBlockHeaderValid(block)) continue;
        if (ParseBlockHeader(block).RecordId != record_.Id) continue;
        ++counted_;
        return BlockStep::kBlock;
    }
    return BlockStep::kEnd;
}

}  // namespace zopt
