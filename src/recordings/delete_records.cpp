#include "recordings/delete_records.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/folder_guard.h"
#include "platform/termination_hold.h"
#include "recordings/card_format.h"
#include "recordings/data_set_copy.h"
#include "recordings/deletion_copies.h"
#include "recordings/deletion_phases.h"
#include "recordings/record_blocks.h"
#include "recordings/record_table.h"

namespace zopt {
namespace {

using platform::CopyRange;
using platform::ErrorOf;
using platform::File;
using platform::FlushFolder;
using platform::FolderLock;
using platform::IoError;
using platform::KeepFirstError;
using platform::RemoveFile;

std::mutex copies_mutex;
std::string copies_folder;

void SetCopiesFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(copies_mutex);
    copies_folder = folder;
}

std::string FolderPath(const std::string& folder) {
    return folder.empty() ? std::string(".") : folder;
}

// The user is told of the copies' folder only when copies are there: a folder that took none
// (read-only, or its device gone) holds nothing to look for.
void NoteCopies(const std::string& temp) {
    if (AnyDataFile(temp) || DeletionCopiesListed(temp)) SetCopiesFolder(CopiesFolderPath(temp));
}

// Deletes data files |first|, |first| + 1, ... up to the first that does not exist.
bool DeleteDataFilesFrom(const std::string& folder, unsigned first, IoError* error) {
    for (unsigned i = first; i < kMaxDataFiles; ++i) {
        IoError failure;
        if (RemoveFile(DataFileName(folder, i), &failure)) continue;
        if (failure.code == ENOENT) return true;
        KeepFirstError(error, failure);
        return false;
    }
    return true;
}

// Deletes exactly the |count| files of the card's set that were checked or copied; |*removed|
// (when given) tells whether any went.
bool DeleteCheckedSet(const std::string& card, size_t count, bool* removed, IoError* error) {
    for (unsigned j = 0; j < count; ++j) {
        IoError failure;
        if (!RemoveFile(DataFileName(card, j), &failure) && failure.code != ENOENT) {
            KeepFirstError(error, failure);
            return false;
        }
        if (removed != nullptr) *removed = true;
    }
    return true;
}

// Removes copies that were never listed: the card was not touched, and they are this deletion's.
void DiscardCopies(const std::string& temp, IoError* error) {
    for (unsigned i = 0; i < kMaxDataFiles; ++i) {
        IoError failure;
        if (!RemoveFile(DataFileName(temp, i), &failure) && failure.code != ENOENT)
            KeepFirstError(error, failure);
    }
    RemoveFile(temp + (temp.empty() || temp.back() == '/' ? "" : "/") + kDeletionCopiesListName);
    IoError failure;
    if (!FlushFolder(temp, &failure)) KeepFirstError(error, failure);
}

// The set ends at the first number that is not a regular file; a data file behind that gap was
// never read by the scan, so that a deletion by the list would drop or overwrite what it holds.
// The name that ends the set counts too (a folder, a link to nowhere): the rebuilt set may reach
// that number and would write through it or fail there, after the card's files went. False,
// with the gap in |*error|, when one is there.
bool NothingBehindTheSet(const std::string& card, size_t count, IoError* error) {
    for (size_t i = count; i < kMaxDataFiles; ++i) {
        if (!platform::PathExists(DataFileName(card, static_cast<unsigned>(i)))) continue;
        IoError gap;
        gap.op = platform::IoOp::kOpen;
        gap.path = DataFileName(card, static_cast<unsigned>(count));
        gap.code = platform::PathExists(gap.path) ? platform::kErrorNotRegularFile : ENOENT;
        KeepFirstError(error, gap);
        return false;
    }
    return true;
}

// Holds the card folder (and the working folder, when given) against a second deletion, restore
// or clean; kOk, or why not.
DeleteResult HoldFolders(const std::string& card, const std::string* temp, FolderLock* cardLock,
                         FolderLock* tempLock, IoError* error) {
    if (temp != nullptr) {
        const FolderLock::Result t = tempLock->Take(*temp, error);
        if (t == FolderLock::Result::kBusy) return DeleteResult::kBusy;
        if (t == FolderLock::Result::kFailed) return DeleteResult::kTempFolderUnusable;
    }
    const FolderLock::Result c = cardLock->Take(card, error);
    if (c == FolderLock::Result::kBusy) return DeleteResult::kBusy;
    if (c == FolderLock::Result::kFailed) return DeleteResult::kNoCard;
    return DeleteResult::kOk;
}

// Maps the recordings' blocks of the set from their headers, without copying anything.
bool MapSet(const std::string& card, const std::vector<uint64_t>& lengths, RecordBlockMap* map,
            IoError* error) {
    for (size_t j = 0; j < lengths.size(); ++j) {
        File in;
        if (!in.OpenRead(DataFileName(card, static_cast<unsigned>(j)))) {
            KeepFirstError(error, in.Error());
            return false;
        }
        in.Advise(File::Access::kRandom);
        for (uint64_t b = 0; b < lengths[j]; b += kBlockSize) {
            uint8_t header[kBlockHeaderSize];
            if (!in.ReadFull(b, header, sizeof header)) {
                KeepFirstError(error, in.Error());
                return false;
            }
            map->TakeBlock(header, BlockPos{static_cast<uint16_t>(j), b});
        }
        map->EndFile();
    }
    map->Finish();
    return true;
}

// Whether the card holds the recordings of the table and nothing more: kOk, or why not.
DeleteResult CheckAgainstTable(const RecordBlockMap& map, const RecordTable& table,
                               uint32_t count) {
    if (map.Overflowed()) return DeleteResult::kTooManyRecords;
    if (!map.MatchesTable(table.Records, count)) return DeleteResult::kCardChanged;
    return DeleteResult::kOk;
}

// Every record selected: nothing is kept, so nothing is copied, but the card is checked against
// the list all the same; a record that the list does not show must not go with the others.
DeleteResult DeleteWholeSet(const std::string& card, const RecordTable& table, uint32_t count,
                            IoError* error) {
    FolderLock cardLock;
    FolderLock unused;
    if (DeleteResult held = HoldFolders(card, nullptr, &cardLock, &unused, error);
        held != DeleteResult::kOk)
        return held;
    const std::vector<uint64_t> lengths = MeasureSet(card);
    if (lengths.empty()) return DeleteResult::kNoCard;
    if (!NothingBehindTheSet(card, lengths.size(), error)) return DeleteResult::kFilesBehindGap;
    if (!platform::FolderTakesFiles(card, error)) return DeleteResult::kCardNotWritable;
    RecordBlockMap map;
    if (!MapSet(card, lengths, &map, error)) return DeleteResult::kCardReadFailed;
    const DeleteResult check = CheckAgainstTable(map, table, count);
    if (check != DeleteResult::kOk) return check;
    if (!DeleteCheckedSet(card, lengths.size(), nullptr, error) || !FlushFolder(card, error))
        return DeleteResult::kCardDeleteFailed;
    return DeleteResult::kOk;
}

// The card's new set, written block after block, kBlocksPerRebuiltFile blocks to a file.
class RebuiltSet {
  public:
    RebuiltSet(const std::string& card, uint8_t* buffer, IoError* error)
        : card_(card), buffer_(buffer), flushes_(error), error_(error) {}

