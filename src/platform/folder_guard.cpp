/*
 * Tells folders and volumes apart by asking the system what a name leads to, so that links and
 * other spellings of a path do not matter. SameFolder and VolumeIdOf both build on FolderIdOf, and
 * SameVolume compares two results of VolumeIdOf without asking again.
 */
#include "platform/folder_guard.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "platform/file_system_uuid.h"
#include "platform/folders.h"

namespace zopt::platform {

bool FolderIdOf(const std::string& folder, FileId* id) {
    struct stat st {};
    if (::stat(FolderPath(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    id->device = st.st_dev;
    id->inode = st.st_ino;
    return true;
}

bool SameFolder(const std::string& a, const std::string& b) {
    FileId x;
    FileId y;
    return FolderIdOf(a, &x) && FolderIdOf(b, &y) && x.device == y.device && x.inode == y.inode;
}

bool VolumeIdOf(const std::string& folder, VolumeId* id) {
    FileId where;
    struct statvfs fs {};
    if (!FolderIdOf(folder, &where) || ::statvfs(FolderPath(folder).c_str(), &fs) != 0)
        return false;
    id->device = where.device;
    id->fsid = fs.f_fsid;
    id->uuid = FileSystemUuid(where.device);
    return true;
}

bool SameVolume(const VolumeId& a, const VolumeId& b) {
    // With a UUID on one side only, device and fsid must both agree.
    if (!a.uuid.empty() && !b.uuid.empty()) return a.uuid == b.uuid;
    return a.device == b.device && a.fsid == b.fsid;
}

}  // namespace zopt::platform
