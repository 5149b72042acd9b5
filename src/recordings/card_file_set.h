#pragma once
// Reading the numbered data files of a card folder by blocks. Reads are positioned reads of just
// the bytes asked for, so that walking a large card touches only block headers and trailers; the
// kernel is told not to read ahead. A read error is kept apart from the end of a file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

namespace zopt {

enum class ReadStatus : uint8_t {
    kOk,     // all bytes asked for were read
    kShort,  // the file ended first
    kError,  // the system refused the read
};

// The set of a folder: files 000, 001, ... up to the first one that does not open.
class CardFileSet {
  public:
    explicit CardFileSet(std::string folder) : folder_(std::move(folder)) {}

    const std::string& Folder() const { return folder_; }
    std::string FileName(unsigned index) const;

    // Opens file |index| (closing the one open before); false when it does not open.
    bool OpenFile(unsigned index);
    void CloseFile();
    unsigned OpenIndex() const { return openIndex_; }
    // The open file's size in bytes; false when it cannot be told.
    bool Size(uint64_t* size) const { return file_.Size(size); }
    // Reads |length| bytes at |offset| of the open file; |*got| tells how many arrived.
    ReadStatus ReadAt(uint64_t offset, void* buffer, size_t length, size_t* got);
    // The first failure of the file opened last (a file that does not open included).
    const platform::IoError& Error() const { return file_.Error(); }

    // The 64-byte header and the trailer of the block at |offset| of the open file. kShort when
    // the file ends before either is complete (a rest shorter than a block is no block).
    ReadStatus ReadBlockEnds(uint64_t offset, uint8_t* header, uint32_t* trailer);
    // The whole block at |offset| of the open file into |block| (kBlockSize bytes).
    ReadStatus ReadBlock(uint64_t offset, uint8_t* block);

  private:
    std::string folder_;
    platform::File file_;
    unsigned openIndex_ = ~0u;
};

}  // namespace zopt
