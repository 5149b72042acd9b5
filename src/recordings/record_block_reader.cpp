#include "recordings/record_block_reader.h"

#include <utility>

#include "recordings/card_format.h"

namespace zopt {
uint64_t CountSetBlocks(const std::string& folder, uint16_t fileCount) {
    uint64_t blocks = 0;
    for (unsigned i = 0; i < fileCount; ++i) {
        uint64_t size = 0;
        if (platform::RegularFileSize(DataFileName(folder, i), &size)) blocks += size / kBlockSize;
    }
    return blocks;
}

RecordBlockReader::RecordBlockReader(std::string folder, uint16_t fileCount, uint64_t setBlocks)
    : folder_(std::move(folder)),
      fileCount_(fileCount),
      // A record's reading order passes each block of the set a few times at most (up to two
      // jumps and a wrap); the files' ends count as steps too, so that a set without blocks
      // ends the reading as well.
      visitLimit_(3 * (setBlocks + fileCount) + 3) {}

RecordBlockReader::~RecordBlockReader() {
    CloseFile();
}

void RecordBlockReader::Start(const RecordInfo& record) {
    record_ = record;
    next_ = record.StartPos;
    jumping_ = !(record.FirstPos == record.MarkPos);
    counted_ = 0;
    visited_ = 0;
    error_ = platform::IoError{};
}

bool RecordBlockReader::OpenFile(uint16_t index) {
    if (file_.IsOpen() && openIndex_ == index) return true;
    CloseFile();
    if (!file_.OpenRead(DataFileName(folder_, index)) || !file_.Size(&fileSize_)) {
        platform::KeepFirstError(&error_, file_.Error());
        file_.Close();
        return false;
    }
    // The record is read front to back; let the kernel read ahead.
    file_.Advise(platform::File::Access::kSequential);
    openIndex_ = index;
    return true;
}

void RecordBlockReader::CloseFile() {
    file_.Close();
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
        if (visited_ >= visitLimit_) return BlockStep::kError;
        // Back at the start with the jumps done: the whole order was read without finding all of
        // the record's blocks, so the files changed since the scan.
        if (visited_ > 0 && !jumping_ && next_ == record_.StartPos) return BlockStep::kError;
        ++visited_;
        if (next_.File >= fileCount_ || !OpenFile(next_.File)) return BlockStep::kError;
        if (next_.Offset > fileSize_ || fileSize_ - next_.Offset < kBlockSize) {
            // No whole block left in this file.
            next_.Offset = 0;
            ++next_.File;
            if (next_.File >= fileCount_) {
                if ((record_.Flags & kRecordModeMask) == 2) {
                    next_.File = 0;
                } else {
                    next_ = record_.FirstPos;
                }
            }
            AfterStep();
            continue;
        }
        if (!file_.ReadFull(next_.Offset, block, kBlockSize)) {
            platform::KeepFirstError(&error_, file_.Error());
            return BlockStep::kError;
        }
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
