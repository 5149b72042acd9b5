#include "manager/ui/deletion_report.h"

#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

Text::Id Reason(DeleteResult result) {
    switch (result) {
        case DeleteResult::kOk:
            return Text::kNone;
        case DeleteResult::kNoCard:
            return Text::kTheCardSFirstDataFileCannot;
        case DeleteResult::kTempFolderUnusable:
            return Text::kTheFolderForTheTemporaryCopiesCannot;
        case DeleteResult::kTempIsCardFolder:
            return Text::kTheFolderForTheTemporaryCopiesIs;
        case DeleteResult::kCopiesPresent:
            return Text::kCopiesLeftByAnEarlierDeletion;
        case DeleteResult::kNoSpace:
            return Text::kThereIsNotEnoughFreeSpace;
        case DeleteResult::kCardChanged:
            return Text::kTheCardNoLongerHolds;
        case DeleteResult::kTooManyRecords:
            return Text::kTheCardHoldsMoreRecordings;
        case DeleteResult::kListIncomplete:
            return Text::kTheListDoesNotShow;
        case DeleteResult::kCopyFailed:
            return Text::kCopyingTheCardSDataFiles;
        case DeleteResult::kCardReadFailed:
            return Text::kReadingTheCardSDataFiles;
        case DeleteResult::kBusy:
            return Text::kAnotherDeletionRestoreOrClean;
        case DeleteResult::kFilesBehindGap:
            return Text::kDataFilesLieBehindA;
        case DeleteResult::kCardNotWritable:
            return Text::kTheCardCannotBeWritten;
        case DeleteResult::kCardUnchanged:
            return Text::kTheCardSDataFilesCouldNotBeDeleted;
        case DeleteResult::kCardDeleteFailed:
            return Text::kTheCardSDataFilesCouldNot;
        case DeleteResult::kRebuildFailed:
            return Text::kWritingTheKeptRecordingsBack;
        case DeleteResult::kEndOfDataFailed:
            return Text::kRecordingTheEndOfThe;
        case DeleteResult::kCopiesNotRemoved:
            return Text::kTheCardWasRebuiltBut;
    }
    return Text::kTheDeletionFailed;
}

Text::Id RestoreReason(RestoreResult result) {
    switch (result) {
        case RestoreResult::kOk:
            return Text::kTheCardWasPutBack;
        case RestoreResult::kRemoved:
            return Text::kTheCopiesWereRemoved;
        case RestoreResult::kNoList:
            return Text::kThereAreNoCopiesTo;
        case RestoreResult::kCopiesIncomplete:
            return Text::kACopyIsMissingOr;
        case RestoreResult::kOtherCard:
            return Text::kTheCardHoldsRecordingsThat;
        case RestoreResult::kWriteFailed:
            return Text::kWritingTheCopiesBackTo;
        case RestoreResult::kCheckFailed:
            return Text::kTheCardDoesNotRead;
        case RestoreResult::kCopiesNotRemoved:
            return Text::kTheCardWasPutBackAsItWasBut;
        case RestoreResult::kInCardFolder:
            return Text::kTheCardSFolderIsThe;
        case RestoreResult::kOtherVolume:
            return Text::kTheCardSFolderIsNot;
        case RestoreResult::kBusy:
            return Text::kAnotherDeletionRestoreOrClean;
        case RestoreResult::kCopiesChanged:
            return Text::kACopyChangedItsLength;
        case RestoreResult::kNotOnCard:
            return Text::kTheCardLacksRecordingsThat;
    }
    return Text::kPuttingTheCardBackFailed;
}

std::string Titled(Text::Id sentence) {
    return LangText(Text::kDeletingRecords) + ": " + LangText(sentence);
}

std::string CopiesLine(const std::string& folder) {
    return "\n\n" + LangText(Text::kCopiesOfTheCardSDataFiles) + "\n" + folder;
}

std::string Asked(Text::Id question) {
    return "\n\n" + LangText(question);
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

bool LeftCopiesOffered(LeftCopies left) {
    switch (left) {
        case LeftCopies::kFinished:
        case LeftCopies::kRestorable:
        case LeftCopies::kOnCard:
        case LeftCopies::kNotOnCard:
            return true;
        case LeftCopies::kNone:
        case LeftCopies::kInCardFolder:
        case LeftCopies::kUnlisted:
        case LeftCopies::kUnreadable:
            break;
    }
    return false;
}

std::string LeftCopiesQuestion(const LeftCopiesFound& found, const std::string& folder) {
    switch (found.kind) {
        case LeftCopies::kNone:
            break;
        case LeftCopies::kInCardFolder:
            return Titled(Text::kTheCardSFolderIsThe) + CopiesLine(folder);
        case LeftCopies::kRestorable:
            return Titled(Text::kADeletionWasInterruptedWhile) + CopiesLine(folder) +
                   Asked(Text::kPutTheCardBackAs);
        case LeftCopies::kFinished:
            return Titled(Text::kADeletionFinishedWithThe) + CopiesLine(folder) +
                   Asked(Text::kRemoveTheCopies);
        case LeftCopies::kOnCard:
            return Titled(Text::kCopiesOfTheCardSDataFilesWereFoundThe) + CopiesLine(folder) +
                   Asked(Text::kRemoveTheCopies);
        case LeftCopies::kNotOnCard:
            return Titled(Text::kCopiesOfTheCardSDataFilesWereFoundThat) + " " +
                   std::to_string(found.missingRecords) + CopiesLine(folder) +
                   Asked(Text::kPutTheCardBackFrom);
        case LeftCopies::kUnlisted:
        case LeftCopies::kUnreadable: {
            std::string text = Titled(Text::kCopiesOfTheCardSDataFilesWereFoundBut);
            if (found.error.Failed()) text += "\n" + found.error.Message();
            return text + CopiesLine(folder);
        }
    }
    return std::string();
}

std::string LeftCopiesWithoutCardText(LeftCopies left, const std::string& folder) {
    switch (left) {
        case LeftCopies::kNone:
            break;
        case LeftCopies::kRestorable:
            return Titled(Text::kADeletionWasInterruptedWhileIt) + CopiesLine(folder) +
                   Asked(Text::kPutTheCardInIt);
        case LeftCopies::kFinished:
            return Titled(Text::kADeletionLeftCopiesOf) + CopiesLine(folder);
        case LeftCopies::kInCardFolder:
        case LeftCopies::kUnlisted:
        case LeftCopies::kOnCard:
        case LeftCopies::kNotOnCard:
        case LeftCopies::kUnreadable:
            return Titled(Text::kCopiesOfTheCardSDataFilesAre) + CopiesLine(folder);
    }
    return std::string();
}

std::string RestoreOutcomeText(RestoreResult result, const std::string& folder,
                               const std::string& failure) {
    std::string text = Titled(RestoreReason(result));
    if (!failure.empty()) text += "\n" + failure;
    if (result != RestoreResult::kOk && result != RestoreResult::kRemoved)
        text += CopiesLine(folder);
    return text;
}

}  // namespace zopt
