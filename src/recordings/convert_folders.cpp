#include "recordings/convert_folders.h"

#include <cerrno>

#include "platform/folders.h"

namespace zopt {

bool ConvertFolders::Hold(const std::string& cardFolder, const std::string& outFolder,
                          platform::IoError* error) {
    switch (card_.Take(cardFolder, error)) {
        case platform::HeldFolder::Result::kHeld:
            break;
        case platform::HeldFolder::Result::kBusy:
            platform::KeepFirstError(error, platform::IoErrorOf(platform::IoOp::kOpen, EBUSY,
                                                                platform::FolderPath(cardFolder)));
            return false;
        case platform::HeldFolder::Result::kFailed:
            return false;
    }
    if (!card_.Volume(&cardVolume_)) {
        platform::KeepFirstError(error, platform::IoErrorOf(platform::IoOp::kOpen, errno,
                                                            platform::FolderPath(cardFolder)));
        return false;
    }
    return output_.Open(outFolder, error);
}

bool ConvertFolders::CardStillThere() const {
    platform::VolumeId now;
    // The device and inode alone do not tell two cards apart: a FAT root folder has the same
    // inode on every card, and the next card in one reader gets the same device.
    return card_.StillNamed() && platform::VolumeIdOf(card_.Path(), &now) &&
           platform::SameVolume(now, cardVolume_);
}

}  // namespace zopt
