#include "recordings/card_scan.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/folder_guard.h"
#include "recordings/card_file_set.h"
#include "recordings/card_format.h"
#include "recordings/record_grouping.h"
#include "recordings/record_table.h"

namespace zopt {
namespace {

bool Cancelled(const JobControl& job) {
    return job.CancelRequested();
}

// Fills the table from one block of a recording, as the grouping rule places it.
void TakeBlock(RecordTable& table, RecordGrouping::Step step, const BlockHeader& h,
               uint32_t trailer, const BlockPos& pos) {
    const uint32_t count = table.Count.load(std::memory_order_relaxed);
    if (step == RecordGrouping::Step::kOpens) {
        RecordInfo& r = table.Records[count];
        r = RecordInfo{};
        r.Id = h.RecordId;
        r.FirstPos = r.StartPos = r.MarkPos = pos;
        r.LowestSeq = r.HighestSeq = h.Sequence;
        r.BlockCount = 1;
        std::memcpy(&r.Date, h.Date, 4);
        std::memcpy(&r.Time, h.Time, 4);
        r.Width = h.Width;
        r.Height = h.Height;
        r.VideoBitrate = h.VideoBitrate;
        r.AudioBitrate = h.AudioBitrate;
        r.FramePeriod = h.FramePeriod;
        r.Reserved = h.Reserved;
        r.Flags = h.Flags;
        r.Content = h.Content;
        r.LengthMs = trailer;
        const BlockMark mark = BlockMarkOf(h);
        table.Identities[count] = RecordIdentity{pos, mark, mark};
        table.Count.store(count + 1, std::memory_order_relaxed);
        return;
    }
    RecordInfo& r = table.Records[count - 1];
    RecordIdentity& identity = table.Identities[count - 1];
    identity.LastPos = pos;
    identity.Last = BlockMarkOf(h);
    r.LengthMs += trailer;
    r.BlockCount += 1;
    if (h.Sequence < r.LowestSeq) {
        r.LowestSeq = h.Sequence;
        r.StartPos = pos;
        std::memcpy(&r.Date, h.Date, 4);
        std::memcpy(&r.Time, h.Time, 4);
    }
    if (h.Sequence > r.HighestSeq) r.HighestSeq = h.Sequence;
    if ((h.Flags ^ r.Flags) & kFlagMarker) {
        r.Flags = h.Flags;
        r.MarkPos = pos;
    }
    r.Flags |= h.Flags & kFlagsGathered;
}

// A recording that the recorder wrapped from the end of the set to its start appears as the last
// record and an earlier one with the same ID; the last one is folded into the earlier one.
void MergeWrappedRecord(RecordTable& table) {
    const uint32_t count = table.Count.load(std::memory_order_relaxed);
    const std::optional<uint32_t> target =
        RecordGrouping::WrapTarget(count, [&](uint32_t i) { return table.Records[i].Id; });
    if (!target) return;
    const RecordInfo& last = table.Records[count - 1];
    RecordInfo& r = table.Records[*target];
    r.FirstPos = last.FirstPos;
    if (last.LowestSeq < r.LowestSeq) {
        r.LowestSeq = last.LowestSeq;
        r.StartPos = last.StartPos;
        r.Date = last.Date;
        r.Time = last.Time;
    }
    if (last.HighestSeq > r.HighestSeq) r.HighestSeq = last.HighestSeq;
    r.LengthMs += last.LengthMs;
    r.BlockCount += last.BlockCount;
    if ((last.Flags & kFlagMarker) == 0) r.MarkPos = last.MarkPos;
    r.Flags |= last.Flags & kFlagsGathered;
    r.Wrapped = true;
    // The part at the end of the set is written back first: its first block is the record's
    // first, and the record's last block stays the last of the part at the start.
    table.Identities[*target].First = table.Identities[count - 1].First;
    table.Records[count - 1] = RecordInfo{};
    table.Identities[count - 1] = RecordIdentity{};
    table.Count.store(count - 1, std::memory_order_relaxed);
}

enum class FileOutcome { kDone, kCancelled, kTableFull, kReadError };

struct ScanProgress {
    JobControl& job;
    uint64_t visited = 0;

