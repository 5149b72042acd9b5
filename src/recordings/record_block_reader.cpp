#include "recordings/record_block_reader.h"

#include <cstring>
#include <utility>

#include "recordings/card_format.h"

namespace zopt {
uint64_t CountSetBlocks(const platform::HeldFolder& card, uint16_t fileCount) {
    uint64_t blocks = 0;
    for (unsigned i = 0; i < fileCount; ++i) {
        const platform::Entry entry = card.Look(DataFileName(std::string(), i));
        if (entry.kind == platform::EntryKind::kRegular) blocks += entry.size / kBlockSize;
    }
    return blocks;
}

RecordBlockReader::RecordBlockReader(const platform::HeldFolder& card, uint16_t fileCount,
                                     uint64_t setBlocks)
    : card_(card),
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

std::string RecordBlockReader::PathOf(uint16_t index) const {
    return card_.PathOf(DataFileName(std::string(), index));
}

bool RecordBlockReader::OpenFile(uint16_t index) {
    if (file_.IsOpen() && openIndex_ == index) return true;
    CloseFile();
    if (!file_.OpenReadIn(card_, DataFileName(std::string(), index)) || !file_.Size(&fileSize_)) {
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

BlockStep RecordBlockReader::Changed(const BlockPos& at, bool withOffset) {
    error_ = platform::IoError{platform::IoOp::kRead, platform::kErrorCardChanged, PathOf(at.File),
                               withOffset ? static_cast<int64_t>(at.Offset) : -1};
    return BlockStep::kError;
}

platform::IoError RecordBlockReader::DamageAt(uint32_t offsetInBlock) const {
    return platform::IoError{platform::IoOp::kRead, platform::kErrorBlockDamaged,
                             PathOf(last_.File),
                             static_cast<int64_t>(last_.Offset + offsetInBlock)};
}

BlockStep RecordBlockReader::Next(uint8_t* block) {
    while (counted_ < record_.BlockCount) {
        // The whole order was read without finding all of the record's blocks.
        if (visited_ >= visitLimit_) return Changed(record_.StartPos, false);
        // Back at the start with the jumps done: likewise.
        if (visited_ > 0 && !jumping_ && next_ == record_.StartPos)
            return Changed(record_.StartPos, false);
        const bool atStart = visited_ == 0;
        ++visited_;
        if (next_.File >= fileCount_) return Changed(next_, false);
        if (!OpenFile(next_.File)) return BlockStep::kError;
        if (next_.Offset > fileSize_ || fileSize_ - next_.Offset < kBlockSize) {
            // The record's start is gone: the file was cut short since the scan.
            if (atStart) return Changed(next_);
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
        const BlockPos at = next_;
        next_.Offset += kBlockSize;
        AfterStep();
        const bool valid = IsBlockHeaderValid(block);
        const BlockHeader header = ParseBlockHeader(block);
        const bool ours = valid && header.RecordId == record_.Id;
        // The scan took the start from this block: it must still be the record's first, of the
        // recording started when the scan found (another card of the same recorder numbers its
        // recordings and blocks from 1 again).
        if (atStart && (!ours || header.Sequence != record_.LowestSeq ||
                        std::memcmp(header.Date, &record_.Date, sizeof header.Date) != 0 ||
                        std::memcmp(header.Time, &record_.Time, sizeof header.Time) != 0))
            return Changed(at);
        // Blocks that are damaged or belong to another recording are passed over uncounted, as
        // the scan passed them over.
        if (!ours) continue;
        if (header.Sequence < record_.LowestSeq || header.Sequence > record_.HighestSeq)
            return Changed(at);
        last_ = at;
        ++counted_;
        return BlockStep::kBlock;
    }
    return BlockStep::kEnd;
}

}  // namespace zopt
