#include "recordings/record_blocks.h"

#include <utility>

#include "recordings/card_format.h"

namespace zopt {

void RecordBlockMap::TakeBlock(const uint8_t* header, const BlockPos& pos) {
    if (!IsBlockHeaderValid(header)) return;
    uint32_t id = LoadLe32(header + 0x28);
    if (id == 0) return;
    // The scan stops reading once the table is full; any recording block after that point is
    // one the table does not describe.
    if (full_) {
        overflow_ = true;
        return;
    }
    if (id != last_id_) {
        last_id_ = id;
        if (records_.size() >= kMaxRecords) {
            overflow_ = true;
            full_ = true;
            return;
        }
        records_.push_back(Found{id, false, {}});
    }
    records_.back().blocks.push_back(pos);
}

void RecordBlockMap::EndFile() {
    if (records_.size() >= kMaxRecords) full_ = true;
}

void RecordBlockMap::Finish() {
    if (records_.size() < 2) return;
    Found& last = records_.back();
    for (size_t j = 0; j + 1 < records_.size(); ++j) {
        Found& r = records_[j];
        if (r.id != last.id) continue;
        // The part at the end of the set holds the lower sequence numbers: it goes first.
        std::vector<BlockPos> blocks = std::move(last.blocks);
        blocks.insert(blocks.end(), r.blocks.begin(), r.blocks.end());
        r.blocks = std::move(blocks);
        r.wrapped = true;
        records_.pop_back();
        return;
    }
}

bool RecordBlockMap::MatchesTable(const RecordInfo* records, uint32_t count) const {
    if (records_.size() != count) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const Found& f = records_[i];
        const RecordInfo& r = records[i];
        if (f.id != r.Id || f.wrapped != r.Wrapped || f.blocks.size() != r.BlockCount ||
            f.blocks.empty() || !(f.blocks.front() == r.FirstPos)) {
            return false;
        }
    }
    return true;
}

}  // namespace zopt