    void AddBlock() {
        visited += kBlockSize;
        job.SetDone(visited);
    }
};

// Reads every whole block of the open file. Each block costs one positioned read of 68 bytes:
// the trailer of the block before and the header of this one lie side by side on the card.
FileOutcome ScanFile(CardFileSet& files, uint16_t index, RecordTable& table,
                     RecordGrouping& grouping, ScanProgress& progress) {
    uint8_t ends[kTrailerSize + kBlockHeaderSize];
    uint8_t* header = ends + kTrailerSize;
    size_t got = 0;
    ReadStatus status = files.ReadAt(0, header, kBlockHeaderSize, &got);
    if (status == ReadStatus::kError) return FileOutcome::kReadError;
    if (status == ReadStatus::kShort) return FileOutcome::kDone;
    for (uint64_t offset = 0;; offset += kBlockSize) {
        BlockHeader h = ParseBlockHeader(header);
        bool valid = IsBlockHeaderValid(header);
        status = files.ReadAt(offset + kTrailerOffset, ends, sizeof ends, &got);
        if (status == ReadStatus::kError) {
            // Tell whether the trailer itself was out of reach or only the header after it.
            status = files.ReadAt(offset + kTrailerOffset, ends, kTrailerSize, &got);
            if (status != ReadStatus::kOk) return FileOutcome::kReadError;
            got = kTrailerSize;
            status = ReadStatus::kError;
        }
        if (got < kTrailerSize) return FileOutcome::kDone;  // a rest shorter than a block
        uint32_t trailer = LoadLe32(ends);
        const RecordGrouping::Step step = grouping.TakeBlock(valid, h.RecordId);
        if (step == RecordGrouping::Step::kTableFull) return FileOutcome::kTableFull;
        if (step != RecordGrouping::Step::kPassedOver) {
            BlockPos pos;
            SetBlockPos(&pos, index, offset);
            TakeBlock(table, step, h, trailer, pos);
        }
        progress.AddBlock();
        if (Cancelled(progress.job)) return FileOutcome::kCancelled;
        if (status == ReadStatus::kError) return FileOutcome::kReadError;
        if (status == ReadStatus::kShort) return FileOutcome::kDone;
    }
}

// Whether a data file that did not open simply is not there (or is no file): the end of the set.
bool EndsTheSet(const platform::IoError& error) {
    return error.code == ENOENT || error.code == ENOTDIR ||
           error.code == platform::kErrorNotRegularFile;
}

}  // namespace

ScanResult ScanRecords(const std::string& folder, JobControl& job, platform::IoError* error) {
    RecordTableHold hold;
    RecordTable& table = TheRecordTable();
    table.Count = 0;
    table.FileCount = 0;
    table.wholeCard = false;
    // Two cards of one recorder hold records of the same numbers at the same places: the volume
    // is the first thing that tells them apart.
    table.volume = platform::VolumeId{};
    table.volumeKnown = platform::VolumeIdOf(folder, &table.volume);
    job.SetProgress(0, 0);

    CardFileSet files(folder);
    uint64_t total = 0;
    bool readError = false;
    for (unsigned i = 0; i < kMaxDataFiles; ++i) {
        if (Cancelled(job)) return ScanResult::kCancelled;
        if (!files.OpenFile(i)) {
            // A file that is there but does not open ends the set all the same; the records
            // behind it are not listed, and the user must know that.
            if (!EndsTheSet(files.Error())) {
                readError = true;
                platform::KeepFirstError(error, files.Error());
            }
            break;
        }
        table.FileCount = static_cast<uint16_t>(i + 1);
        uint64_t size = 0;
        if (files.Size(&size)) {
            total += size;
        } else {
            readError = true;
        }
    }
    files.CloseFile();
    const auto finish = [&](ScanResult result) {
        table.wholeCard = result == ScanResult::kComplete;
        return result;
    };
    if (total == 0) return finish(readError ? ScanResult::kReadError : ScanResult::kComplete);

    job.SetProgress(0, total);
    ScanProgress counter{job};
    RecordGrouping grouping;
    bool tableFull = false;
    uint16_t fileCount = table.FileCount.load();
    for (uint16_t i = 0; i < fileCount; ++i) {
        if (!files.OpenFile(i)) {
            readError = true;
            platform::KeepFirstError(error, files.Error());
            continue;
        }
        FileOutcome outcome = ScanFile(files, i, table, grouping, counter);
        files.CloseFile();
        if (outcome == FileOutcome::kCancelled || Cancelled(job)) return ScanResult::kCancelled;
        if (outcome == FileOutcome::kReadError) {
            readError = true;
            platform::KeepFirstError(error, files.Error());
        }
        if (outcome == FileOutcome::kTableFull) {
            tableFull = true;
            break;
        }
        if (grouping.EndFile()) {
            // Files left unread may hold further records.
            tableFull = i + 1 < fileCount;
            break;
        }
    }
    MergeWrappedRecord(table);
    if (readError) return finish(ScanResult::kReadError);
    return finish(tableFull ? ScanResult::kTableFull : ScanResult::kComplete);
}

}  // namespace zopt
