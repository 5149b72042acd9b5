/*
 * Keeps the run's one record table in static storage, guarded by a count of the jobs holding it.
 * RecordTableHold raises that count for its lifetime. While it is above zero, CopyRecordTable()
 * and SetRecordSelected() refuse, whereas the plain getters and ResetRecordTable() do not look at
 * it.
 */
#include "recordings/record_table.h"

#include <cstring>

#include "recordings/card_format.h"

namespace zopt {
namespace {

RecordTable table;

}  // namespace

BlockMark BlockMarkOf(const BlockHeader& header) {
    BlockMark mark;
    mark.Sequence = header.Sequence;
    // The bytes are taken as they lie, so the header's date must keep the field order of
    // RecordDate: day, month, year, spare.
    std::memcpy(&mark.Date, header.Date, sizeof mark.Date);
    std::memcpy(&mark.Time, header.Time, sizeof mark.Time);
    return mark;
}

RecordTable& TheRecordTable() {
    return table;
}

RecordTableHold::RecordTableHold() {
    table.Holds.fetch_add(1, std::memory_order_acquire);
}

RecordTableHold::~RecordTableHold() {
    table.Holds.fetch_sub(1, std::memory_order_release);
}

bool RecordTableHeld() {
    return table.Holds.load(std::memory_order_acquire) != 0;
}

bool CopyRecordTable(std::vector<RecordInfo>* out) {
    if (RecordTableHeld()) return false;
    const uint32_t count = table.Count.load();
    out->assign(table.Records, table.Records + count);
    return true;
}

uint32_t GetRecordCount() {
    return table.Count.load();
}

uint16_t GetDataFileCount() {
    return table.FileCount.load();
}

RecordInfo* GetRecordTable() {
    return table.Records;
}

bool SetRecordSelected(uint32_t index, bool selected) {
    if (RecordTableHeld() || index >= table.Count.load()) return false;
    table.Records[index].State = selected ? kRecordSelected : kRecordIdle;
    return true;
}

bool IsRecordConverted(uint32_t index) {
    return index < table.Count.load() && (table.Records[index].Flags & kFlagConverted) != 0;
}

// Holds is left as it is, so that a job resetting the table under its own hold still brings the
// count back to zero when it returns.
void ResetRecordTable() {
    table.Count = 0;
    table.FileCount = 0;
    table.wholeCard = false;
    table.volumeKnown = false;
    table.volume = platform::VolumeId{};
    for (RecordInfo& record : table.Records) record = RecordInfo{};
    for (RecordIdentity& identity : table.Identities) identity = RecordIdentity{};
}

void SetBlockPos(BlockPos* position, uint16_t file, uint64_t offset) {
    position->File = file;
    position->Offset = offset;
}

void CopyBlockPos(BlockPos* destination, const BlockPos* source) {
    *destination = *source;
}

}  // namespace zopt