    // Appends |count| blocks of |in| from |offset| on.
    bool Append(File& in, uint64_t offset, uint32_t count) {
        while (count > 0) {
            if (out_.IsOpen() && inFile_ == kBlocksPerRebuiltFile) {
                if (!FinishFile()) return false;
                ++index_;
            }
            if (!out_.IsOpen()) {
                if (index_ >= kMaxDataFiles) return false;
                if (!out_.Create(DataFileName(card_, index_))) {
                    KeepFirstError(error_, out_.Error());
                    return false;
                }
                inFile_ = 0;
                writeback_.NewFile();
            }
            uint32_t n = std::min(count, kBlocksPerRebuiltFile - inFile_);
            uint64_t bytes = uint64_t{n} * kBlockSize;
            if (!CopyRange(in, offset, out_, bytes, buffer_, kCopyBufferBytes)) {
                KeepFirstError(error_, ErrorOf(in, out_));
                return false;
            }
            inFile_ += n;
            writeback_.Wrote(out_, LastLength());
            offset += bytes;
            count -= n;
        }
        return true;
    }
    // Flushes, closes and measures every file of the new set.
    bool Finish() { return out_.IsOpen() && FinishFile() && flushes_.FinishAll(); }
    unsigned LastIndex() const { return index_; }
    uint64_t LastLength() const { return uint64_t{inFile_} * kBlockSize; }

