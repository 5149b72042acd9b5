#include "recordings/delete_records.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/folders.h"
#include "platform/held_folder.h"
#include "platform/termination_hold.h"
#include "recordings/card_format.h"
#include "recordings/copies_check.h"
#include "recordings/copies_job.h"
#include "recordings/copies_list.h"
#include "recordings/copies_removal.h"
#include "recordings/data_files.h"
#include "recordings/data_set_copy.h"
#include "recordings/deletion_phases.h"
#include "recordings/listed_card.h"
#include "recordings/record_blocks.h"
#include "recordings/record_table.h"

namespace zopt {
namespace {

using platform::CopyRange;
using platform::EntryKind;
using platform::ErrorOf;
using platform::File;
using platform::HeldFolder;
using platform::IoError;
using platform::KeepFirstError;

// Everything one deletion works with: the two folders it holds from its start to its end, the
// record table, and what it tells.
struct Deletion {
    HeldFolder card;
    HeldFolder temp;
    DeleteOutcome& told;
    IoError* error = &told.error;

    // The result of a step after which the copies stay, and the user is told where.
    DeleteResult KeepCopies(DeleteResult result) const {
        if (AnyDataFile(temp) || CopiesListed(temp)) told.copiesFolder = CopiesFolderPath(temp);
        return result;
    }
};

// Whether the card's files began to go: the card holds another set, or part of one, from then on.
bool CardWasRewritten(DeleteResult result) {
    switch (result) {
        case DeleteResult::kOk:
        case DeleteResult::kCardDeleteFailed:
        case DeleteResult::kRebuildFailed:
        case DeleteResult::kEndOfDataFailed:
        case DeleteResult::kCardGone:
        case DeleteResult::kReadBackDiffers:
        case DeleteResult::kWorkingFolderMoved:
        case DeleteResult::kCopiesNotRemoved:
            return true;
        default:
            return false;
    }
}

// Holds the working folder (when |temp| is given) and the card folder against a second deletion,
// restore or clean; kOk, or why not.
DeleteResult HoldFolders(const std::string& card, const std::string* temp, Deletion& d) {
    if (temp != nullptr) {
        switch (d.temp.Take(*temp, d.error)) {
            case HeldFolder::Result::kHeld:
                break;
            case HeldFolder::Result::kBusy:
                return DeleteResult::kBusy;
            case HeldFolder::Result::kFailed:
                return DeleteResult::kTempFolderUnusable;
        }
    }
    switch (d.card.Take(card, d.error)) {
        case HeldFolder::Result::kHeld:
            break;
        case HeldFolder::Result::kBusy:
            return DeleteResult::kBusy;
        case HeldFolder::Result::kFailed:
            return DeleteResult::kNoCard;
    }
    return DeleteResult::kOk;
}

// What the deletion must find before it touches anything: a set, no link among its data files,
// and nothing behind it. A data file behind the set's end was never read by the scan, so that a
// deletion by the list would drop or overwrite what it holds; the name that ends the set counts
// too (a folder, a link to nowhere): the rebuilt set may reach that number and would fail there,
// after the card's files went.
DeleteResult CheckTheSet(const HeldFolder& card, std::vector<uint64_t>* lengths, IoError* error) {
    *lengths = MeasureSet(card);
    if (lengths->empty()) {
        const platform::Entry first = card.Look(DataFileLeaf(0));
        if (first.kind != EntryKind::kLink) {
            IoError missing =
                platform::IoErrorOf(platform::IoOp::kOpen, ENOENT, card.PathOf(DataFileLeaf(0)));
            if (first.kind != EntryKind::kMissing) missing.code = platform::kErrorNotRegularFile;
            KeepFirstError(error, missing);
            return DeleteResult::kNoCard;
        }
    }
    const int linked = FirstLinkedDataFile(card, /*namesOtherFiles=*/false);
    if (linked >= 0) {
        KeepFirstError(error,
                       platform::IoErrorOf(platform::IoOp::kOpen, platform::kErrorNotRegularFile,
                                           card.PathOf(DataFileLeaf(static_cast<unsigned>(linked))),
                                           platform::FileKind::kLink));
        return DeleteResult::kLinkedFile;
    }
    const unsigned count = static_cast<unsigned>(lengths->size());
    if (FirstDataFileFrom(card, count) < 0) return DeleteResult::kOk;
    IoError gap =
        platform::IoErrorOf(platform::IoOp::kOpen, ENOENT, card.PathOf(DataFileLeaf(count)));
    if (card.Look(DataFileLeaf(count)).kind != EntryKind::kMissing)
        gap.code = platform::kErrorNotRegularFile;
    KeepFirstError(error, gap);
    return DeleteResult::kFilesBehindGap;
}

// Maps the recordings' blocks of the set from their headers, without copying anything.
bool MapSet(const HeldFolder& card, const std::vector<uint64_t>& lengths, RecordBlockMap* map,
            IoError* error) {
    for (size_t j = 0; j < lengths.size(); ++j) {
        File in;
        if (!in.OpenReadIn(card, DataFileLeaf(static_cast<unsigned>(j)))) {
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
    if (!map.MatchesTable(table.Records, table.Identities, count))
        return DeleteResult::kCardChanged;
    return DeleteResult::kOk;
}

// Whether the card held is the one listed, before anything is read in full or changed: kOk, or
// why not.
DeleteResult CheckListed(const HeldFolder& card, const RecordTable& table, uint32_t count,
                         IoError* error) {
    switch (CheckListedCard(card, table, count, error)) {
        case ListedCard::kSame:
            return DeleteResult::kOk;
        case ListedCard::kOther:
            return DeleteResult::kNotListedCard;
        case ListedCard::kUnreadable:
            break;
    }
    return DeleteResult::kCardReadFailed;
}

// Deletes exactly the |count| files of the card's set that were checked or copied. A file that is
// already gone was not removed by the deletion: the card's folder changed under it. |*removed|
// (when given) tells whether any went.
bool DeleteCheckedSet(HeldFolder& card, size_t count, bool* removed, IoError* error) {
    for (unsigned j = 0; j < count; ++j) {
        IoError failure;
        if (!card.Remove(DataFileLeaf(j), &failure)) {
            if (failure.code == ENOENT) failure.code = platform::kErrorFolderChanged;
            KeepFirstError(error, failure);
            return false;
        }
        if (removed != nullptr) *removed = true;
    }
    return true;
}

// Every record selected: nothing is kept, so nothing is copied, but the card is checked against
// the list all the same; a record that the list does not show must not go with the others.
DeleteResult DeleteWholeSet(const std::string& card, const RecordTable& table, uint32_t count,
                            JobControl& job, Deletion& d) {
    if (DeleteResult held = HoldFolders(card, nullptr, d); held != DeleteResult::kOk) return held;
    std::vector<uint64_t> lengths;
    if (DeleteResult set = CheckTheSet(d.card, &lengths, d.error); set != DeleteResult::kOk)
        return set;
    if (DeleteResult listed = CheckListed(d.card, table, count, d.error);
        listed != DeleteResult::kOk)
        return listed;
    if (!d.card.TakesFiles(d.error)) return DeleteResult::kCardNotWritable;
    RecordBlockMap map;
    if (!MapSet(d.card, lengths, &map, d.error)) return DeleteResult::kCardReadFailed;
    const DeleteResult check = CheckAgainstTable(map, table, count);
    if (check != DeleteResult::kOk) return check;
    DeletionPhaseBegins(job, DeletionPhase::kCardDelete, 0);
    if (!DeleteCheckedSet(d.card, lengths.size(), nullptr, d.error) || !d.card.Flush(d.error))
        return DeviceGone(*d.error) ? DeleteResult::kCardGone : DeleteResult::kCardDeleteFailed;
    if (!d.card.StillNamed()) {
        KeepFirstError(d.error, FolderGone(d.card));
        return DeleteResult::kCardGone;
    }
    return DeleteResult::kOk;
}

// A stretch of the new set and the stretch of the copies it was written from.
struct RebuiltRun {
    unsigned cardFile = 0;
    uint64_t cardOffset = 0;
    unsigned copyFile = 0;
    uint64_t copyOffset = 0;
    uint64_t bytes = 0;
};

// The card's new set, written block after block, kBlocksPerRebuiltFile blocks to a file, each a
// new file: the old set is gone, and a name taken meanwhile is not the card's.
class RebuiltSet {
  public:
    RebuiltSet(HeldFolder& card, uint8_t* buffer, IoError* error)
        : card_(card), buffer_(buffer), flushes_(error), error_(error) {}

    // Appends |count| blocks of |in|, copy |copyFile|, from |offset| on.
    bool Append(File& in, unsigned copyFile, uint64_t offset, uint32_t count) {
        while (count > 0) {
            if (out_.IsOpen() && inFile_ == kBlocksPerRebuiltFile) {
                if (!FinishFile()) return false;
                ++index_;
            }
            if (!out_.IsOpen()) {
                if (index_ >= kMaxDataFiles) return false;
                if (!out_.CreateNewIn(card_, DataFileLeaf(index_))) {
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
            runs_.push_back(RebuiltRun{index_, LastLength(), copyFile, offset, bytes});
            inFile_ += n;
            writeback_.Wrote(out_, LastLength());
            offset += bytes;
            count -= n;
        }
        return true;
    }
    // Flushes, measures and closes every file of the new set.
    bool Finish() { return out_.IsOpen() && FinishFile() && flushes_.FinishAll(); }
    unsigned LastIndex() const { return index_; }
    uint64_t LastLength() const { return uint64_t{inFile_} * kBlockSize; }
    // Where each stretch of the new set came from, in the set's order.
    const std::vector<RebuiltRun>& Runs() const { return runs_; }

  private:
    bool FinishFile() { return flushes_.Add(std::move(out_), LastLength()); }

    HeldFolder& card_;
    uint8_t* buffer_;
    File out_;
    Writeback writeback_;
    PendingFlushes flushes_;
    IoError* error_;
    std::vector<RebuiltRun> runs_;
    unsigned index_ = 0;
    uint32_t inFile_ = 0;
};

// Reads the temporary copies, keeping the last one opened.
class CopyReader {
  public:
    CopyReader(const HeldFolder& temp, IoError* error) : temp_(temp), error_(error) {}
    // The open copy, or null when it does not open.
    File* Get(unsigned index) {
        if (index != index_ || !in_.IsOpen()) {
            index_ = index;
            if (!in_.OpenReadIn(temp_, DataFileLeaf(index))) {
                KeepFirstError(error_, in_.Error());
                return nullptr;
            }
            in_.Advise(File::Access::kSequential);
        }
        return &in_;
    }
    IoError* Error() const { return error_; }

  private:
    const HeldFolder& temp_;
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
        if (!out.Append(*in, first.File, first.Offset, run)) return false;
        progress.Add(run);
        i += run;
    }
    return true;
}

// Sets the end-of-data fields of the header of the card's first block, and its check word.
void StampEndOfData(uint8_t* header, unsigned lastIndex, uint64_t lastLength) {
    StoreLe32(header + kHeaderEndFileIndexOffset, lastIndex);
    StoreLe32(header + kHeaderEndFileLengthOffset, static_cast<uint32_t>(lastLength));
    StoreLe32(header + kHeaderCheckWordOffset, BlockCheckWord(header));
}

// Records in the header of the card's first block where the data now ends.
bool WriteEndOfData(HeldFolder& card, unsigned lastIndex, uint64_t lastLength, IoError* error) {
    File file;
    uint8_t header[kBlockHeaderSize];
    bool ok =
        file.OpenReadWriteIn(card, DataFileLeaf(0)) && file.ReadFull(0, header, sizeof header);
    if (ok) {
        StampEndOfData(header, lastIndex, lastLength);
        ok = file.WriteAt(0, header, sizeof header) && file.Flush() && file.Close();
    }
    if (!ok) KeepFirstError(error, file.Error());
    return ok;
}

// Reads the new set back from the device against the copies each stretch was written from, the
// first header as the end of the data stamped it. A card that takes writes it does not keep (a
// worn or a counterfeit one) is found here, while the copies still hold every kept recording.
bool ReadBackRebuilt(const HeldFolder& card, const RebuiltSet& out, CopyReader& copies,
                     uint8_t* buffer, BlockProgress& progress, IoError* error) {
    const std::vector<RebuiltRun>& runs = out.Runs();
    const size_t half = kCopyBufferBytes / 2;
    uint8_t* const expected = buffer + half;
    File back;
    for (size_t r = 0; r < runs.size(); ++r) {
        const RebuiltRun& run = runs[r];
        if (!back.IsOpen() || r == 0 || runs[r - 1].cardFile != run.cardFile) {
            if (!back.OpenReadIn(card, DataFileLeaf(run.cardFile))) {
                KeepFirstError(error, back.Error());
                return false;
            }
            // The file was flushed: its pages go, and the reads come from the device.
            back.Advise(File::Access::kFromDevice);
            back.Advise(File::Access::kSequential);
            const uint64_t length = run.cardFile == out.LastIndex()
                                        ? out.LastLength()
                                        : uint64_t{kBlocksPerRebuiltFile} * kBlockSize;
            uint64_t size = 0;
            if (!back.Size(&size) || size != length) {
                KeepFirstError(
                    error, platform::IoErrorOf(platform::IoOp::kRead, platform::kErrorCopyDiffers,
                                               back.Path()));
                return false;
            }
        }
        File* in = copies.Get(run.copyFile);
        if (in == nullptr) return false;
        for (uint64_t done = 0; done < run.bytes;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(half, run.bytes - done));
            const uint64_t at = run.cardOffset + done;
            if (!back.ReadFull(at, buffer, n) ||
                !in->ReadFull(run.copyOffset + done, expected, n)) {
                KeepFirstError(error, back.Error().Failed() ? back.Error() : in->Error());
                return false;
            }
            if (run.cardFile == 0 && at == 0)
                StampEndOfData(expected, out.LastIndex(), out.LastLength());
            if (std::memcmp(buffer, expected, n) != 0) {
                IoError differs = platform::IoErrorOf(platform::IoOp::kRead,
                                                      platform::kErrorCopyDiffers, back.Path());
                differs.offset = static_cast<int64_t>(at);
                KeepFirstError(error, differs);
                return false;
            }
            done += n;
            progress.Add(n / kBlockSize);
        }
    }
    return true;
}

// Removes this deletion's copies while the card, untouched, still holds every block of them.
// The reason of the failure that led here stays the one told.
bool DropCopiesHeldByTheCard(Deletion& d, const CopiesList& list) {
    const CardAgainstCopies check = CheckCardAgainstCopies(
        d.card, d.temp, static_cast<unsigned>(list.lengths.size()), CheckDepth::kBytes, nullptr);
    if (!check.CopiesOnCard()) return false;
    IoError failure;
    const bool removed = RemoveListedCopies(d.temp, list, nullptr, &failure);
    KeepFirstError(d.error, failure);
    return removed;
}

// After a failure once the card's files began to go: the card that went away, the working folder
// that moved, or the step.
DeleteResult CardStep(Deletion& d, const CopiesList& list, DeleteResult step) {
    switch (WhichFolderWent(d.card, d.temp, list, *d.error)) {
        case FolderAway::kCard:
            if (!d.card.StillNamed()) d.told.error = FolderGone(d.card);
            return d.KeepCopies(DeleteResult::kCardGone);
        case FolderAway::kWorkingFolder:
            KeepFirstError(d.error, FolderMoved(d.temp));
            return d.KeepCopies(DeleteResult::kWorkingFolderMoved);
        case FolderAway::kNone:
            break;
    }
    return d.KeepCopies(step);
}

DeleteResult Rebuild(const std::string& card, const std::string& temp, JobControl& job,
                     uint64_t kept, Deletion& d) {
    const RecordTable& table = TheRecordTable();
    const uint32_t count = table.Count.load();

    // Copies of the same names in the card folder would be the files they copy.
    if (platform::SameFolder(card, temp)) return DeleteResult::kTempIsCardFolder;
    if (DeleteResult held = HoldFolders(card, &temp, d); held != DeleteResult::kOk) return held;
    if (d.card.Is(d.temp)) return DeleteResult::kTempIsCardFolder;
    // Measured under the hold: no other job changes the set from here on.
    std::vector<uint64_t> lengths;
    if (DeleteResult set = CheckTheSet(d.card, &lengths, d.error); set != DeleteResult::kOk)
        return set;
    if (DeleteResult listed = CheckListed(d.card, table, count, d.error);
        listed != DeleteResult::kOk)
        return listed;
    // They may be the only copy of recordings that an earlier deletion did not write back: the
    // user is told what they are, as at a start.
    if (AnyDataFile(d.temp) || CopiesListed(d.temp)) {
        d.told.copies = ExamineLeftCopies(d.card, d.temp, &job);
        return d.KeepCopies(DeleteResult::kCopiesPresent);
    }
    platform::VolumeId volume;
    if (!d.card.Volume(&volume)) return DeleteResult::kNoCard;
    // A card that cannot be written would be copied out whole only to fail at its first file.
    if (!d.card.TakesFiles(d.error)) return DeleteResult::kCardNotWritable;

    uint64_t setBytes = 0;
    for (uint64_t length : lengths) setBytes += length;
    uint64_t freeBytes = 0;
    if (!d.temp.FreeBytes(&freeBytes)) return DeleteResult::kTempFolderUnusable;
    if (freeBytes < setBytes) return DeleteResult::kNoSpace;

    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kCopyBufferBytes);
    // The bar counts the blocks copied out, written back and read back.
    job.SetProgress(0, setBytes / kBlockSize + 2 * kept);
    BlockProgress progress{job};

    // Copy-out. Until it is complete and on the device the card is not touched.
    DeletionPhaseBegins(job, DeletionPhase::kCopyOut, setBytes);
    RecordBlockMap map;
    size_t made = 0;
    const bool copied = CopySet(d.card, d.temp, lengths, CopyInto::kNewFiles, buffer.get(), &map,
                                progress, d.error, &made);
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
    if (check != DeleteResult::kOk || !WriteCopiesList(d.temp, list, d.error)) {
        // The card is untouched and the copies it made are this deletion's own, each a new file:
        // they go, as far as they got.
        CopiesList own;
        for (unsigned j = 0; j < made; ++j) {
            const platform::Entry entry = d.temp.Look(DataFileLeaf(j));
            if (entry.kind != EntryKind::kRegular) break;
            own.lengths.push_back(entry.size);
        }
        IoError failure;
        if (!own.lengths.empty() || CopiesListed(d.temp))
            RemoveListedCopies(d.temp, own, nullptr, &failure);
        KeepFirstError(d.error, failure);
        d.KeepCopies(DeleteResult::kCopyFailed);
        return check != DeleteResult::kOk ? check : DeleteResult::kCopyFailed;
    }
    list.state = CopiesState::kRewriting;
    if (!WriteCopiesList(d.temp, list, d.error)) {
        // The card is untouched: the copies go only if the card still holds them.
        if (DropCopiesHeldByTheCard(d, list)) return DeleteResult::kCopyFailed;
        return d.KeepCopies(DeleteResult::kCopyFailed);
    }

    // The card's set goes: exactly the files that were copied.
    DeletionPhaseBegins(job, DeletionPhase::kCardDelete, setBytes);
    bool firstRemoved = false;
    if (!DeleteCheckedSet(d.card, lengths.size(), &firstRemoved, d.error)) {
        if (!firstRemoved && DropCopiesHeldByTheCard(d, list)) return DeleteResult::kCardUnchanged;
        return CardStep(d, list, DeleteResult::kCardDeleteFailed);
    }

    DeletionPhaseBegins(job, DeletionPhase::kWriteBack, kept * kBlockSize);
    RebuiltSet out(d.card, buffer.get(), d.error);
    CopyReader copies(d.temp, d.error);
    for (uint32_t i = 0; i < count; ++i) {
        const RecordInfo& record = table.Records[i];
        if (record.State != kRecordIdle) continue;
        if (!WriteRecordBack(map.Blocks(i), record.Id, copies, out, progress))
            return CardStep(d, list, DeleteResult::kRebuildFailed);
    }
    // No data file lay behind the old set, and the old set is gone: the new one overwrites
    // nothing that was not copied.
    if (!out.Finish()) return CardStep(d, list, DeleteResult::kRebuildFailed);
    if (!WriteEndOfData(d.card, out.LastIndex(), out.LastLength(), d.error) ||
        !d.card.Flush(d.error))
        return CardStep(d, list, DeleteResult::kEndOfDataFailed);
    DeletionPhaseBegins(job, DeletionPhase::kReadBack, kept * kBlockSize);
    if (!ReadBackRebuilt(d.card, out, copies, buffer.get(), progress, d.error))
        return CardStep(d, list, DeleteResult::kReadBackDiffers);
    // The new set is on the device, if the folder written is still the card's: only then are the
    // copies no longer needed. Their list turns finished first, so that copies left by a stop
    // half-way may still go on the program's word.
    if (!FoldersStillThere(d.card, d.temp, list)) {
        const DeleteResult went = CardStep(d, list, DeleteResult::kCardGone);
        KeepFirstError(d.error, FolderGone(d.card));
        return went;
    }
    DeletionPhaseBegins(job, DeletionPhase::kCopiesDelete, setBytes);
    const bool removed = RemoveListedCopies(d.temp, list, nullptr, d.error);
    DeletionPhaseBegins(job, DeletionPhase::kDone, 0);
    if (!removed) return d.KeepCopies(DeleteResult::kCopiesNotRemoved);
    return DeleteResult::kOk;
}

}  // namespace

DeleteResult DeleteRecords(const std::string& cardFolder, const std::string& tempFolder,
                           JobControl& job, DeleteOutcome* outcome) {
    RecordTableHold hold;
    // Ended half-way, a deletion leaves the card without most of its records: a request to end
    // the program waits until it is done.
    const platform::TerminationHold signals;
    job.SetProgress(0, 0);
    DeleteOutcome unseen;
    Deletion d{HeldFolder(), HeldFolder(), outcome != nullptr ? *outcome : unseen};
    d.told = DeleteOutcome{};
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
    if (kept == 0) return DeleteWholeSet(cardFolder, table, count, job, d);
    const DeleteResult result = Rebuild(cardFolder, tempFolder, job, kept, d);
    // Once the card's files went, the table stands for records no more.
    if (CardWasRewritten(result)) table.Count = 0;
    return result;
}

}  // namespace zopt
