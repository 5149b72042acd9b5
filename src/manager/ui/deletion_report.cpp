/*
 * Composes the message texts about deletions and about the copies they leave in the working
 * folder: why a deletion failed, what copies were found, and how putting them back or removing
 * them ended. Each result is first mapped to one sentence, then blocks naming folders or asking a
 * question are appended, and the deletion title goes in front. The functions only build strings
 * from their arguments and the language texts; showing the box and acting on the answer is up to
 * callers such as CopiesDialogue.
 */
#include "manager/ui/deletion_report.h"

#include "texts/io_error_text.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

// There is no default case, so a compiler that warns about unhandled enumerators can point out a
// result added later without a sentence. The kNone for kOk is never shown, because
// DeletionFailureText returns before asking for it.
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
            // RestoreReason uses the same sentence for its own kBusy, so its wording has to fit
            // both kinds of job.
            return Text::kAnotherDeletionRestoreOrClean;
        case DeleteResult::kFilesBehindGap:
            return Text::kDataFilesLieBehindA;
        case DeleteResult::kCardNotWritable:
            return Text::kTheCardCannotBeWritten;
        case DeleteResult::kCardUnchanged:
            // This id and the one for kCardDeleteFailed have nearly the same name but are two
            // different sentences: here the card is unchanged, there it may not be. Don't swap
            // them.
            return Text::kTheCardSDataFilesCouldNotBeDeleted;
        case DeleteResult::kLinkedFile:
            return Text::kADataFileOfTheCardIs;
        case DeleteResult::kNotListedCard:
            return Text::kTheCardIsNotTheOneListed;
        case DeleteResult::kCardDeleteFailed:
            return Text::kTheCardSDataFilesCouldNot;
        case DeleteResult::kRebuildFailed:
            return Text::kWritingTheKeptRecordingsBack;
        case DeleteResult::kEndOfDataFailed:
            return Text::kRecordingTheEndOfThe;
        case DeleteResult::kCardGone:
            return Text::kTheCardWentAwayWhileItWasRewritten;
        case DeleteResult::kReadBackDiffers:
            return Text::kTheRebuiltCardDoesNotRead;
        case DeleteResult::kWorkingFolderMoved:
            return Text::kTheWorkingFolderWasMoved;
        case DeleteResult::kCopiesNotRemoved:
            return Text::kTheCardWasRebuiltBut;
    }
    return Text::kTheDeletionFailed;
}

// The job matters for one result only, kWorkingFolderMoved; the others read the same for a
// put-back and a removal.
Text::Id RestoreReason(CopiesJob job, RestoreResult result) {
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
            // Although the card was put back, RestoreOutcomeText doesn't count this as a success,
            // so the message still names the folder where copies remain.
            return Text::kTheCardWasPutBackAsItWasBut;
        case RestoreResult::kInCardFolder:
            // LeftCopiesQuestion opens with the same sentence for copies found in the card's own
            // folder.
            return Text::kTheCardSFolderIsThe;
        case RestoreResult::kOtherVolume:
            return Text::kTheCardSFolderIsNot;
        case RestoreResult::kBusy:
            return Text::kAnotherDeletionRestoreOrClean;
        case RestoreResult::kCopiesChanged:
            return Text::kACopyChangedItsLength;
        case RestoreResult::kNotOnCard:
            return Text::kTheCardLacksRecordingsThat;
        case RestoreResult::kWorkingFolderUnusable:
            return Text::kTheFolderOfTheCopiesCannot;
        case RestoreResult::kLinkedFile:
            return Text::kADataFileOfTheCardOr;
        case RestoreResult::kListUntrusted:
            return Text::kTheFolderOfTheCopiesHolds;
        case RestoreResult::kCardGone:
            return Text::kTheCardWentAwayWhileItWasPut;
        case RestoreResult::kWorkingFolderMoved:
            // A put-back rewrites the card as a deletion does; a removal only read it.
            return job == CopiesJob::kPutBack ? Text::kTheWorkingFolderWasMoved
                                              : Text::kTheWorkingFolderWasMovedAway;
    }
    // Reached only by a value that is none of the enumerators above.
    return Text::kPuttingTheCardBackFailed;
}

