/*
 * Collects block positions per recording as headers are fed in, then checks the result against a
 * scan's table. RecordGrouping decides whether a block opens a recording, continues the newest one
 * or is passed over; this class keeps the positions and the first and last marks. Until Finish has
 * run, a wrapped recording still stands as two entries, so compare and read blocks only after it.
 */
#include "recordings/record_blocks.h"

#include <optional>
#include <utility>

#include "recordings/card_format.h"

namespace zopt {

void RecordBlockMap::TakeBlock(const uint8_t* header, const BlockPos& pos) {
    const BlockHeader parsed = ParseBlockHeader(header);
    const uint32_t id = parsed.RecordId;
    switch (grouping_.TakeBlock(IsBlockHeaderValid(header), id)) {
        case RecordGrouping::Step::kPassedOver:
            return;
        case RecordGrouping::Step::kTableFull:
            // The scan stopped reading here: this block and every later one of a recording are
            // blocks the table does not describe.
            overflow_ = true;
            return;
        case RecordGrouping::Step::kOpens:
            records_.push_back(Found{id, false, {}, BlockMarkOf(parsed), {}});
            break;
        case RecordGrouping::Step::kContinues:
            break;
    }
    // Reached by opening and continuing blocks alike, so an entry holds at least one block and its
    // last mark follows the newest.
    records_.back().blocks.push_back(pos);
    records_.back().last = BlockMarkOf(parsed);
}

void RecordBlockMap::EndFile() {
    grouping_.EndFile();
}

void RecordBlockMap::Finish() {
    const auto count = static_cast<uint32_t>(records_.size());
    const std::optional<uint32_t> target =
        RecordGrouping::WrapTarget(count, [&](uint32_t i) { return records_[i].id; });
    if (!target) return;
    Found& last = records_.back();
    Found& r = records_[*target];
    // The part at the end of the set holds the lower sequence numbers: it goes first.
    std::vector<BlockPos> blocks = std::move(last.blocks);
    // With blocks 8, 9 in the last entry and 0, 1 in the target, the result is 8, 9, 0, 1. The
    // first mark therefore comes from the last entry, while the target's own last mark stays
    // right.
    blocks.insert(blocks.end(), r.blocks.begin(), r.blocks.end());
    r.blocks = std::move(blocks);
    r.first = last.first;
    r.wrapped = true;
    // Must come last: it destroys the entry that the reference above names.
    records_.pop_back();
}

bool RecordBlockMap::MatchesTable(const RecordInfo* records, const RecordIdentity* identities,
                                  uint32_t count) const {
    // Checked first, so that indexing by the table's count stays inside the list.
    if (records_.size() != count) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const Found& f = records_[i];
        const RecordInfo& r = records[i];
        const RecordIdentity& identity = identities[i];
        // The emptiness test must precede front() and back(), since a table entry with a zero
        // block count would pass the size comparison.
        if (f.id != r.Id || f.wrapped != r.Wrapped || f.blocks.size() != r.BlockCount ||
            f.blocks.empty() || !(f.blocks.front() == r.FirstPos) ||
            !(f.blocks.back() == identity.LastPos) || !(f.first == identity.First) ||
            !(f.last == identity.Last)) {
            return false;
        }
    }
    return true;
}

}  // namespace zopt
