/*
 * Copies a numbered set of files between two held folders and compares files of two such sets.
 * CopySet opens each source and target, moves the bytes stretch by stretch while Writeback starts
 * the device on them, and hands the written file to PendingFlushes, which flushes, measures and
 * closes it a few files later. A copy therefore counts only once CopySet has returned true, after
 * the last flush of files and folder. SameDataFile is a separate pass that reads both sides again.
 */
#include "recordings/data_set_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/folder_guard.h"
#include "recordings/data_files.h"
#include "recordings/record_blocks.h"

namespace zopt {
namespace {

using platform::File;
using platform::IoError;
using platform::KeepFirstError;

// Files written in full whose flush waits while the next ones are written, so that the device
// works on them meanwhile; at most this many are held open.
constexpr size_t kMaxPendingFlushes = 4;

}  // namespace

// A rest shorter than a stretch is not started here but waits for the file's flush: of 20 MiB, the
// stretches ending at 8 and 16 MiB are started and the last 4 MiB are not.
void Writeback::Wrote(File& file, uint64_t end) {
    if (end - started_ >= kCopyStretch) {
        file.StartWriteback(started_, end - started_);
        started_ = end;
    }
}

bool PendingFlushes::Add(File file, uint64_t length) {
    pending_.push_back(Pending{std::move(file), length});
    // The fifth file makes the oldest finish first, so false may be about an earlier file than the
    // one just added.
    return pending_.size() <= kMaxPendingFlushes || FinishOldest();
}

bool PendingFlushes::FinishAll() {
    while (!pending_.empty()) {
        if (!FinishOldest()) return false;
    }
    return true;
}

bool PendingFlushes::FinishOldest() {
    Pending& p = pending_.front();
    uint64_t size = 0;
    bool ok = p.file.Flush();
    // Measured through the descriptor: the name may lead elsewhere by now.
    const bool measured = ok && p.file.Size(&size);
    // Closing comes after measuring, which needs the open descriptor, and its own failure counts
    // like a failed flush.
    ok = ok && p.file.Close();
    if (!ok) {
        KeepFirstError(error_, p.file.Error());
    } else if (!measured || size != p.length) {
        // A file that came out of another length than was written.
        KeepFirstError(error_, platform::IoErrorOf(platform::IoOp::kWrite, EIO, p.file.Path()));
        ok = false;
    }
    // Ends the life of what p refers to, so it must follow the last use of p.
    pending_.pop_front();
    return ok;
}

namespace {

// Opens data file |index| of |to| to receive a copy of |in|: a new file, or the file there,
// found to be no other name of |in| (nor of any other file) before it is emptied.
bool OpenTarget(platform::HeldFolder& to, unsigned index, CopyInto into, const File& in, File* out,
                IoError* error) {
    const std::string name = DataFileLeaf(index);
    if (into == CopyInto::kNewFiles) {
        if (out->CreateNewIn(to, name)) return true;
        KeepFirstError(error, out->Error());
        return false;
    }
    if (!out->OpenWriteIn(to, name)) {
        KeepFirstError(error, out->Error());
        return false;
    }
    // Both identities come from the open files, so a name that changes meanwhile cannot mislead
    // the comparison.
    platform::FileId source;
    platform::FileId target;
    uint64_t links = 0;
    if (!in.Identity(&source) || !out->Identity(&target, &links)) {
        KeepFirstError(error, platform::IoErrorOf(platform::IoOp::kOpen, EIO, out->Path()));
        return false;
    }
    // Another name of the source has more than one link as well; testing this first gives it the
    // more exact error.
    if (source.device == target.device && source.inode == target.inode) {
        KeepFirstError(error, platform::IoErrorOf(platform::IoOp::kCreate, platform::kErrorSameFile,
                                                  out->Path()));
        return false;
    }
    if (links > 1) {
        KeepFirstError(error,
                       platform::IoErrorOf(platform::IoOp::kCreate, platform::kErrorNotRegularFile,
                                           out->Path(), platform::FileKind::kLink));
        return false;
    }
    // Emptying also drops the tail of a longer old file, which would otherwise make the measured
    // length differ in FinishOldest.
    if (out->Truncate(0)) return true;
    KeepFirstError(error, out->Error());
    return false;
}

}  // namespace

bool CopySet(const platform::HeldFolder& from, platform::HeldFolder& to,
             const std::vector<uint64_t>& lengths, CopyInto into, uint8_t* buffer,
             RecordBlockMap* map, BlockProgress& progress, IoError* error, size_t* received) {
    if (received != nullptr) *received = 0;
    // Each copy would be emptied before it is read.
    if (from.Is(to)) {
        KeepFirstError(error, platform::IoErrorOf(platform::IoOp::kCreate, EEXIST,
                                                  to.PathOf(DataFileLeaf(0))));
        return false;
    }
    // A return before FinishAll leaves queued files unfinished, so after false even files written
    // in full are not known to be stored.
    PendingFlushes flushes(error);
    for (size_t j = 0; j < lengths.size(); ++j) {
        const unsigned index = static_cast<unsigned>(j);
        File in;
        if (!in.OpenReadIn(from, DataFileLeaf(index))) {
            KeepFirstError(error, in.Error());
            return false;
        }
        in.Advise(File::Access::kSequential);
        File out;
        if (!OpenTarget(to, index, into, in, &out, error)) return false;
        // Set before the first byte is written, so a half-written file counts; when OpenTarget
        // refuses file 2, the count stays 2, for files 0 and 1.
        if (received != nullptr) *received = j + 1;
        Writeback writeback;
        for (uint64_t offset = 0; offset < lengths[j];) {
            // A file of 150 blocks goes in stretches of 64, 64 and 22 blocks.
            uint64_t n = std::min(kCopyStretch, lengths[j] - offset);
            if (!CopyRange(in, offset, out, n, buffer, kCopyBufferBytes)) {
                KeepFirstError(error, ErrorOf(in, out));
                return false;
            }
            // Steps from block start to block start, which holds as long as the lengths are whole
            // blocks, as MeasureSet gives them.
            for (uint64_t b = offset; map != nullptr && b < offset + n; b += kBlockSize) {
                uint8_t header[kBlockHeaderSize];
                if (!in.ReadFull(b, header, sizeof header)) {
                    KeepFirstError(error, in.Error());
                    return false;
                }
                map->TakeBlock(header, BlockPos{static_cast<uint16_t>(j), b});
            }
            offset += n;
            writeback.Wrote(out, offset);
            progress.Add(n / kBlockSize);
        }
        if (map != nullptr) map->EndFile();
        if (!flushes.Add(std::move(out), lengths[j])) return false;
    }
    // The map is complete before the last files are flushed, so a finished map does not yet mean a
    // successful copy.
    if (map != nullptr) map->Finish();
    return flushes.FinishAll() && to.Flush(error);
}

bool SameDataFile(const platform::HeldFolder& a, const platform::HeldFolder& b, unsigned index,
                  uint64_t length, bool exactLength, uint8_t* buffer, BlockProgress* progress,
                  IoError* error) {
    File first;
    File second;
    if (!first.OpenReadIn(a, DataFileLeaf(index)) || !second.OpenReadIn(b, DataFileLeaf(index))) {
        KeepFirstError(error, first.Error().Failed() ? first.Error() : second.Error());
        return false;
    }
    first.Advise(File::Access::kFromDevice);
    uint64_t size = 0;
    if (exactLength && (!first.Size(&size) || size != length)) {
        KeepFirstError(error, platform::IoErrorOf(platform::IoOp::kRead,
                                                  platform::kErrorCopyDiffers, first.Path()));
        return false;
    }
    // Each side gets 512 KiB of the buffer, four blocks a pass, so progress still moves in whole
    // blocks.
    const size_t half = kCopyBufferBytes / 2;
    for (uint64_t offset = 0; offset < length;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(half, length - offset));
        if (!first.ReadFull(offset, buffer, n) || !second.ReadFull(offset, buffer + half, n)) {
            KeepFirstError(error, first.Error().Failed() ? first.Error() : second.Error());
            return false;
        }
        if (std::memcmp(buffer, buffer + half, n) != 0) {
            IoError differs = platform::IoErrorOf(platform::IoOp::kRead,
                                                  platform::kErrorCopyDiffers, first.Path());
            // This is the start of the compared piece, not the differing byte: a difference at
            // byte 600000 is reported at 524288.
            differs.offset = static_cast<int64_t>(offset);
            KeepFirstError(error, differs);
            return false;
        }
        offset += n;
        if (progress != nullptr) progress->Add(n / kBlockSize);
    }
    return true;
}

}  // namespace zopt