// Gives "title: sentence", the opening of each message here except those of LeftCopiesQuestion,
// which adds the title itself at its end.
std::string Titled(Text::Id sentence) {
    return LangText(Text::kDeletingRecords) + ": " + LangText(sentence);
}

// Each block brings its own leading blank line, so callers can leave one out without a gap, and
// none may end its text with a line break.
std::string CopiesLine(const std::string& folder) {
    return "\n\n" + LangText(Text::kCopiesOfTheCardSDataFiles) + "\n" + folder;
}

// The card's folder as the user chose it, without the separator the settings add.
std::string CardLine(std::string cardFolder) {
    // Without a folder the whole block goes, caption included. Otherwise trailing separators are
    // cut: "/media/card/" becomes "/media/card", while a lone "/" stays, as the loop stops at one
    // character.
    if (cardFolder.empty()) return std::string();
    while (cardFolder.size() > 1 && cardFolder.back() == '/') cardFolder.pop_back();
    return "\n\n" + LangText(Text::kTheCardSFolder) + "\n" + cardFolder;
}

// For data files that remain in the folder after a successful job, as opposed to CopiesLine, which
// names the copies themselves.
std::string OthersLine(const std::string& folder) {
    return "\n\n" + LangText(Text::kOtherDataFilesStayIn) + "\n" + folder;
}

std::string Asked(Text::Id question) {
    return "\n\n" + LangText(question);
}

}  // namespace

// An empty result means there is nothing to report. Otherwise the order is the sentence, the
// system's reason on the next line if there is one, then the copies' folder if one is given.
std::string DeletionFailureText(DeleteResult result, const std::string& copiesFolder,
                                const std::string& failure) {
    if (result == DeleteResult::kOk) return std::string();
    std::string text = Titled(Reason(result));
    if (!failure.empty()) text += "\n" + failure;
    if (!copiesFolder.empty()) text += CopiesLine(copiesFolder);
    return text;
}

// True for the kinds whose text in LeftCopiesQuestion ends in a question. CopiesDialogue::Ask
// shows a Yes/No box on true and a plain message on false, so both switches must change together,
// or a question would appear with no way to answer it.
bool LeftCopiesOffered(LeftCopies left) {
    switch (left) {
        case LeftCopies::kFinished:
        case LeftCopies::kRestorable:
        case LeftCopies::kOnCard:
        case LeftCopies::kNotOnCard:
            return true;
        // These kinds are only told to the user; they are listed by name rather than caught by a
        // default, so that each new kind needs a decision.
        case LeftCopies::kNone:
        case LeftCopies::kInCardFolder:
        case LeftCopies::kUnlisted:
        case LeftCopies::kUnreadable:
        case LeftCopies::kUntrusted:
            break;
    }
    return false;
}

