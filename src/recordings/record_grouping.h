#pragma once
// The rule by which the card's blocks make recordings, in one place for the scan and for the
// deletion's regrouping of the blocks: if the two ever disagreed, the deletion would refuse a good
// card as changed since the scan.
//
// Blocks are taken in file order, one file after the other. A block counts only when its header
// is valid and its record ID is not 0; other blocks belong to no recording and end none. A block
// opens a recording when its ID differs from the last ID counted (across invalid blocks and
// files), and continues the recording opened last otherwise. Once kMaxRecords recordings are open,
// a block that would open another ends the reading, and so does the end of a file. At the end,
// the last recording folds into the first earlier one with its ID: the recorder wrapped it from
// the end of the set to its start.
#include <cstdint>
#include <optional>

#include "recordings/record_table.h"

namespace zopt {

class RecordGrouping {
  public:
    enum class Step : uint8_t {
        kPassedOver,  // the block belongs to no recording
        kOpens,       // the block opens recording Count() - 1
        kContinues,   // the block continues recording Count() - 1
        kTableFull,   // the table is full: the reading ends (the block is not counted)
    };

    // The next block in file order: whether its header is valid, and its record ID.
    Step TakeBlock(bool valid, uint32_t id);
    // Call after each file; true when the table is full and no further file is to be read.
    bool EndFile();
    // Recordings opened so far.
    uint32_t Count() const { return count_; }

    // The recording that the last of |count| folds into, given each one's ID through |idOf|:
    // the first earlier one with the same ID; none when there is none.
    template <typename IdOf>
    static std::optional<uint32_t> WrapTarget(uint32_t count, IdOf idOf) {
        if (count < 2) return std::nullopt;
        const uint32_t last = idOf(count - 1);
        for (uint32_t j = 0; j + 1 < count; ++j)
            if (idOf(j) == last) return j;
        return std::nullopt;
    }

  private:
    uint32_t lastId_ = 0;
    uint32_t count_ = 0;
    bool full_ = false;
};

}  // namespace zopt
