#include "recordings/copies_restore.h"

#include <memory>
#include <vector>

#include "recordings/card_format.h"
#include "recordings/copies_check.h"
#include "recordings/copies_removal.h"
#include "recordings/data_files.h"
#include "recordings/data_set_copy.h"
#include "recordings/left_copies.h"

namespace zopt {
namespace {

using platform::EntryKind;
using platform::HeldFolder;
using platform::IoError;
using platform::KeepFirstError;

// The set to put back: the list's, or for copies without a whole list the set from copy 000 on,
// which must be whole blocks with nothing behind it. A list that is there but does not read may
// say more than the copies show: nothing is put back by guess.
RestoreResult SetToPutBack(const HeldFolder& temp, CopiesList* list, bool* listed, IoError* error) {
    IoError unread;
    const LeftCopies kind = CopiesIn(temp, list, listed, &unread);
    if (unread.Failed()) {
        KeepFirstError(error, unread);
        return RestoreResult::kCopiesIncomplete;
    }
    switch (kind) {
        case LeftCopies::kNone:
        case LeftCopies::kFinished:
            return RestoreResult::kNoList;
        case LeftCopies::kUntrusted:
            return UntrustedCopies(*listed);
        default:
            break;
    }
    if (*listed) return RestoreResult::kOk;
    for (uint64_t length : list->lengths) {
        if (length % kBlockSize != 0) return RestoreResult::kCopiesIncomplete;
    }
    // Copies without a list come from a deletion that had begun to rewrite the card, or from the
    // user: the card may lack what they hold.
    list->state = CopiesState::kRewriting;
    return RestoreResult::kOk;
}

IoError LinkAt(const HeldFolder& folder, unsigned index) {
    return platform::IoErrorOf(platform::IoOp::kOpen, platform::kErrorNotRegularFile,
                               folder.PathOf(DataFileLeaf(index)), platform::FileKind::kLink);
}

// A copy that is a link leads to a file the job did not look at, and a card file that is a link
// or has another name (a hard link, to a copy perhaps) would take the writes into that file.
bool NoLinks(const HeldFolder& card, const HeldFolder& temp, const CopiesList& list,
             IoError* error) {
    for (unsigned j = 0; j < list.lengths.size(); ++j) {
        if (temp.Look(DataFileLeaf(j)).kind == EntryKind::kLink) {
            KeepFirstError(error, LinkAt(temp, j));
            return false;
        }
    }
    const int linked = FirstLinkedDataFile(card, /*namesOtherFiles=*/true);
    if (linked < 0) return true;
    KeepFirstError(error, LinkAt(card, static_cast<unsigned>(linked)));
    return false;
}

bool CopiesAsListed(const HeldFolder& temp, const std::vector<uint64_t>& lengths) {
    for (unsigned j = 0; j < lengths.size(); ++j) {
        const platform::Entry entry = temp.Look(DataFileLeaf(j));
        if (entry.kind != EntryKind::kRegular || entry.size != lengths[j]) return false;
    }
    return true;
}

bool OnTheCopiesVolume(const HeldFolder& card, const HeldFolder& temp, const CopiesList& list) {
    if (list.hasVolume) return OnListedVolume(card, list);
    platform::VolumeId now;
    platform::VolumeId working;
    return card.Volume(&now) && temp.Volume(&working) &&
           TakesCopiesWithoutVolume(AnyDataFile(card), card.IsMountPoint(), now, working);
}

// Removes the card's data files that directly follow the set of |count| files.
bool RemoveFilesAfter(HeldFolder& card, unsigned count, IoError* error) {
    for (unsigned i = count; i < kMaxDataFiles; ++i) {
        if (card.Look(DataFileLeaf(i)).kind != EntryKind::kRegular) break;
        if (!card.Remove(DataFileLeaf(i), error)) return false;
    }
    return true;
}

}  // namespace

bool TakesCopiesWithoutVolume(bool cardHasDataFiles, bool cardIsMountPoint,
                              const platform::VolumeId& card, const platform::VolumeId& working) {
    if (cardHasDataFiles) return true;
    return cardIsMountPoint && working.device != card.device;
}

RestoreResult RestoreDeletionCopies(const std::string& card, const std::string& temp,
                                    JobControl& job, CopiesJobOutcome* outcome) {
    CopiesJobScope scope(outcome);
    CopiesJobOutcome& told = scope.told;
    IoError* error = scope.Error();
    job.SetProgress(0, 0);
    if (RestoreResult held = scope.Hold(card, temp); held != RestoreResult::kOk) return held;
    HeldFolder& cardFolder = scope.card;
    HeldFolder& tempFolder = scope.temp;
    CopiesList list;
    bool listed = false;
    if (RestoreResult set = SetToPutBack(tempFolder, &list, &listed, error);
        set != RestoreResult::kOk)
        return set;
    if (!NoLinks(cardFolder, tempFolder, list, error)) return RestoreResult::kLinkedFile;
    const std::vector<uint64_t>& lengths = list.lengths;
    if (!CopiesAsListed(tempFolder, lengths)) return RestoreResult::kCopiesIncomplete;
    if (!OnTheCopiesVolume(cardFolder, tempFolder, list)) return RestoreResult::kOtherVolume;
    // The card holds what a deletion of this program's wrote back from the copies its list
    // names: their headers tell them. Copies that no list vouches for (a user's backup, a lost
    // list) are compared byte for byte, so that a card block they do not hold as it is stays.
    const CheckDepth depth =
        listed && list.state == CopiesState::kRewriting ? CheckDepth::kHeaders : CheckDepth::kBytes;
    const unsigned count = static_cast<unsigned>(lengths.size());
    uint64_t blocks = 0;
    for (uint64_t length : lengths) blocks += length / kBlockSize;
    // The bar moves from the start: the check, the copies written, the card read back.
    job.SetProgress(0, BlocksToCheck(cardFolder, tempFolder, count, depth) + 2 * blocks);
    SetCopiesStage(job, CopiesStage::kChecking);
    BlockProgress progress{job};
    const CardAgainstCopies check =
        CheckCardAgainstCopies(cardFolder, tempFolder, count, depth, &progress);
    switch (check.outcome) {
        case CardAgainstCopies::Outcome::kRead:
            break;
        case CardAgainstCopies::Outcome::kCopiesUnreadable:
            KeepFirstError(error, check.error);
            return RestoreResult::kCopiesIncomplete;
        case CardAgainstCopies::Outcome::kCardUnreadable:
        case CardAgainstCopies::Outcome::kCancelled:
            KeepFirstError(error, check.error);
            return RestoreResult::kCheckFailed;
    }
    if (!check.cardOnlyFromCopies) return RestoreResult::kOtherCard;

    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kCopyBufferBytes);
    // After a failure: the card that went away, the working folder that moved, a copy that
    // changed, or the step itself.
    auto failed = [&](RestoreResult step) {
        switch (WhichFolderWent(cardFolder, tempFolder, list, told.error)) {
            case FolderAway::kCard:
                if (!cardFolder.StillNamed()) told.error = FolderGone(cardFolder);
                return RestoreResult::kCardGone;
            case FolderAway::kWorkingFolder:
                return scope.WorkingFolderMoved();
            case FolderAway::kNone:
                break;
        }
        return CopiesAsListed(tempFolder, lengths) ? step : RestoreResult::kCopiesChanged;
    };

