#pragma once
// Reads the blocks of one record in its logical order: from the block with the lowest sequence
// number block by block and file by file, on at file 000 (Loop 2) or at the record's first block
// (other modes) after the last file, with the jumps between the first block met, the start and
// the marker position that a wrapped loop recording needs. A block counts only when its header is
// valid and carries the record's ID, the rule by which the scan counted it.
#include <cstdint>
#include <string>

#include "platform/file.h"
#include "recordings/record_table.h"

namespace zopt {

enum class BlockStep : uint8_t {
    kBlock,  // the next block of the record is in the buffer
    kEnd,    // all BlockCount blocks of the record were read
    kError,  // a file did not open, a read failed or came short, or the record's blocks were not
             // found within the blocks the card holds (the files changed since the scan)
};

class RecordBlockReader {
  public:
    // |fileCount| files of |folder| form the set; |setBlocks| is the number of whole blocks they
    // hold, which bounds the blocks visited for one record.
    RecordBlockReader(std::string folder, uint16_t fileCount, uint64_t setBlocks);
    ~RecordBlockReader();
    RecordBlockReader(const RecordBlockReader&) = delete;
    RecordBlockReader& operator=(const RecordBlockReader&) = delete;

    void Start(const RecordInfo& record);
    // Reads the record's next block into |block| (kBlockSize bytes).
    BlockStep Next(uint8_t* block);
    // Blocks of the record read so far.
    uint32_t Counted() const { return counted_; }
    // After kError: the file that did not open or the read that failed, since Start. A record
    // whose blocks were not found has no such failure.
    const platform::IoError& Error() const { return error_; }

  private:
    bool OpenFile(uint16_t index);
    void CloseFile();
    void AfterStep();

    std::string folder_;
    uint16_t fileCount_;
    uint64_t visitLimit_;
    RecordInfo record_{};
    BlockPos next_{};
    bool jumping_ = false;
    uint32_t counted_ = 0;
    uint64_t visited_ = 0;
    platform::File file_;
    platform::IoError error_;
    uint16_t openIndex_ = 0;
    uint64_t fileSize_ = 0;
};

// Whole blocks in files 0 .. fileCount - 1 of |folder| (files that do not open count none).
uint64_t CountSetBlocks(const std::string& folder, uint16_t fileCount);

}  // namespace zopt
