/*
 * Takes and holds the two folders a job on copies works in, and tells afterwards whether either
 * has gone from its path. A job calls Hold first; the later checks compare the held folders with
 * their paths and with the volume in the copies list. WhenAFolderWent turns the finding of
 * WhichFolderWent into a result and leaves the reason in the shared outcome.
 */
#include "recordings/copies_job.h"

#include <cerrno>

#include "platform/folder_guard.h"
#include "platform/folders.h"
#include "recordings/left_copies.h"

namespace zopt {

using platform::HeldFolder;

RestoreResult CopiesJobScope::Hold(const std::string& cardPath, const std::string& tempPath) {
    switch (temp.Take(tempPath, Error())) {
        case HeldFolder::Result::kHeld:
            break;
        case HeldFolder::Result::kBusy:
            return RestoreResult::kBusy;
        case HeldFolder::Result::kFailed:
            return RestoreResult::kWorkingFolderUnusable;
    }
    // The same folder under two names: the card's files would be the copies, and its lock the
    // one just taken.
    platform::FileId cardId;
    // Compared before the card is taken, since a second take of the same folder could be told as
    // kBusy instead of kInCardFolder. A path whose ID cannot be read passes on to Take, which
    // decides.
    if (platform::FolderIdOf(cardPath, &cardId) && cardId.device == temp.Id().device &&
        cardId.inode == temp.Id().inode)
        return RestoreResult::kInCardFolder;
    switch (card.Take(cardPath, Error())) {
        case HeldFolder::Result::kHeld:
            break;
        case HeldFolder::Result::kBusy:
            return RestoreResult::kBusy;
        case HeldFolder::Result::kFailed:
            return RestoreResult::kOtherVolume;
    }
    // Asked again of the folders actually held: the path may have come to name another folder
    // since the look above, or that look may have failed.
    if (card.Is(temp)) return RestoreResult::kInCardFolder;
    return RestoreResult::kOk;
}

RestoreResult CopiesJobScope::WorkingFolderMoved() {
    platform::KeepFirstError(Error(), FolderMoved(temp));
    told.copiesFolder = CopiesFolderPath(temp);
    return RestoreResult::kWorkingFolderMoved;
}

RestoreResult CopiesJobScope::WhenAFolderWent(const CopiesList& list) {
    // The error told so far counts as evidence: with ENODEV in it, the card is gone even if its
    // path still names the held folder.
    switch (WhichFolderWent(card, temp, list, told.error)) {
        case FolderAway::kCard:
            platform::KeepFirstError(Error(), FolderGone(card));
            return RestoreResult::kCardGone;
        case FolderAway::kWorkingFolder:
            return WorkingFolderMoved();
        case FolderAway::kNone:
            break;
    }
    return RestoreResult::kOk;
}

bool OnListedVolume(const HeldFolder& card, const CopiesList& list) {
    if (!list.hasVolume) return true;
    platform::VolumeId now;
    // A volume that cannot be read counts as not the listed one.
    return card.Volume(&now) &&
           platform::SameVolume(now, platform::VolumeId{list.device, list.fsid, list.uuid});
}

bool FoldersStillThere(const HeldFolder& card, const HeldFolder& temp, const CopiesList& list) {
    return card.StillNamed() && temp.StillNamed() && OnListedVolume(card, list);
}

void SetCopiesStage(JobControl& job, CopiesStage stage) {
    job.SetStage(static_cast<uint32_t>(stage));
}

bool DeviceGone(const platform::IoError& error) {
    // Other codes, EIO among them, do not by themselves mean that the device went.
    switch (error.code) {
        case ENODEV:
        case ENXIO:
        case ENOMEDIUM:
        case ESHUTDOWN:
            return true;
        default:
            return false;
    }
}

FolderAway WhichFolderWent(const HeldFolder& card, const HeldFolder& temp, const CopiesList& list,
                           const platform::IoError& error) {
    if (DeviceGone(error) || !card.StillNamed() || !OnListedVolume(card, list))
        return FolderAway::kCard;
    return temp.StillNamed() ? FolderAway::kNone : FolderAway::kWorkingFolder;
}

platform::IoError FolderGone(const HeldFolder& folder) {
    return platform::IoErrorOf(platform::IoOp::kOpen, platform::kErrorFolderGone,
                               platform::FolderPath(folder.Path()));
}

platform::IoError FolderMoved(const HeldFolder& folder) {
    return platform::IoErrorOf(platform::IoOp::kOpen, platform::kErrorFolderMoved,
                               platform::FolderPath(folder.Path()));
}

}  // namespace zopt
