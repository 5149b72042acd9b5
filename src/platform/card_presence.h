#pragma once
// Whether the card that holds the input folder answers, as the main window's drive timer asks
// twice a second.
#include <cstdint>
#include <string>

namespace zopt::platform {

struct CardPresence {
    bool ready = false;
    // The device number (st_dev) of the file system that holds the folder, 0 when not ready. A
    // card swapped between two ticks keeps the folder but changes this number.
    uint64_t device = 0;
    // The UUID of that file system (empty when it has none or it cannot be told). Two cards put
    // one after the other into one reader slot get one device number; this tells them apart.
    std::string uuid;
};

// Ready when card_drive is 0 or more, the folder exists as a folder and its file system answers a
// statvfs query. Never blocks on a missing device beyond what the kernel does for a stat.
CardPresence IsDriveReady(int cardDrive, const std::string& inputFolder);

}  // namespace zopt::platform