  private:
    bool FinishFile() { return flushes_.Add(std::move(out_), LastLength()); }

    std::string card_;
    uint8_t* buffer_;
    File out_;
    Writeback writeback_;
    PendingFlushes flushes_;
    IoError* error_;
    unsigned index_ = 0;
    uint32_t inFile_ = 0;
};

// Reads the temporary copies, keeping the last one opened.
class CopyReader {
  public:
    CopyReader(const std::string& temp, IoError* error) : temp_(temp), error_(error) {}
    // The open copy, or null when it does not open.
    File* Get(unsigned index) {
        if (index != index_ || !in_.IsOpen()) {
            index_ = index;
            if (!in_.OpenRead(DataFileName(temp_, index))) {
                KeepFirstError(error_, in_.Error());
                return nullptr;
            }
            in_.Advise(File::Access::kSequential);
        }
        return &in_;
    }
    IoError* Error() const { return error_; }

  private:
    std::string temp_;
    IoError* error_;
    File in_;
    unsigned index_ = ~0u;
};

// Writes one kept recording back from the copies, each block checked to be one of its own
// before it is copied.
bool WriteRecordBack(const std::vector<BlockPos>& blocks, uint32_t id, CopyReader& copies,
                     RebuiltSet& out, BlockProgress& progress) {
    for (size_t i = 0; i < blocks.size();) {
        const BlockPos& first = blocks[i];
        uint32_t run = 1;
        while (i + run < blocks.size() && run < kCopyBlocks && blocks[i + run].File == first.File &&
               blocks[i + run].Offset == first.Offset + uint64_t{run} * kBlockSize) {
            ++run;
        }
        File* in = copies.Get(first.File);
        if (!in) return false;
        for (uint32_t k = 0; k < run; ++k) {
            uint8_t header[kBlockHeaderSize];
            if (!in->ReadFull(first.Offset + uint64_t{k} * kBlockSize, header, sizeof header)) {
                KeepFirstError(copies.Error(), in->Error());
                return false;
            }
            if (!IsBlockHeaderValid(header) || ParseBlockHeader(header).RecordId != id)
                return false;
        }
        if (!out.Append(*in, first.Offset, run)) return false;
        progress.Add(run);
        i += run;
    }
    return true;
}

// Records in the header of the card's first block where the data now ends.
bool WriteEndOfData(const std::string& card, unsigned lastIndex, uint64_t lastLength,
                    IoError* error) {
    File file;
    uint8_t header[kBlockHeaderSize];
    bool ok = file.OpenReadWrite(DataFileName(card, 0)) && file.ReadFull(0, header, sizeof header);
    if (ok) {
        StoreLe32(header + kHeaderEndFileIndexOffset, lastIndex);
        StoreLe32(header + kHeaderEndFileLengthOffset, static_cast<uint32_t>(lastLength));
        StoreLe32(header + kHeaderCheckWordOffset, BlockCheckWord(header));
        ok = file.WriteAt(0, header, sizeof header) && file.Flush() && file.Close();
    }
    if (!ok) KeepFirstError(error, file.Error());
    return ok;
}

// Whether the card's set reads as the copies, file for file, byte for byte.
bool CardAsCopied(const std::string& card, const std::string& temp,
                  const std::vector<uint64_t>& lengths, uint8_t* buffer) {
    if (MeasureSet(card) != lengths) return false;
    for (unsigned j = 0; j < lengths.size(); ++j) {
        if (!SameDataFile(card, temp, j, lengths[j], /*exactLength=*/false, buffer, nullptr,
                          nullptr))
            return false;
    }
    return true;
}

// Removes the copies after a failure, whose reason stays the one told.
bool RemoveCopiesAfter(const std::string& temp, IoError* error) {
    IoError failure;
    const bool removed = RemoveDeletionCopies(temp, &failure);
    KeepFirstError(error, failure);
    return removed;
}

DeleteResult KeepCopies(const std::string& temp, DeleteResult result) {
    NoteCopies(temp);
    return result;
}

DeleteResult Rebuild(const std::string& card, const std::string& temp, JobControl& job,
                     uint64_t kept, IoError* error) {
    const RecordTable& table = TheRecordTable();
    const uint32_t count = table.Count.load();

    platform::FolderId tempId;
    if (!platform::FolderIdOf(temp, &tempId)) return DeleteResult::kTempFolderUnusable;
    // Copies of the same names in the card folder would truncate the files they copy.
    if (platform::SameFolder(card, temp)) return DeleteResult::kTempIsCardFolder;
    FolderLock cardLock;
    FolderLock tempLock;
    if (DeleteResult held = HoldFolders(card, &temp, &cardLock, &tempLock, error);
        held != DeleteResult::kOk)
        return held;
    // Measured under the hold: no other job changes the set from here on.
    const std::vector<uint64_t> lengths = MeasureSet(card);
    if (lengths.empty()) return DeleteResult::kNoCard;
    // They may be the only copy of recordings that an earlier deletion did not write back.
    if (AnyDataFile(temp) || DeletionCopiesListed(temp))
        return KeepCopies(temp, DeleteResult::kCopiesPresent);
    if (!NothingBehindTheSet(card, lengths.size(), error)) return DeleteResult::kFilesBehindGap;
    platform::VolumeId volume;
    if (!platform::VolumeIdOf(card, &volume)) return DeleteResult::kNoCard;
    // A card that cannot be written would be copied out whole only to fail at its first file.
    if (!platform::FolderTakesFiles(card, error)) return DeleteResult::kCardNotWritable;

    uint64_t setBytes = 0;
    for (uint64_t length : lengths) setBytes += length;
    struct statvfs fs;
    if (::statvfs(FolderPath(temp).c_str(), &fs) != 0) return DeleteResult::kTempFolderUnusable;
    if (uint64_t{fs.f_bavail} * fs.f_frsize < setBytes) return DeleteResult::kNoSpace;

    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kCopyBufferBytes);
    job.SetProgress(0, setBytes / kBlockSize + kept);
    BlockProgress progress{job};

