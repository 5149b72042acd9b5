#pragma once
// The copies that a deletion makes of the card's data files, and what a later start does with
// copies found in the working folder.
//
// Once every copy is on the device, the deletion adds a list of them beside them: each file's
// length, the volume the card lay on, and how far the deletion got. It moves that state on, list
// flushed each time, before each step that relies on it:
//   - copied:    the card is untouched; the copies are the card as it is.
//   - rewriting: the card's files are about to go; the card may lack what only the copies hold.
//   - finished:  the card is rebuilt and flushed; the copies go, the list last.
// So copies are removed on the program's word only with a finished list. Any other data file in
// the working folder (a list not yet past "copied", copies whose list is gone, a user's own
// backup) goes only after the card was read to hold each of its blocks byte for byte; copies
// holding blocks the card lacks are offered back as the copies of a rewrite are.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/io_error.h"
#include "platform/job_control.h"

namespace zopt {

inline constexpr const char* kDeletionCopiesListName = "zopt-h264_v1.dat.list";

enum class CopiesState : uint8_t { kCopied, kRewriting, kFinished };

struct CopiesList {
    std::vector<uint64_t> lengths;  // of copy 000, 001, ...
    CopiesState state = CopiesState::kCopied;
    // The volume of the card folder at the deletion; lists of the earlier release have none.
    bool hasVolume = false;
    uint64_t device = 0;
    uint64_t fsid = 0;
    std::string uuid = {};  // of the card's file system; empty when it had none, or in older lists
};

// Writes the list of the copies in |temp| and flushes it and the folder; it appears whole or not
// at all, and replaces the one there.
bool WriteDeletionCopiesList(const std::string& temp, const CopiesList& list,
                             platform::IoError* error);
// The list in |temp|; false when there is none or it is not whole. The earlier release's lists
// (lengths only) read as kRewriting without a volume.
bool ReadDeletionCopiesList(const std::string& temp, CopiesList* list,
                            platform::IoError* error = nullptr);
// True when |temp| holds a list of copies, whole or not.
bool DeletionCopiesListed(const std::string& temp);
// Marks the list finished, removes every data file of |temp| (also behind a gap), then the list;
// each step is on the device before the next. For copies whose card holds every block they hold.
bool RemoveDeletionCopies(const std::string& temp, platform::IoError* error);

// The full path of the copies' folder |temp|, as the user is to look for it.
std::string CopiesFolderPath(const std::string& temp);

enum class LeftCopies : uint8_t {
    kNone,
    kInCardFolder,  // the working folder is the card's folder: nothing is offered there
    kFinished,      // a deletion finished with the card; its copies are no longer needed
    kRestorable,    // a deletion had begun to rewrite the card: it may lack what they hold
    kUnlisted,      // other copies: without the card, nothing more can be told
    kOnCard,        // other copies, and the card holds every block of them
    kNotOnCard,     // other copies holding recordings that the card lacks
    kUnreadable,    // other copies, and reading them or the card failed
};
struct LeftCopiesFound {
    LeftCopies kind = LeftCopies::kNone;
    uint32_t missingRecords = 0;  // kNotOnCard: recordings the copies hold and the card lacks
    platform::IoError error;      // kUnreadable: why
};
// What the working folder |temp| holds, without looking at a card: kNone, kFinished, kRestorable
// or kUnlisted.
LeftCopies FindLeftCopies(const std::string& temp);
// The same with the card in |card|: kUnlisted is told apart by reading the copies and the card,
// minutes for a full card and a folder of copies, so that a worker runs it. |job| (may be null)
// follows the blocks read; a cancel stops the reading and leaves kUnlisted. Calls no window.
LeftCopiesFound FindLeftCopies(const std::string& card, const std::string& temp,
                               JobControl* job = nullptr);

enum class RestoreResult : uint8_t {
    kOk,                // the card holds the copies again; the copies are removed
    kRemoved,           // (RemoveLeftCopies) the copies were not needed and are removed
    kNoList,            // nothing to put back
    kCopiesIncomplete,  // a copy is missing or of another length than its list says
    kOtherCard,         // the card holds blocks the copies lack: another card, or recorded on
                        // since; the card is not changed
    kWriteFailed,       // writing the copies onto the card failed; the copies are kept
    kCheckFailed,       // the card does not read back as the copies; the copies are kept
    kCopiesNotRemoved,  // the card holds the copies again, but they could not all be removed
    kInCardFolder,      // the card folder is the copies' folder; nothing is done
    kOtherVolume,       // the card folder is not on the volume the copies came from (a card not
                        // mounted leaves its empty mount point); nothing is done
    kBusy,              // another deletion, restore or clean holds the card or the copies
    kCopiesChanged,     // a copy changed its length or vanished meanwhile; the copies are kept
    kNotOnCard,         // (RemoveLeftCopies) the card lacks blocks of the copies; all is kept
};

// Puts the card in |card| back as it was before the deletion that left its copies in |temp| (or
// from copies without a list, as a set from copy 000 on): first makes sure that the card is on
// the volume the copies came from and that every block the card holds came from the copies (a
// deletion only removes and moves blocks), so that another card, or one recorded on since, is
// never overwritten; then writes every copy back, flushed; removes the card's data files that
// follow them (a rebuilt card may have more files than it had); reads the card back against the
// copies; and only then removes the copies. Requests to end the program wait until it is done.
// Its progress counts the blocks written and checked. Calls no window: a worker may run it.
RestoreResult RestoreDeletionCopies(const std::string& card, const std::string& temp,
                                    JobControl& job, platform::IoError* error = nullptr);

// Removes the copies in |temp| when their list is finished, or when the card in |card| holds
// every block of them byte for byte (kRemoved); otherwise removes nothing.
RestoreResult RemoveLeftCopies(const std::string& card, const std::string& temp, JobControl& job,
                               platform::IoError* error = nullptr);

}  // namespace zopt
