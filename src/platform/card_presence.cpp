#include "platform/card_presence.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "platform/file_system_uuid.h"

namespace zopt::platform {

CardPresence IsDriveReady(int cardDrive, const std::string& inputFolder) {
    CardPresence presence;
    if (cardDrive < 0 || inputFolder.empty()) return presence;
    struct stat folder {};
    if (::stat(inputFolder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return presence;
    // stat alone can answer from the cache of a device that has gone; statvfs asks the file
    // system itself.
    struct statvfs volume {};
    if (::statvfs(inputFolder.c_str(), &volume) != 0) return presence;
    presence.ready = true;
    presence.device = static_cast<uint64_t>(folder.st_dev);
    presence.uuid = FileSystemUuid(presence.device);
    return presence;
}

}  // namespace zopt::platform
