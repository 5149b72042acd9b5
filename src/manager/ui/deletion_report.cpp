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
        case DeleteResult::kListIncomplete:
            return "The list does not show the whole card: its scan was cancelled, stopped at a "
                   "file it could not read, or found more recordings than the list can take. "
                   "Nothing was deleted; scan the card again.";
        case DeleteResult::kCopyFailed:
            return "Copying the card's data files failed. The card was not changed.";
        case DeleteResult::kCardReadFailed:
            return "Reading the card's data files failed. The card was not changed.";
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

const char* RestoreReason(RestoreResult result) {
    switch (result) {
        case RestoreResult::kOk:
            return "The card was put back as it was before the deletion.";
        case RestoreResult::kNoList:
            return "The copies do not say which files they hold. The card was not changed.";
        case RestoreResult::kCopiesIncomplete:
            return "A copy is missing or not whole. The card was not changed.";
        case RestoreResult::kOtherCard:
            return "The card holds recordings that the copies do not: it is another card, or it "
                   "was recorded on since. The card was not changed.";
        case RestoreResult::kWriteFailed:
            return "Writing the copies back to the card failed.";
        case RestoreResult::kCheckFailed:
            return "The card does not read back as the copies.";
        case RestoreResult::kCopiesNotRemoved:
            return "The card was put back as it was, but the copies could not all be removed.";
    }
    return "Putting the card back failed.";
}

std::string Titled(const std::string& sentence) {
    return LangText(Text::kDeletingRecords) + ": " + sentence;
}

std::string CopiesLine(const std::string& folder) {
    return "\n\nCopies of the card's data files are kept in:\n" + folder;
}

}  // namespace

std::string DeletionFailureText(DeleteResult result, const std::string& copiesFolder,
                                const std::string& failure) {
    if (result == DeleteResult::kOk) return std::string();
    std::string text = Titled(Reason(result));
    if (!failure.empty()) text += "\n" + failure;
    if (!copiesFolder.empty()) text += CopiesLine(copiesFolder);
    return text;
}

std::string LeftCopiesQuestion(LeftCopies left, const std::string& folder) {
    switch (left) {
        case LeftCopies::kNone:
            break;
        case LeftCopies::kRestorable:
            return Titled(
                       "A deletion was interrupted while it rewrote the card, which may now "
                       "lack recordings that only the copies hold.") +
                   CopiesLine(folder) + "\n\nPut the card back as it was before the deletion?";
        case LeftCopies::kLeftOver:
            return Titled(
                       "A deletion left copies of the card's data files behind; the card "
                       "holds every recording without them.") +
                   CopiesLine(folder) + "\n\nRemove the copies?";
    }
    return std::string();
}

std::string LeftCopiesWithoutCardText(LeftCopies left, const std::string& folder) {
    switch (left) {
        case LeftCopies::kNone:
            break;
        case LeftCopies::kRestorable:
            return Titled("A deletion was interrupted while it rewrote the card.") +
                   CopiesLine(folder) +
                   "\n\nPut the card in: it can then be put back as it was before the deletion.";
        case LeftCopies::kLeftOver:
            return Titled("A deletion left copies of the card's data files behind.") +
                   CopiesLine(folder);
    }
    return std::string();
}

std::string RestoreOutcomeText(RestoreResult result, const std::string& folder,
                               const std::string& failure) {
    std::string text = Titled(RestoreReason(result));
    if (!failure.empty()) text += "\n" + failure;
    if (result != RestoreResult::kOk) text += CopiesLine(folder);
    return text;
}

}  // namespace zopt
