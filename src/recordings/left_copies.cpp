/*
 * Decides what copies of data files in a working folder are and whether they may be removed.
 * CopiesIn classifies the folder by its list and file names alone; Examine then reads copies of
 * unclear standing against the card to settle the matter. RemoveLeftCopies classifies afresh under
 * its own hold on both folders instead of relying on an earlier answer, and deletes only after a
 * finished list or a full comparison. Any doubt, such as an unreadable file or a gap in the
 * numbers, ends in a result that removes nothing.
 */
#include "recordings/left_copies.h"

#include <cstdlib>

#include "platform/folders.h"
#include "recordings/card_format.h"
#include "recordings/copies_check.h"
#include "recordings/copies_removal.h"
#include "recordings/data_files.h"
#include "recordings/data_set_copy.h"

namespace zopt {
namespace {

using platform::HeldFolder;
using platform::IoError;
using platform::KeepFirstError;

// Refines kUnlisted only; the other kinds are settled without reading the card and come back
// unchanged, without progress being reported.
LeftCopiesFound Examine(const HeldFolder& card, const HeldFolder& temp, LeftCopies kind,
                        const CopiesList& copies, JobControl* job) {
    LeftCopiesFound found;
    found.kind = kind;
    if (kind != LeftCopies::kUnlisted) return found;
    const unsigned count = static_cast<unsigned>(copies.lengths.size());
    // Takes the progress when the caller gave no job, so that the code below needs no null checks.
    JobControl unseen;
    JobControl& control = job != nullptr ? *job : unseen;
    control.SetProgress(0, BlocksToCheck(card, temp, count, CheckDepth::kBytes));
    SetCopiesStage(control, CopiesStage::kChecking);
    BlockProgress progress{control};
    // The reading changes nothing: a cancel stops it.
    const CardAgainstCopies check =
        CheckCardAgainstCopies(card, temp, count, CheckDepth::kBytes, &progress, &control);
    switch (check.outcome) {
        case CardAgainstCopies::Outcome::kRead:
            // One missing record is enough for kNotOnCard, since removing the copies would then
            // lose it.
            found.kind = check.missingRecords == 0 ? LeftCopies::kOnCard : LeftCopies::kNotOnCard;
            found.missingRecords = check.missingRecords;
            break;
        case CardAgainstCopies::Outcome::kCopiesUnreadable:
        case CardAgainstCopies::Outcome::kCardUnreadable:
            found.kind = LeftCopies::kUnreadable;
            found.error = check.error;
            break;
        case CardAgainstCopies::Outcome::kCancelled:
            // Stopped half-way: nothing more is known than without the card.
            break;
    }
    return found;
}

}  // namespace

// Classifies from the strongest evidence down: a readable list first, then the bare file names. On
// return the copies hold the lengths a later check or removal goes by.
LeftCopies CopiesIn(const HeldFolder& temp, CopiesList* copies, bool* listed, IoError* unread) {
    *listed = false;
    const bool listFound = CopiesListed(temp);
    // A list without data files is not kNone: its state still has to be read.
    if (!listFound && !AnyDataFile(temp)) return LeftCopies::kNone;
    if (listFound && ReadCopiesList(temp, copies, unread)) {
        *listed = true;
        // Comes before the state is looked at, so that even a finished list gives no leave to
        // remove anything while unnamed data files lie beside it.
        if (!ListNamesEveryDataFile(temp, *copies)) return LeftCopies::kUntrusted;
        if (copies->state == CopiesState::kFinished) return LeftCopies::kFinished;
        if (copies->state == CopiesState::kRewriting) return LeftCopies::kRestorable;
        // A deletion that stopped before it touched the card: the copies go only once the card
        // was read to hold them.
        return LeftCopies::kUnlisted;
    }
    *copies = CopiesList{};
    for (unsigned j = 0; j < kMaxDataFiles; ++j) {
        const platform::Entry entry = temp.Look(DataFileLeaf(j));
        if (entry.kind != platform::EntryKind::kRegular) break;
        copies->lengths.push_back(entry.size);
    }
    // A data file past the unbroken run means a gap. With 000, 001 and 003 the loop stops at 2
    // with two lengths, and the search from 2 on finds 003, so the set is untrusted.
    if (FirstDataFileFrom(temp, static_cast<unsigned>(copies->lengths.size())) >= 0)
        return LeftCopies::kUntrusted;
    return LeftCopies::kUnlisted;
}

RestoreResult UntrustedCopies(bool listed) {
    // A list that leaves data files unnamed; without one, copies missing in the set's numbers.
    return listed ? RestoreResult::kListUntrusted : RestoreResult::kCopiesIncomplete;
}

LeftCopies FindLeftCopies(const std::string& temp) {
    HeldFolder folder;
    // A folder that cannot be opened is reported like one without copies.
    if (!folder.Open(temp)) return LeftCopies::kNone;
    CopiesList copies;
    bool listed = false;
    return CopiesIn(folder, &copies, &listed);
}

LeftCopiesFound ExamineLeftCopies(const HeldFolder& card, const HeldFolder& temp, JobControl* job) {
    CopiesList copies;
    bool listed = false;
    const LeftCopies kind = CopiesIn(temp, &copies, &listed);
    // Has to come before Examine, which would compare the files with themselves and find each of
    // them on the card.
    if (kind != LeftCopies::kNone && card.Is(temp)) {
        LeftCopiesFound found;
        found.kind = LeftCopies::kInCardFolder;
        return found;
    }
    return Examine(card, temp, kind, copies, job);
}

// The copies' folder is opened first, since without it there is nothing to compare. A card that
// fails to open matters only for kUnlisted, where its open error becomes the reason given.
LeftCopiesFound FindLeftCopies(const std::string& card, const std::string& temp, JobControl* job) {
    HeldFolder tempFolder;
    if (!tempFolder.Open(temp)) return LeftCopiesFound{};
    HeldFolder cardFolder;
    IoError unopened;
    if (cardFolder.Open(card, &unopened)) return ExamineLeftCopies(cardFolder, tempFolder, job);
    // Without the card, only what the working folder tells by itself; copies that are to be
    // read against it cannot be.
    LeftCopiesFound found;
    CopiesList copies;
    bool listed = false;
    found.kind = CopiesIn(tempFolder, &copies, &listed);
    if (found.kind == LeftCopies::kUnlisted) {
        found.kind = LeftCopies::kUnreadable;
        found.error = unopened;
    }
    return found;
}

// Holds both folders, classifies the copies, compares them with the card unless their list is
// finished, and only then deletes. Each early return leaves the copies in place.
RestoreResult RemoveLeftCopies(const std::string& card, const std::string& temp, JobControl& job,
                               CopiesJobOutcome* outcome) {
    CopiesJobScope scope(outcome);
    IoError* error = scope.Error();
    job.SetProgress(0, 0);
    if (RestoreResult held = scope.Hold(card, temp); held != RestoreResult::kOk) return held;
    HeldFolder& cardFolder = scope.card;
    HeldFolder& tempFolder = scope.temp;
    CopiesList copies;
    bool listed = false;
    switch (CopiesIn(tempFolder, &copies, &listed)) {
        case LeftCopies::kNone:
            return RestoreResult::kNoList;
        case LeftCopies::kUntrusted:
            return UntrustedCopies(listed);
        case LeftCopies::kFinished:
            break;
        // Takes kRestorable as well as kUnlisted: a rewrite that was begun proves nothing about
        // what the card now holds, so both need the byte comparison.
        default: {
            const unsigned count = static_cast<unsigned>(copies.lengths.size());
            job.SetProgress(0, BlocksToCheck(cardFolder, tempFolder, count, CheckDepth::kBytes));
            SetCopiesStage(job, CopiesStage::kChecking);
            BlockProgress progress{job};
            const CardAgainstCopies check = CheckCardAgainstCopies(cardFolder, tempFolder, count,
                                                                   CheckDepth::kBytes, &progress);
            // Copies or a card that could not be read tell nothing: nothing goes.
            if (check.outcome != CardAgainstCopies::Outcome::kRead) {
                KeepFirstError(error, check.error);
                return RestoreResult::kCheckFailed;
            }
            if (check.missingRecords != 0) return RestoreResult::kNotOnCard;
            // Checked against the card as it is in the folder held; the copies go only while that
            // is still the card, and while their folder is where the user looks for them.
            if (RestoreResult went = scope.WhenAFolderWent(copies); went != RestoreResult::kOk)
                return went;
            break;
        }
    }
    SetCopiesStage(job, CopiesStage::kRemoving);
    // May fail after some copies are already gone, so kCopiesNotRemoved does not mean that the set
    // is still whole.
    if (!RemoveListedCopies(tempFolder, copies, &scope.told.othersKept, error))
        return RestoreResult::kCopiesNotRemoved;
    return RestoreResult::kRemoved;
}

std::string CopiesFolderPath(const platform::HeldFolder& temp) {
    // While the path still leads to the held folder it is enough to resolve it. After a rename the
    // folder is asked where it is now, and the old path serves only when it cannot tell.
    if (temp.StillNamed()) return CopiesFolderPath(temp.Path());
    std::string now = temp.WhereNow();
    return now.empty() ? CopiesFolderPath(temp.Path()) : now;
}

std::string CopiesFolderPath(const std::string& temp) {
    // Given a null buffer, realpath allocates the result, which has to be freed here. When it
    // fails, for example because the folder is gone, the path is returned as it was given.
    char* resolved = ::realpath(platform::FolderPath(temp).c_str(), nullptr);
    if (resolved == nullptr) return temp;
    std::string path(resolved);
    std::free(resolved);
    return path;
}

}  // namespace zopt
