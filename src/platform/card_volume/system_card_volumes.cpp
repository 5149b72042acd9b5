/*
 * Hands callers a UDisks-based CardVolumes, which they own through the returned pointer.
 */
#include <memory>

#include "platform/card_volume/card_volumes.h"
#include "platform/card_volume/udisks_card_volumes.h"

namespace zopt::platform {

std::unique_ptr<CardVolumes> MakeSystemCardVolumes() {
    return std::make_unique<UdisksCardVolumes>();
}

}  // namespace zopt::platform