    // Copy-out. Until it is complete and on the device the card is not touched.
    DeletionPhaseBegins(DeletionPhase::kCopyOut, setBytes);
    RecordBlockMap map;
    const bool copied = CopySet(card, temp, lengths, buffer.get(), &map, progress, error);
    const DeleteResult check =
        copied ? CheckAgainstTable(map, table, count) : DeleteResult::kCopyFailed;
    // The list of the copies goes with them: from here on it tells a later start that the copies
    // are whole, and, once it says so, that the card may lack what they hold.
    CopiesList list;
    list.lengths = lengths;
    list.hasVolume = true;
    list.device = volume.device;
    list.fsid = volume.fsid;
    list.uuid = volume.uuid;
    if (check != DeleteResult::kOk || !WriteDeletionCopiesList(temp, list, error)) {
        DiscardCopies(temp, error);
        NoteCopies(temp);
        return check != DeleteResult::kOk ? check : DeleteResult::kCopyFailed;
    }
    list.state = CopiesState::kRewriting;
    if (!WriteDeletionCopiesList(temp, list, error)) {
        // The card is untouched: the copies go only if the card still holds them.
        if (CardAsCopied(card, temp, lengths, buffer.get()) && RemoveCopiesAfter(temp, error))
            return DeleteResult::kCopyFailed;
        return KeepCopies(temp, DeleteResult::kCopyFailed);
    }

