#include "manager/ui/card_volume_seam.h"

#include <memory>

namespace zopt {
namespace {

platform::CardVolumes* installed = nullptr;

// Made on first use and kept to the end of the process: its bus connection must not be torn
// down by static destruction after the application object is gone.
platform::CardVolumes& SystemVolumes() {
    static platform::CardVolumes* const system = platform::MakeSystemCardVolumes().release();
    return *system;
}

}  // namespace

platform::CardVolumes& CardVolumesInUse() {
    return installed != nullptr ? *installed : SystemVolumes();
}

void SetCardVolumes(platform::CardVolumes* volumes) {
    installed = volumes;
}

}  // namespace zopt
