#pragma once
// The copies that a deletion makes of the card's data files, and what a later start does with
// copies that a deletion left behind.
//
// Once every copy is on the device, the deletion adds a list of them (each file's length) beside
// them; it removes the list before the copies when it is done. So the list is there exactly while
// the card may lack records that only the copies hold:
//   - copies with their list: the deletion stopped after it began to change the card. The copies
//     are the card as it was; the restore writes them back.
//   - copies without a list: the deletion stopped before it touched the card, or after the card
//     was rebuilt and flushed. The card holds every record; the copies are left over.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/io_error.h"
#include "platform/job_control.h"

namespace zopt {

inline constexpr const char* kDeletionCopiesListName = "zopt-h264_v1.dat.list";

// Writes the list of the copies in |temp| (their lengths in bytes, file by file) and flushes it;
// it appears whole or not at all.
bool WriteDeletionCopiesList(const std::string& temp, const std::vector<uint64_t>& lengths,
                             platform::IoError* error);
// True when |temp| holds a list of copies.
bool DeletionCopiesListed(const std::string& temp);
// Removes the list, then every data file of |temp| (also behind a gap).
bool RemoveDeletionCopies(const std::string& temp, platform::IoError* error);

// The full path of the copies' folder |temp|, as the user is to look for it.
std::string CopiesFolderPath(const std::string& temp);

enum class LeftCopies : uint8_t {
    kNone,
    kRestorable,  // copies with their list: the card may lack records that only they hold
    kLeftOver,    // copies without a list: the card holds every record
};
LeftCopies FindLeftCopies(const std::string& temp);

enum class RestoreResult : uint8_t {
    kOk,                // the card holds the copies again; the copies are removed
    kNoList,            // no list: nothing to put back (the copies, if any, are left over)
    kCopiesIncomplete,  // a copy is missing or of another length than its list says
    kOtherCard,         // the card holds blocks the copies lack: another card, or recorded on
                        // since; the card is not changed
    kWriteFailed,       // writing the copies onto the card failed; the copies are kept
    kCheckFailed,       // the card does not read back as the copies; the copies are kept
    kCopiesNotRemoved,  // the card holds the copies again, but they could not all be removed
};

// Puts the card in |card| back as it was before the deletion that left its copies in |temp|:
// first makes sure that every block the card holds came from the copies (a deletion only removes
// and moves blocks), so that another card, or one recorded on since, is never overwritten; then
// writes every copy back, flushed, as the deletion copies; removes the card's data files after
// them (a rebuilt card may have more files than it had); reads the card back against the copies;
// and only then removes the list and the copies. Requests to end the program wait until it is
// done. Its progress counts the blocks written and checked.
RestoreResult RestoreDeletionCopies(const std::string& card, const std::string& temp,
                                    JobControl& job, platform::IoError* error = nullptr);

}  // namespace zopt
