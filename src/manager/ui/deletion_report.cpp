#include "manager/ui/deletion_report.h"

#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

// The text table has no texts for these reasons; they are the program's own.
const char* Reason(DeleteResult result) {
    switch (result) {
        case DeleteResult::kOk:
            return "";
        case DeleteResult::kNoCard:
            return "The card's first data file cannot be opened. Nothing was deleted.";
        case DeleteResult::kTempFolderUnusable:
            return "The folder for the temporary copies cannot be used. Nothing was deleted.";
        case DeleteResult::kTempIsCardFolder:
            return "The folder for the temporary copies is the card's folder. Nothing was deleted.";
        case DeleteResult::kCopiesPresent:
            return "Copies left by an earlier deletion that failed are still there: they may hold "
                   "the only copy of some recordings. Check them and move them away, then delete "
                   "again. Nothing was deleted.";
        case DeleteResult::kNoSpace:
            return "There is not enough free space for the temporary copies of the card's data "
                   "files. Nothing was deleted.";
        case DeleteResult::kCardChanged:
            return "The card no longer holds the recordings of the list. Nothing was deleted; scan "
                   "the card again.";
        case DeleteResult::kTooManyRecords:
            return "The card holds more recordings than the list can take. Nothing was deleted.";
        case DeleteResult::kCopyFailed:
            return "Copying the card's data files failed. The card was not changed.";
        case DeleteResult::kCardDeleteFailed:
            return "The card's data files could not all be deleted.";
        case DeleteResult::kRebuildFailed:
            return "Writing the kept recordings back to the card failed.";
        case DeleteResult::kEndOfDataFailed:
            return "Recording the end of the data on the card failed.";
        case DeleteResult::kCopiesNotRemoved:
            return "The card was rebuilt, but the temporary copies could not all be removed.";
    }
    return "The deletion failed.";
}

}  // namespace

std::string DeletionFailureText(DeleteResult result, const std::string& copiesFolder) {
    if (result == DeleteResult::kOk) return std::string();
    std::string text = LangText(Text::kDeletingRecords) + ": " + Reason(result);
    if (!copiesFolder.empty())
        text += "\n\nCopies of the card's data files are kept in:\n" + copiesFolder;
    return text;
}

}  // namespace zopt
