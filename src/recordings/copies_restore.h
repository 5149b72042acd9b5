#pragma once
// Putting the card back as it was before a deletion, from the copies the deletion left in the
// working folder.
#include <string>

#include "platform/folder_guard.h"
#include "platform/job_control.h"
#include "recordings/copies_job.h"

namespace zopt {

// Puts the card in |card| back as it was before the deletion that left its copies in |temp| (or
// from copies without a list, as a set from copy 000 on): first makes sure that the list names
// every data file beside it, that no data file of either side is a link, that the card is on the
// volume the copies came from and that every block the card holds came from the copies (a
// deletion only removes and moves blocks), so that another card, or one recorded on since, is
// never overwritten; then writes every copy back, flushed, each into a card file found to be no
// other name of the copy; removes the card's data files that follow them (a rebuilt card may have
// more files than it had); reads the card back against the copies; makes sure that the card's
// folder is still where it was; and only then removes the copies. Requests to end the program
// wait until it is done. Its progress counts the blocks written and checked. Calls no window: a
// worker may run it.
RestoreResult RestoreDeletionCopies(const std::string& card, const std::string& temp,
                                    JobControl& job, CopiesJobOutcome* outcome = nullptr);

// Whether copies without a volume in their list may go into the card folder: a folder with data
// files of its own is taken (their blocks must all be the copies'); an empty one only at the root
// of a volume other than the working folder's, since an empty mount point is neither.
bool TakesCopiesWithoutVolume(bool cardHasDataFiles, bool cardIsMountPoint,
                              const platform::VolumeId& card, const platform::VolumeId& working);

}  // namespace zopt