    SetCopiesStage(job, CopiesStage::kPuttingBack);
    if (!CopySet(tempFolder, cardFolder, lengths, CopyInto::kExistingFiles, buffer.get(), nullptr,
                 progress, error))
        return failed(RestoreResult::kWriteFailed);
    // The rebuilt set may reach further than the old one (it packs 128 MiB to a file); what
    // follows the old set directly would join it at the next scan.
    if (!RemoveFilesAfter(cardFolder, static_cast<unsigned>(lengths.size()), error) ||
        !cardFolder.Flush(error))
        return failed(RestoreResult::kWriteFailed);
    SetCopiesStage(job, CopiesStage::kReadingBack);
    for (unsigned j = 0; j < lengths.size(); ++j) {
        if (!SameDataFile(cardFolder, tempFolder, j, lengths[j], /*exactLength=*/true, buffer.get(),
                          &progress, error))
            return failed(RestoreResult::kCheckFailed);
    }
    // The card holds the copies, if it is still the card: only then may they go. Copies whose
    // folder moved stay whole where it went, and are told there.
    if (RestoreResult went = scope.WhenAFolderWent(list); went != RestoreResult::kOk) return went;
    SetCopiesStage(job, CopiesStage::kRemoving);
    if (!RemoveListedCopies(tempFolder, list, &told.othersKept, error))
        return RestoreResult::kCopiesNotRemoved;
    return RestoreResult::kOk;
}

}  // namespace zopt
