#pragma once
// What the user is told about a deletion of records: which step failed or why it was refused,
// with the file and the system's reason, and where the copies of the card's data files are when
// the deletion left them; and, at a later start, what became of copies found in the working
// folder. Every sentence is a text of the current language.
#include <string>

#include "manager/jobs/job_requests.h"
#include "recordings/copies_job.h"
#include "recordings/delete_records.h"
#include "recordings/left_copies.h"

namespace zopt {

// Empty for kOk. |copiesFolder| is where the deletion left copies (empty: it left none);
// |failure| the failed file operation ("cannot write /x: No space left on device"), or empty.
std::string DeletionFailureText(DeleteResult result, const std::string& copiesFolder,
                                const std::string& failure = std::string());

// Whether copies of this kind are offered to be put back or removed; the others are only told.
bool LeftCopiesOffered(LeftCopies left);
// What is said when copies are found in |folder| (the full path) with the card there: the
// question for the kinds offered, the plain report for the others. Empty for kNone. With
// |deletionRefused|, it says first that a deletion was asked for and refused on their account.
// A |cardFolder| given is named too: the user sees which card folder the copies are read against.
std::string LeftCopiesQuestion(const LeftCopiesFound& found, const std::string& folder,
                               bool deletionRefused = false,
                               const std::string& cardFolder = std::string());
// The same copies found while no card is there: where they are, and what to do.
std::string LeftCopiesWithoutCardText(LeftCopies left, const std::string& folder);
// The outcome of |job| (putting the card back or removing the copies); the copies are named when
// they are kept, and with |othersKept| the data files that stay beside them. A |cardFolder| given
// is named when the job was refused or failed.
std::string RestoreOutcomeText(CopiesJob job, RestoreResult result, const std::string& folder,
                               const std::string& failure, bool othersKept = false,
                               const std::string& cardFolder = std::string());
}  // namespace zopt