std::string LeftCopiesQuestion(const LeftCopiesFound& found, const std::string& folder,
                               bool deletionRefused, const std::string& cardFolder) {
    std::string text;
    // Both folders are named, the card's first, so the user can see which card and which copies
    // are meant. The card's part vanishes when its folder is empty.
    const std::string copiesLine = CardLine(cardFolder) + CopiesLine(folder);
    switch (found.kind) {
        case LeftCopies::kNone:
            // Returns before the title is added, so no copies means an empty text even when
            // deletionRefused is set.
            return std::string();
        case LeftCopies::kInCardFolder:
            text = LangText(Text::kTheCardSFolderIsThe) + copiesLine;
            break;
        case LeftCopies::kRestorable:
            // The question comes last, after the folders. A Yes here or at kNotOnCard starts a
            // put-back; at kFinished and kOnCard it starts a removal.
            text = LangText(Text::kADeletionWasInterruptedWhile) + copiesLine +
                   Asked(Text::kPutTheCardBackAs);
            break;
        case LeftCopies::kFinished:
            text = LangText(Text::kADeletionFinishedWithThe) + copiesLine +
                   Asked(Text::kRemoveTheCopies);
            break;
        case LeftCopies::kOnCard:
            text = LangText(Text::kCopiesOfTheCardSDataFilesWereFoundThe) + copiesLine +
                   Asked(Text::kRemoveTheCopies);
            break;
        case LeftCopies::kNotOnCard:
            // The number of missing records follows the sentence directly, so the translated text
            // must make sense with a number at its end.
            text = LangText(Text::kCopiesOfTheCardSDataFilesWereFoundThat) + " " +
                   std::to_string(found.missingRecords) + copiesLine +
                   Asked(Text::kPutTheCardBackFrom);
            break;
        case LeftCopies::kUnlisted:
        case LeftCopies::kUnreadable:
            text = LangText(Text::kCopiesOfTheCardSDataFilesWereFoundBut);
            // The cause is added only when an error was recorded; it stands between the sentence
            // and the folders.
            if (found.error.Failed()) text += "\n" + IoErrorText(found.error);
            text += copiesLine;
            break;
        case LeftCopies::kUntrusted:
            text = LangText(Text::kDataFilesWereFoundIn) + copiesLine;
            break;
    }
    // A deletion refused on their account says so first; the rest is what a start says.
    if (deletionRefused) text = LangText(Text::kNothingWasDeletedTheWorking) + "\n" + text;
    // The title goes on last so that it also precedes the refusal sentence. That is why the cases
    // above use LangText and not Titled, which would put the title in twice.
    return LangText(Text::kDeletingRecords) + ": " + text;
}

// The counterpart of LeftCopiesQuestion for when no card is there: it names the copies' folder but
// no card folder, and offers no choice.
std::string LeftCopiesWithoutCardText(LeftCopies left, const std::string& folder) {
    switch (left) {
        case LeftCopies::kNone:
            break;
        case LeftCopies::kRestorable:
            // The closing line asks for the card, not for a Yes or No:
            // CopiesDialogue::TellWithoutCard shows this text in an information box.
            return Titled(Text::kADeletionWasInterruptedWhileIt) + CopiesLine(folder) +
                   Asked(Text::kPutTheCardInIt);
        case LeftCopies::kFinished:
            return Titled(Text::kADeletionLeftCopiesOf) + CopiesLine(folder);
        case LeftCopies::kUntrusted:
            return Titled(Text::kDataFilesWereFoundIn) + CopiesLine(folder);
        // These kinds share one general sentence that only says copies are there.
        case LeftCopies::kInCardFolder:
        case LeftCopies::kUnlisted:
        case LeftCopies::kOnCard:
        case LeftCopies::kNotOnCard:
        case LeftCopies::kUnreadable:
            return Titled(Text::kCopiesOfTheCardSDataFilesAre) + CopiesLine(folder);
    }
    return std::string();
}

// The caller passes the folder the copies are in now, which may differ from the configured one if
// the working folder was moved during the job.
std::string RestoreOutcomeText(CopiesJob job, RestoreResult result, const std::string& folder,
                               const std::string& failure, bool othersKept,
                               const std::string& cardFolder) {
    std::string text = Titled(RestoreReason(job, result));
    if (!failure.empty()) text += "\n" + failure;
    // Anything but these two results may leave copies behind, so both folders are named. After a
    // success only files that don't belong to the copies can be worth a mention, and othersKept is
    // ignored for failures.
    if (result != RestoreResult::kOk && result != RestoreResult::kRemoved) {
        text += CardLine(cardFolder) + CopiesLine(folder);
    } else if (othersKept) {
        text += OthersLine(folder);
    }
    return text;
}

}  // namespace zopt
