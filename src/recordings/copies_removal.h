#pragma once
// The one way copies of the card's data files leave the working folder, whoever made them and
// whatever found them no longer needed: exactly the files a list names, each only while it is
// the file of the length the list gives. Any other data file there stays where it is.
#include "platform/held_folder.h"
#include "platform/io_error.h"
#include "recordings/copies_list.h"

namespace zopt {

// Marks |list| finished in |temp| (written and flushed) unless it is, removes each copy it names
// that is a regular file of the listed length, flushes the folder, and then removes the list and
// flushes again, so that a stop half-way leaves copies that still say they may go. A copy that
// is already gone is left at that. |*othersKept| (when given) tells whether a data file stays in
// |temp| afterwards. False when a step failed, with the reason in |*error|.
bool RemoveListedCopies(platform::HeldFolder& temp, CopiesList list, bool* othersKept,
                        platform::IoError* error);

}  // namespace zopt
