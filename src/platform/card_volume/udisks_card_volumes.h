#pragma once
// The card's volume through the disk service (UDisks2): the block device whose device number is
// that of the folder's file system answers the FAT32 question and is formatted.
#include <memory>
#include <string>

#include "platform/card_volume/card_volumes.h"

namespace zopt::platform {

class UdisksBus;

struct UdisksOptions {
    std::string busAddress;  // empty: the system bus
    int queryTimeoutMs = 5000;
    // Unmount, format and mount may wait for the user to type a password.
    int changeTimeoutMs = 120000;
};

class UdisksCardVolumes final : public CardVolumes {
  public:
    explicit UdisksCardVolumes(UdisksOptions options = {});
    ~UdisksCardVolumes() override;

    CardPresence IsDriveReady(int cardDrive, const std::string& inputFolder) override;
    // Without the service: the kernel's file system type and, when readable, the boot sector.
    bool IsFat32Drive(int cardDrive, const std::string& inputFolder) override;
    // Without the service: kFailed, as nothing else may format the card.
    FormatOutcome FormatDrive(int cardDrive, const std::string& inputFolder) override;

  private:
    UdisksOptions options_;
    std::unique_ptr<UdisksBus> bus_;
};

}  // namespace zopt::platform
