#pragma once
// What the user is told when a deletion of records did not end well: which step failed or why it
// was refused, and where the copies of the card's data files are when the deletion left them.
#include <string>

#include "recordings/delete_records.h"

namespace zopt {

// Empty for kOk. |copies_folder| is what DeletionCopiesFolder() gave (empty: no copies left).
std::string DeletionFailureText(DeleteResult result, const std::string& copiesFolder);

}  // namespace zopt
