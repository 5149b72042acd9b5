#include "platform/text_file_io.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/file.h"

namespace zopt::platform {
namespace {

std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

ReadResult ReadWholeFile(const std::string& path, std::string* out, IoError* error) {
    out->clear();
    File file;
    if (!file.OpenRead(path)) {
        KeepFirstError(error, file.Error());
        const int code = file.Error().code;
        return code == ENOENT || code == ENOTDIR ? ReadResult::kMissing : ReadResult::kError;
    }
    if (!file.ReadToEnd(0, out)) {
        KeepFirstError(error, file.Error());
        return ReadResult::kError;
    }
    return ReadResult::kOk;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view data, IoError* error) {
    if (path.empty()) {
        IoError e;
        e.op = IoOp::kCreate;
        e.code = ENOENT;
        KeepFirstError(error, e);
        return false;
    }
    // Only a regular file is replaced: renaming over a device or a named pipe would take its name
    // away from it, and a folder is no file to write.
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        IoError e;
        e.op = IoOp::kCreate;
        e.code = kErrorNotRegularFile;
        e.path = path;
        KeepFirstError(error, e);
        return false;
    }
    File file;
    if (!file.CreateUnique(path + ".")) {
        KeepFirstError(error, file.Error());
        return false;
    }
    const std::string tmpPath = file.Path();
    // Keep the permissions of the file being replaced; a new file gets the usual 0644 less umask.
    mode_t mode = 0644;
    if (target.st_mode != 0) {
        mode = target.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ::chmod(tmpPath.c_str(), mode);
    bool ok = file.Write(data.data(), data.size()) && file.Flush();
    ok = file.Close() && ok;
    if (!ok) KeepFirstError(error, file.Error());
    IoError renameError;
    if (ok && !RenameFile(tmpPath, path, &renameError)) {
        KeepFirstError(error, renameError);
        ok = false;
    }
    if (!ok) {
        RemoveFile(tmpPath);
        return false;
    }
    // The new name is durable once its folder is; the file itself already is, so a failure here
    // costs only the rename, which a crash might undo.
    FlushFolder(FolderOf(path));
    return true;
}

}  // namespace zopt::platform
