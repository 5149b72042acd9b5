/*
 * Counts recordings by comparing each block's ID with the last one counted.
 */
#include "recordings/record_grouping.h"

namespace zopt {

RecordGrouping::Step RecordGrouping::TakeBlock(bool valid, uint32_t id) {
    // lastId_ starts at 0, so the first block counted opens a recording.
    if (!valid || id == 0) return Step::kPassedOver;
    if (full_) return Step::kTableFull;
    if (id == lastId_) return Step::kContinues;
    lastId_ = id;
    if (count_ >= kMaxRecords) {
        full_ = true;
        return Step::kTableFull;
    }
    ++count_;
    return Step::kOpens;
}

bool RecordGrouping::EndFile() {
    if (count_ >= kMaxRecords) full_ = true;
    return full_;
}

}  // namespace zopt