    // The card's set goes: exactly the files that were copied.
    DeletionPhaseBegins(DeletionPhase::kCardDelete, setBytes);
    bool firstRemoved = false;
    if (!DeleteCheckedSet(card, lengths.size(), &firstRemoved, error)) {
        if (!firstRemoved && CardAsCopied(card, temp, lengths, buffer.get()) &&
            RemoveCopiesAfter(temp, error)) {
            return DeleteResult::kCardUnchanged;
        }
        return KeepCopies(temp, DeleteResult::kCardDeleteFailed);
    }

    DeletionPhaseBegins(DeletionPhase::kWriteBack, kept * kBlockSize);
    RebuiltSet out(card, buffer.get(), error);
    CopyReader copies(temp, error);
    for (uint32_t i = 0; i < count; ++i) {
        const RecordInfo& record = table.Records[i];
        if (record.State != kRecordIdle) continue;
        if (!WriteRecordBack(map.Blocks(i), record.Id, copies, out, progress)) {
            return KeepCopies(temp, DeleteResult::kRebuildFailed);
        }
    }
    // No data file lay behind the old set, and the old set is gone: the new one overwrites
    // nothing that was not copied.
    if (!out.Finish()) return KeepCopies(temp, DeleteResult::kRebuildFailed);
    if (!WriteEndOfData(card, out.LastIndex(), out.LastLength(), error) ||
        !FlushFolder(card, error)) {
        return KeepCopies(temp, DeleteResult::kEndOfDataFailed);
    }
    // The new set is on the device; the copies are no longer needed. Their list turns finished
    // first, so that copies left by a stop half-way may still go on the program's word.
    DeletionPhaseBegins(DeletionPhase::kCopiesDelete, setBytes);
    bool removed = RemoveDeletionCopies(temp, error);
    DeletionPhaseBegins(DeletionPhase::kDone, 0);
    if (!removed) return KeepCopies(temp, DeleteResult::kCopiesNotRemoved);
    return DeleteResult::kOk;
}

}  // namespace

CleanResult CleanCard(const std::string& folder, IoError* error) {
    FolderLock lock;
    if (lock.Take(folder) == FolderLock::Result::kBusy) return CleanResult::kBusy;
    return DeleteDataFilesFrom(folder, 0, error) ? CleanResult::kCleaned : CleanResult::kFailed;
}

bool DeleteDataFiles(const std::string& folder, IoError* error) {
    switch (CleanCard(folder, error)) {
        case CleanResult::kCleaned:
            return true;
        case CleanResult::kBusy: {
            IoError busy;
            busy.op = platform::IoOp::kOpen;
            busy.code = EBUSY;
            busy.path = FolderPath(folder);
            KeepFirstError(error, busy);
            return false;
        }
        case CleanResult::kFailed:
            break;
    }
    return false;
}

DeleteResult DeleteRecords(const std::string& cardFolder, const std::string& tempFolder,
                           JobControl& job, IoError* error) {
    RecordTableHold hold;
    // Ended half-way, a deletion leaves the card without most of its records: a request to end
    // the program waits until it is done.
    const platform::TerminationHold signals;
    job.SetProgress(0, 0);
    SetCopiesFolder("");
    RecordTable& table = TheRecordTable();
    const uint32_t count = table.Count.load();
    uint64_t all = 0;
    uint64_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        all += table.Records[i].BlockCount;
        if (table.Records[i].State == kRecordIdle) kept += table.Records[i].BlockCount;
    }
    if (all == 0 || kept == all) return DeleteResult::kOk;
    if (!table.wholeCard.load()) return DeleteResult::kListIncomplete;
    if (kept == 0) return DeleteWholeSet(cardFolder, table, count, error);
    DeleteResult result = Rebuild(cardFolder, tempFolder, job, kept, error);
    table.Count = 0;
    return result;
}

DeleteResult DeleteRecords(const std::string& cardFolder, JobControl& job, IoError* error) {
    return DeleteRecords(cardFolder, kCurrentFolder, job, error);
}

std::string DeletionCopiesFolder() {
    std::lock_guard<std::mutex> lock(copies_mutex);
    return copies_folder;
}

void ResetDeletionState() {
    SetCopiesFolder("");
}

}  // namespace zopt
