#pragma once
// Copying a folder's set of data files into another folder, block for block: the deletion copies
// the card's set out before it touches the card, and the restore copies those copies back. Every
// copy is flushed, measured and closed, and the receiving folder flushed, before the copy counts
// as made: the other side may be deleted right after it. Both folders are the ones the job holds
// (held_folder.h), reached through their descriptors.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/held_folder.h"
#include "platform/io_error.h"
#include "platform/job_control.h"
#include "recordings/card_format.h"

namespace zopt {

class RecordBlockMap;

// Copies go in stretches of 8 MiB, inside the kernel where it can; the 1 MiB buffer carries them
// where it cannot. A stretch is also what the device is set to work on at once, and the most
// blocks a progress step covers.
inline constexpr uint32_t kCopyBlocks = 64;
inline constexpr uint64_t kCopyStretch = uint64_t{kCopyBlocks} * kBlockSize;
inline constexpr size_t kCopyBufferBytes = size_t{1} << 20;

// Starts the device on each stretch as soon as it is written.
class Writeback {
  public:
    void Wrote(platform::File& file, uint64_t end);
    void NewFile() { started_ = 0; }

  private:
    uint64_t started_ = 0;
};

// Files written in full, flushed, closed and measured later: the oldest when too many wait, all
// of them before any step that relies on them being on the device.
class PendingFlushes {
  public:
    explicit PendingFlushes(platform::IoError* error) : error_(error) {}
    bool Add(platform::File file, uint64_t length);
    bool FinishAll();

  private:
    struct Pending {
        platform::File file;
        uint64_t length;
    };
    bool FinishOldest();
    std::deque<Pending> pending_;
    platform::IoError* error_;
};

// Blocks done of a job that counts blocks.
struct BlockProgress {
    JobControl& job;
    uint64_t done = 0;

    void Add(uint64_t blocks) {
        done += blocks;
        job.SetDone(done);
    }
};

// How the receiving folder takes the set: the deletion's copies are new files, never written
// into a file that was there; the card's files are written over in place, each only after it
// was found to be no other name of the file it is copied from.
enum class CopyInto : uint8_t { kNewFiles, kExistingFiles };

// Copies the first |lengths|[j] bytes of data file j of |from| into data file j of |to|, for
// every j. When |map| is given, it is fed every block's header on the way (the copy has just
// brought it into the cache). |buffer| holds kCopyBufferBytes. Refused when |from| and |to| are
// one folder. |*received| (when given) counts the files of |to| it opened or created, so that a
// copy that failed knows which new files are its own.
bool CopySet(const platform::HeldFolder& from, platform::HeldFolder& to,
             const std::vector<uint64_t>& lengths, CopyInto into, uint8_t* buffer,
             RecordBlockMap* map, BlockProgress& progress, platform::IoError* error,
             size_t* received = nullptr);

// Whether data file |index| of |a| reads as data file |index| of |b| over their first |length|
// bytes, |a| read from the device, not from what the system still keeps in memory. With
// |exactLength|, |a| must also be |length| bytes long. A file that does not open or read, or
// reads otherwise (kErrorCopyDiffers on |a|), makes it false, with the reason in |*error|.
// |buffer| holds kCopyBufferBytes; |progress| (when given) counts the blocks compared.
bool SameDataFile(const platform::HeldFolder& a, const platform::HeldFolder& b, unsigned index,
                  uint64_t length, bool exactLength, uint8_t* buffer, BlockProgress* progress,
                  platform::IoError* error);

}  // namespace zopt
