#pragma once
// Reads the blocks of one record in its logical order: from the block with the lowest sequence
// number block by block and file by file, on at file 000 (Loop 2) or at the record's first block
// (other modes) after the last file, with the jumps between the first block met, the start and
// the marker position that a wrapped loop recording needs. A block counts only when its header is
// valid and carries the record's ID, the rule by which the scan counted it. The card must still
// hold what the scan found: the record starts at its start position with its lowest sequence
// number, and every block counted carries a sequence number of the record's range; anything else
// ends the reading, so that no other recording's blocks pass for the record's. The data files are
// read through the card folder that the job holds, never by path.
#include <cstdint>
#include <string>

#include "platform/file.h"
#include "platform/held_folder.h"
#include "recordings/record_table.h"

namespace zopt {

enum class BlockStep : uint8_t {
    kBlock,  // the next block of the record is in the buffer
    kEnd,    // all BlockCount blocks of the record were read
    kError,  // a file did not open, a read failed or came short, or the card no longer holds the
             // record's blocks where and as the scan found them
};

class RecordBlockReader {
  public:
    // |fileCount| files of |card| form the set; |setBlocks| is the number of whole blocks they
    // hold, which bounds the blocks visited for one record. |card| stays held while the reader
    // lives.
    RecordBlockReader(const platform::HeldFolder& card, uint16_t fileCount, uint64_t setBlocks);
    ~RecordBlockReader();
    RecordBlockReader(const RecordBlockReader&) = delete;
    RecordBlockReader& operator=(const RecordBlockReader&) = delete;

    void Start(const RecordInfo& record);
    // Reads the record's next block into |block| (kBlockSize bytes).
    BlockStep Next(uint8_t* block);
    // Blocks of the record read so far.
    uint32_t Counted() const { return counted_; }
    // After kError: the file that did not open, the read that failed, or the block that was not
    // the record's (kErrorCardChanged), since Start.
    const platform::IoError& Error() const { return error_; }
    // A damaged block: the failure at |offsetInBlock| of the block returned last.
    platform::IoError DamageAt(uint32_t offsetInBlock) const;

  private:
    bool OpenFile(uint16_t index);
    void CloseFile();
    void AfterStep();
    BlockStep Changed(const BlockPos& at, bool withOffset = true);

    std::string PathOf(uint16_t index) const;

    const platform::HeldFolder& card_;
    uint16_t fileCount_;
    uint64_t visitLimit_;
    RecordInfo record_{};
    BlockPos next_{};
    BlockPos last_{};  // the block returned last
    bool jumping_ = false;
    uint32_t counted_ = 0;
    uint64_t visited_ = 0;
    platform::File file_;
    platform::IoError error_;
    uint16_t openIndex_ = 0;
    uint64_t fileSize_ = 0;
};

// Whole blocks in files 0 .. fileCount - 1 of |card| (files that are not regular count none).
uint64_t CountSetBlocks(const platform::HeldFolder& card, uint16_t fileCount);

}  // namespace zopt
