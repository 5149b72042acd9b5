#pragma once
// Copies of the card's data files found in the working folder at a later start, or by a deletion
// that is asked for while they are there: what they are, and their removal once the card holds
// them.
//
// Copies are removed on the program's word only under a finished list. Any other copies (a list
// not yet past "copied", copies whose list is gone, a user's own backup) go only after the card
// was read to hold each of their blocks byte for byte; copies holding blocks the card lacks are
// offered back as the copies of a rewrite are. Data files that a list does not name are someone
// else's: then nothing is offered that removes.
#include <cstdint>
#include <string>

#include "platform/held_folder.h"
#include "platform/io_error.h"
#include "platform/job_control.h"
#include "recordings/copies_job.h"

namespace zopt {

enum class LeftCopies : uint8_t {
    kNone,
    kInCardFolder,  // the working folder is the card's folder: nothing is offered there
    kFinished,      // a deletion finished with the card; its copies are no longer needed
    kRestorable,    // a deletion had begun to rewrite the card: it may lack what they hold
    kUnlisted,      // other copies: without the card, nothing more can be told
    kOnCard,        // other copies, and the card holds every block of them
    kNotOnCard,     // other copies holding recordings that the card lacks
    kUnreadable,    // other copies, and reading them or the card failed
    kUntrusted,     // data files that the list beside them does not name, or copies without a
                    // list behind a gap in their numbers: nothing is offered
};
struct LeftCopiesFound {
    LeftCopies kind = LeftCopies::kNone;
    uint32_t missingRecords = 0;  // kNotOnCard: recordings the copies hold and the card lacks
    platform::IoError error;      // kUnreadable: why
};

// What the working folder |temp| holds, without looking at a card: kNone, kFinished, kRestorable,
// kUnlisted or kUntrusted.
LeftCopies FindLeftCopies(const std::string& temp);
// The same with the card in |card|: kUnlisted is told apart by reading the copies and the card,
// minutes for a full card and a folder of copies, so that a worker runs it. |job| (may be null)
// follows the blocks read; a cancel stops the reading and leaves kUnlisted. Calls no window.
LeftCopiesFound FindLeftCopies(const std::string& card, const std::string& temp,
                               JobControl* job = nullptr);
// The same for folders a job holds.
LeftCopiesFound ExamineLeftCopies(const platform::HeldFolder& card,
                                  const platform::HeldFolder& temp, JobControl* job);

// What |temp| holds, and the copies a job there would take: the list's when a whole list is
// there (|*listed|), else the set from copy 000 on as it is now. A list that is there but could
// not be read is told in |*unread| (when given).
LeftCopies CopiesIn(const platform::HeldFolder& temp, CopiesList* copies, bool* listed,
                    platform::IoError* unread = nullptr);
// Why a job refuses copies of kind kUntrusted.
RestoreResult UntrustedCopies(bool listed);

// Removes the copies in |temp| when their list is finished, or when the card in |card| holds
// every block of them byte for byte (kRemoved); otherwise removes nothing. Only the copies a list
// names go (for copies without one, the set from copy 000 on); any other data file stays, and
// |outcome| says so. |job| follows the reading of the copies against the card.
RestoreResult RemoveLeftCopies(const std::string& card, const std::string& temp, JobControl& job,
                               CopiesJobOutcome* outcome = nullptr);

// The full path of the copies' folder |temp|, as the user is to look for it.
std::string CopiesFolderPath(const std::string& temp);
// The same for a folder a job holds: where it is now, also when it was renamed away from its path
// meanwhile (its path then names another folder, or none). Its path when that cannot be told.
std::string CopiesFolderPath(const platform::HeldFolder& temp);

}  // namespace zopt
