#pragma once
// The record table: one entry per recording found on the card by the last scan. It lives for the
// whole run; the worker fills it during a scan, and the window reads it and sets selections only
// while no job holds it (RecordTableHold).
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/folder_guard.h"

namespace zopt {

inline constexpr uint32_t kMaxRecords = 10000;

// A block's place on the card.
struct BlockPos {
    uint16_t File = 0;  // data file index 000..999
    // Byte offset of the block, a multiple of the block size. 64 bits: a data file on a card
    // formatted with a file system other than FAT32 can pass 4 GiB.
    uint64_t Offset = 0;

    bool operator==(const BlockPos& other) const = default;
};

struct RecordDate {
    uint8_t Day = 0;
    uint8_t Month = 0;
    uint8_t Year = 0;  // two digits
    uint8_t Spare = 0;

    bool operator==(const RecordDate& other) const = default;
};

struct RecordTime {
    uint8_t Seconds = 0;
    uint8_t Minutes = 0;
    uint8_t Hours = 0;
    uint8_t Spare = 0;

    bool operator==(const RecordTime& other) const = default;
};

enum RecordState : uint8_t {
    kRecordIdle = 0,
    kRecordSelected = 1,
    kRecordConverting = 2,
};

struct RecordInfo {
    uint32_t Id = 0;
    BlockPos FirstPos;  // first block met in file order (of the end part when merged)
    BlockPos StartPos;  // block with the lowest sequence number
    BlockPos MarkPos;   // block where the marker bit last changed
    uint32_t LowestSeq = 0;
    uint32_t HighestSeq = 0;
    uint32_t BlockCount = 0;
    RecordDate Date;  // of the block at StartPos
    RecordTime Time;  // of the block at StartPos
    uint64_t LengthMs = 0;
    uint16_t Width = 0;
    uint16_t Height = 0;
    uint32_t VideoBitrate = 0;
    uint32_t AudioBitrate = 0;
    uint32_t FramePeriod = 0;
    uint8_t Reserved = 0;
    uint8_t Flags = 0;
    uint8_t Content = 0;
    uint8_t State = kRecordIdle;
    bool Wrapped = false;
};

// What one block says of when it was recorded. Two cards of one recorder hold records of the same
// numbers at the same places; these tell them apart.
struct BlockMark {
    uint32_t Sequence = 0;
    RecordDate Date;
    RecordTime Time;

    bool operator==(const BlockMark& other) const = default;
};
struct BlockHeader;
BlockMark BlockMarkOf(const BlockHeader& header);

// What a record is, beyond where its blocks lie: its first block (at FirstPos) and its last (the
// last the rebuild writes: for a wrapped record, the last of its part at the start of the set).
struct RecordIdentity {
    BlockPos LastPos;
    BlockMark First;
    BlockMark Last;

    bool operator==(const RecordIdentity& other) const = default;
};

struct RecordTable {
    RecordInfo Records[kMaxRecords];
    // Beside each entry of Records, for the deletion to know the card again.
    RecordIdentity Identities[kMaxRecords];
    // The volume the last scan read, when it could tell.
    bool volumeKnown = false;
    platform::VolumeId volume;
    std::atomic<uint32_t> Count{0};
    std::atomic<uint16_t> FileCount{0};
    // The last scan read the whole card: a cancelled scan, one that stopped at a read error and
    // one that filled the table leave records out, and a deletion by such a list is refused.
    std::atomic<bool> wholeCard{false};
    // Jobs that hold the table now (RecordTableHold).
    std::atomic<uint32_t> Holds{0};
};

// Held by a job (scan, conversion, deletion) from its start until it returns. The hold is taken
// with acquire, so the job sees the selections the window made before it asked for the job, and
// given back with release, so a thread that finds the table free (RecordTableHeld() false) also
// sees every record, count and state the job wrote.
class RecordTableHold {
  public:
    RecordTableHold();
    ~RecordTableHold();
    RecordTableHold(const RecordTableHold&) = delete;
    RecordTableHold& operator=(const RecordTableHold&) = delete;
};

// True while a job holds the table: its records must not be read or changed from another thread.
bool RecordTableHeld();
// The records of the table, for a window; false (and |out| left alone) while a job holds it.
bool CopyRecordTable(std::vector<RecordInfo>* out);

// The one table of the run.
RecordTable& TheRecordTable();

uint32_t GetRecordCount();
uint16_t GetDataFileCount();
// The first entry; readers index it directly up to GetRecordCount().
RecordInfo* GetRecordTable();
// Refused (false) beyond the count and while a job holds the table.
bool SetRecordSelected(uint32_t index, bool selected);
bool IsRecordConverted(uint32_t index);
// Empties the table (tests, and the deletion after it rebuilt the card).
void ResetRecordTable();

void SetBlockPos(BlockPos* position, uint16_t file, uint64_t offset);
void CopyBlockPos(BlockPos* destination, const BlockPos* source);

}  // namespace zopt
