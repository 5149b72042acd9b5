#pragma once
// The one check of a card against copies of its data files, block by block, as a deletion
// leaves the card: it only removes and moves blocks, and writes a few bytes of its own (the
// end-of-data fields with the check word; a conversion writes the converted mark). Every caller
// that must know what the card holds of the copies, or the copies of the card, asks it: the
// start-up's question about copies it finds, the removal of copies, the restore before it writes
// the card, and the deletion before it drops copies it made.
#include <cstdint>

#include "platform/held_folder.h"
#include "platform/io_error.h"
#include "platform/job_control.h"
#include "recordings/data_set_copy.h"

namespace zopt {

enum class CheckDepth : uint8_t {
    // Whether the card holds only blocks of the copies, by their headers: before the copies are
    // written over the card.
    kHeaders,
    // Both ways byte for byte: whether the card holds every block of a recording of the copies
    // (before the copies go), and whether each block the card holds is one of the copies' (before
    // copies that no list of this program's own vouches for are written over the card). Reads
    // the copies whole and the card's blocks that match them.
    kBytes,
};

struct CardAgainstCopies {
    enum class Outcome : uint8_t { kRead, kCopiesUnreadable, kCardUnreadable, kCancelled };
    Outcome outcome = Outcome::kRead;
    // Every valid block in any data file of the card (also behind a gap) is one of the copies':
    // by its header, and with kBytes byte for byte.
    bool cardOnlyFromCopies = false;
    // kBytes: recordings of the copies with a block that the card lacks; none means that every
    // one of them is on the card.
    uint32_t missingRecords = 0;
    platform::IoError error;  // why a side could not be read

    bool CopiesOnCard() const { return outcome == Outcome::kRead && missingRecords == 0; }
};

// Reads copies 000 to |copyCount| - 1 of |temp| against every data file of |card|. A block of no
// recording (ID 0) holds nothing to keep: a rebuilt card drops them. |progress| (may be null)
// counts the blocks read, BlocksToCheck of them in all: the card's once, the copies' once, and
// with kBytes twice (their headers, then their bytes). A cancel of |stop| (may be null) ends the
// reading as kCancelled.
CardAgainstCopies CheckCardAgainstCopies(const platform::HeldFolder& card,
                                         const platform::HeldFolder& temp, unsigned copyCount,
                                         CheckDepth depth, BlockProgress* progress,
                                         const JobControl* stop = nullptr);
uint64_t BlocksToCheck(const platform::HeldFolder& card, const platform::HeldFolder& temp,
                       unsigned copyCount, CheckDepth depth);

}  // namespace zopt
