#pragma once
// The card's volume (presence, FAT32, format) as the main window reaches it: the system's disk
// service unless a test installed its own.
#include "platform/card_volume/card_volumes.h"

namespace zopt {

platform::CardVolumes& CardVolumesInUse();
// Installs |volumes| (not owned) in place of the system's; nullptr restores the system's.
void SetCardVolumes(platform::CardVolumes* volumes);

}  // namespace zopt
