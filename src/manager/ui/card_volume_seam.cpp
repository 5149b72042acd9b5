#include "manager/ui/card_volume_seam.h"

#include "platform/vfat_probe.h"

namespace zopt {
namespace {

// The card as the file system tells it, without the disk service: present and FAT32 can be
// told, formatting is refused.
class FileSystemCardVolumes : public platform::CardVolumes {
  public:
    platform::CardPresence IsDriveReady(int card_drive, const std::string& folder) override {
        return platform::IsDriveReady(card_drive, folder);
    }
    bool IsFat32Drive(int card_drive, const std::string& folder) override {
        return card_drive >= 0 && platform::IsFat32ByFileSystem(folder);
    }
    platform::FormatOutcome FormatDrive(int, const std::string&) override {
        return {platform::FormatResult::kFailed, "formatting needs the system's disk service"};
    }
};

platform::CardVolumes* installed = nullptr;

platform::CardVolumes& SystemVolumes() {
    static FileSystemCardVolumes system;
    return system;
}

}  // namespace

platform::CardVolumes& CardVolumesInUse() {
    return installed != nullptr ? *installed : SystemVolumes();
}

void SetCardVolumes(platform::CardVolumes* volumes) {
    installed = volumes;
}

}  // namespace zopt
