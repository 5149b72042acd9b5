#pragma once
// The blocks of each recording, found again from the block headers by the grouping rule of the
// card scan, so that a rebuild of the card takes every block of a kept recording and nothing
// else: no damaged block, no block of ID 0 and no block of another recording stands in for one.
#include <cstdint>
#include <vector>

#include "recordings/record_grouping.h"
#include "recordings/record_table.h"

namespace zopt {

class RecordBlockMap {
  public:
    // Feed every whole block of the set in file order, one file after the other.
    void TakeBlock(const uint8_t* header, const BlockPos& pos);
    // Call after each file.
    void EndFile();
    // Call after the last file: folds a wrapped recording as the scan does.
    void Finish();

    // True when the recordings found are those of the table: same count, and each with the same
    // ID, first position, block count and wrap, and first and last blocks that say what the
    // table's say. False when the card changed since the scan, or the scan was cancelled.
    bool MatchesTable(const RecordInfo* records, const RecordIdentity* identities,
                      uint32_t count) const;
    // More recordings than the table holds: the scan left some out.
    bool Overflowed() const { return overflow_; }

    // The blocks of recording |index| in the order the rebuild writes them: file order, and for a
    // wrapped recording its part at the end of the set before its part at the start.
    const std::vector<BlockPos>& Blocks(uint32_t index) const { return records_[index].blocks; }

  private:
    struct Found {
        uint32_t id = 0;
        bool wrapped = false;
        std::vector<BlockPos> blocks;
        BlockMark first;
        BlockMark last;
    };
    std::vector<Found> records_;
    RecordGrouping grouping_;
    bool overflow_ = false;
};

}  // namespace zopt
