#include "recordings/copies_job.h"

#include <cerrno>

#include "platform/folder_guard.h"
#include "platform/folders.h"

namespace zopt {

using platform::HeldFolder;

RestoreResult HoldCopiesFolders(const std::string& card, const std::string& temp,
                                HeldFolder* cardFolder, HeldFolder* tempFolder,
                                platform::IoError* error) {
    switch (tempFolder->Take(temp, error)) {
        case HeldFolder::Result::kHeld:
            break;
        case HeldFolder::Result::kBusy:
            return RestoreResult::kBusy;
        case HeldFolder::Result::kFailed:
            return RestoreResult::kWorkingFolderUnusable;
    }
    // The same folder under two names: the card's files would be the copies.
    platform::FileId cardId;
    if (platform::FolderIdOf(card, &cardId) && cardId.device == tempFolder->Id().device &&
        cardId.inode == tempFolder->Id().inode)
        return RestoreResult::kInCardFolder;
    switch (cardFolder->Take(card, error)) {
        case HeldFolder::Result::kHeld:
            break;
        case HeldFolder::Result::kBusy:
            return RestoreResult::kBusy;
        case HeldFolder::Result::kFailed:
            return RestoreResult::kOtherVolume;
    }
    if (cardFolder->Is(*tempFolder)) return RestoreResult::kInCardFolder;
    return RestoreResult::kOk;
}

bool OnListedVolume(const HeldFolder& card, const CopiesList& list) {
    if (!list.hasVolume) return true;
    platform::VolumeId now;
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

platform::IoError FolderGone(const HeldFolder& folder) {
    platform::IoError gone;
    gone.op = platform::IoOp::kOpen;
    gone.code = platform::kErrorFolderGone;
    gone.path = platform::FolderPath(folder.Path());
    return gone;
}

}  // namespace zopt
