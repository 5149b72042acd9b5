#include "manager/jobs/firmware_copy.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "manager/jobs/firmware_files.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/io_error.h"

namespace zopt {
namespace {

// Firmware files are a few MiB; one buffer of this size moves them in a few rounds.
constexpr size_t kCopyBufferSize = size_t{1} << 20;

bool Told(const platform::IoError& failure, platform::IoError* error) {
    *error = failure;
    return false;
}

// Writes all of |source| into a new file |target|, flushed and closed.
bool WriteCopy(platform::File& source, const std::string& target, std::vector<uint8_t>& buffer,
               platform::IoError* error) {
    uint64_t size = 0;
    if (!source.Size(&size)) return Told(source.Error(), error);
    // An empty file (a download that broke off, a card that lost it) would leave the recorder
    // with no firmware at all; the file it replaces is better than that.
    if (size == 0)
        return Told({platform::IoOp::kRead, platform::kErrorFileEmpty, source.Path()}, error);
    platform::File out;
    if (!out.Create(target)) return Told(out.Error(), error);
    if (!platform::CopyRange(source, 0, out, size, buffer.data(), buffer.size()))
        return Told(platform::ErrorOf(source, out), error);
    if (!out.Flush() || !out.Close()) return Told(out.Error(), error);
    return true;
}

// Reads |copy| back and compares it with |source| from its start.
bool SameContents(platform::File& source, const std::string& copy, std::vector<uint8_t>& buffer,
                  platform::IoError* error) {
    platform::File written;
    if (!written.OpenRead(copy)) return Told(written.Error(), error);
    // The copy was flushed: read what the card holds, not what the system still keeps of it.
    written.Advise(platform::File::Access::kFromDevice);
    std::vector<uint8_t> other(buffer.size());
    for (uint64_t offset = 0;; offset += buffer.size()) {
        size_t a = 0;
        size_t b = 0;
        if (!source.ReadAt(offset, buffer.data(), buffer.size(), &a))
            return Told(source.Error(), error);
        if (!written.ReadAt(offset, other.data(), other.size(), &b))
            return Told(written.Error(), error);
        if (a != b || std::memcmp(buffer.data(), other.data(), a) != 0)
            return Told({platform::IoOp::kCopy, platform::kErrorCopyDiffers, copy}, error);
        if (a < buffer.size()) return true;
    }
}

// CopyFirmware, telling where the copy landed in |written| (device and inode).
bool CopyFirmwareTo(const std::string& sourceFolder, const std::string& targetFolder,
                    const std::string& name, struct stat* written, platform::IoError* error) {
    const std::string targetDir = platform::WithBackslash(targetFolder);
    const std::string target = platform::JoinPath(targetFolder, name);
    const std::string temp = target + kFirmwareTempSuffix;

    platform::File source;
    if (!source.OpenRead(platform::JoinPath(sourceFolder, name)))
        return Told(source.Error(), error);
    std::vector<uint8_t> buffer(kCopyBufferSize);
    if (!WriteCopy(source, temp, buffer, error) || !SameContents(source, temp, buffer, error)) {
        platform::RemoveFile(temp);
        return false;
    }
    platform::IoError failure;
    if (!platform::RenameFile(temp, target, &failure)) {
        platform::RemoveFile(temp);
        return Told(failure, error);
    }
    if (!platform::FlushFolder(targetDir, &failure)) return Told(failure, error);
    if (::stat(target.c_str(), written) != 0) {
        return Told(platform::IoError{platform::IoOp::kOpen, errno, target}, error);
    }
    return true;
}

}  // namespace

bool CopyFirmware(const std::string& sourceFolder, const std::string& targetFolder,
                  const std::string& name, platform::IoError* error) {
    struct stat written {};
    return CopyFirmwareTo(sourceFolder, targetFolder, name, &written, error);
}

bool ReplaceCardFirmware(const std::string& programFolder, const std::string& cardFolder,
                         const std::string& name, platform::IoError* error) {
    struct stat written {};
    if (!CopyFirmwareTo(programFolder, cardFolder, name, &written, error)) return false;
    // The card is listed again: a firmware file that came since the last listing goes too, and
    // the file just written is told by its identity, not its name, since the card's file system
    // may give it the case of the name it replaced.
    const std::string cardDir = platform::WithBackslash(cardFolder);
    platform::IoError failure;
    for (const std::string& other : ScanFirmware(cardDir)) {
        const std::string path = cardDir + other;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && st.st_dev == written.st_dev &&
            st.st_ino == written.st_ino)
            continue;
        platform::IoError removal;
        if (!platform::RemoveFile(path, &removal) && removal.code != ENOENT)
            platform::KeepFirstError(&failure, removal);
    }
    platform::IoError flush;
    if (!platform::FlushFolder(cardDir, &flush)) platform::KeepFirstError(&failure, flush);
    return !failure.Failed() || Told(failure, error);
}

}  // namespace zopt
