#pragma once
// What the user is told about a deletion of records: which step failed or why it was refused,
// with the file and the system's reason, and where the copies of the card's data files are when
// the deletion left them; and, at a later start, what became of copies that a deletion left.
#include <string>

#include "recordings/delete_records.h"
#include "recordings/deletion_copies.h"

namespace zopt {

// Empty for kOk. |copiesFolder| is what DeletionCopiesFolder() gave (empty: no copies left);
// |failure| the failed file operation ("cannot write /x: No space left on device"), or empty.
std::string DeletionFailureText(DeleteResult result, const std::string& copiesFolder,
                                const std::string& failure = std::string());

// The question put when copies are found in |folder| (the full path): put the card back from
// copies with their list, or remove copies left over. Empty for kNone.
std::string LeftCopiesQuestion(LeftCopies left, const std::string& folder);
// The same copies found while no card is there: where they are, and what to do.
std::string LeftCopiesWithoutCardText(LeftCopies left, const std::string& folder);
// The outcome of putting the card back; the copies are named when they are kept.
std::string RestoreOutcomeText(RestoreResult result, const std::string& folder,
                               const std::string& failure);
}  // namespace zopt
