#include "recordings/data_set_copy.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/folder_guard.h"
#include "recordings/record_blocks.h"

namespace zopt {
namespace {

using platform::File;
using platform::IoError;
using platform::KeepFirstError;

// Files written in full whose flush waits while the next ones are written, so that the device
// works on them meanwhile; at most this many are held open.
constexpr size_t kMaxPendingFlushes = 4;

bool SizeIs(const std::string& path, uint64_t size) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) == size;
}

// The error of a step that failed without a system error: a file that came out of another length
// than was written.
IoError WrongLength(const std::string& path) {
    IoError e;
    e.op = platform::IoOp::kWrite;
    e.code = EIO;
    e.path = path;
    return e;
}

}  // namespace

void Writeback::Wrote(File& file, uint64_t end) {
    if (end - started_ >= kCopyStretch) {
        file.StartWriteback(started_, end - started_);
        started_ = end;
    }
}

bool PendingFlushes::Add(File file, uint64_t length) {
    pending_.push_back(Pending{std::move(file), length});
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
    bool ok = p.file.Flush() && p.file.Close();
    if (!ok) {
        KeepFirstError(error_, p.file.Error());
    } else if (!SizeIs(p.file.Path(), p.length)) {
        KeepFirstError(error_, WrongLength(p.file.Path()));
        ok = false;
    }
    pending_.pop_front();
    return ok;
}

std::vector<uint64_t> MeasureSet(const std::string& folder) {
    std::vector<uint64_t> lengths;
    for (unsigned i = 0; i < kMaxDataFiles; ++i) {
        uint64_t size = 0;
        if (!platform::RegularFileSize(DataFileName(folder, i), &size)) break;
        lengths.push_back(size / kBlockSize * kBlockSize);
    }
    return lengths;
}

bool CopySet(const std::string& from, const std::string& to, const std::vector<uint64_t>& lengths,
             uint8_t* buffer, RecordBlockMap* map, BlockProgress& progress, IoError* error) {
    // Each copy would be created, that is emptied, before it is read.
    if (platform::SameFolder(from, to)) {
        IoError e;
        e.op = platform::IoOp::kCreate;
        e.code = EEXIST;
        e.path = DataFileName(to, 0);
        KeepFirstError(error, e);
        return false;
    }
    PendingFlushes flushes(error);
    for (size_t j = 0; j < lengths.size(); ++j) {
        File in;
        if (!in.OpenRead(DataFileName(from, static_cast<unsigned>(j)))) {
            KeepFirstError(error, in.Error());
            return false;
        }
        in.Advise(File::Access::kSequential);
        File out;
        if (!out.Create(DataFileName(to, static_cast<unsigned>(j)))) {
            KeepFirstError(error, out.Error());
            return false;
        }
        Writeback writeback;
        for (uint64_t offset = 0; offset < lengths[j];) {
            uint64_t n = std::min(kCopyStretch, lengths[j] - offset);
            if (!CopyRange(in, offset, out, n, buffer, kCopyBufferBytes)) {
                KeepFirstError(error, ErrorOf(in, out));
                return false;
            }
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
    if (map != nullptr) map->Finish();
    return flushes.FinishAll() && platform::FlushFolder(to, error);
}

bool SameDataFile(const std::string& a, const std::string& b, unsigned index, uint64_t length,
                  bool exactLength, uint8_t* buffer, BlockProgress* progress, IoError* error) {
    File first;
    File second;
    if (!first.OpenRead(DataFileName(a, index)) || !second.OpenRead(DataFileName(b, index))) {
        KeepFirstError(error, first.Error().Failed() ? first.Error() : second.Error());
        return false;
    }
    first.Advise(File::Access::kFromDevice);
    uint64_t size = 0;
    if (exactLength && (!first.Size(&size) || size != length)) return false;
    const size_t half = kCopyBufferBytes / 2;
    for (uint64_t offset = 0; offset < length;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(half, length - offset));
        if (!first.ReadFull(offset, buffer, n) || !second.ReadFull(offset, buffer + half, n)) {
            KeepFirstError(error, first.Error().Failed() ? first.Error() : second.Error());
            return false;
        }
        if (std::memcmp(buffer, buffer + half, n) != 0) return false;
        offset += n;
        if (progress != nullptr) progress->Add(n / kBlockSize);
    }
    return true;
}

bool AnyDataFile(const std::string& folder) {
    for (unsigned i = 0; i < kMaxDataFiles; ++i) {
        if (platform::PathExists(DataFileName(folder, i))) return true;
    }
    return false;
}

}  // namespace zopt
