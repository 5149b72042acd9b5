#include "recordings/record_table.h"

#include "recordings/card_format.h"

namespace zopt {
namespace {

RecordTable table;

}  // namespace

RecordTable& TheRecordTable() {
    return table;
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

void SetRecordSelected(uint32_t index, bool selected) {
    if (index >= table.Count.load()) return;
    table.Records[index].State = selected ? kRecordSelected : kRecordIdle;
}

bool IsRecordConverted(uint32_t index) {
    return index < table.Count.load() && (table.Records[index].Flags & kFlagConverted) != 0;
}

void ResetRecordTable() {
    table.Count = 0;
    table.FileCount = 0;
    for (RecordInfo& record : table.Records) record = RecordInfo{};
}

void SetBlockPos(BlockPos* position, uint16_t file, uint64_t offset) {
    position->File = file;
    position->Offset = offset;
}

void CopyBlockPos(BlockPos* destination, const BlockPos* source) {
    *destination = *source;
}

}  // namespace zopt
