#pragma once
// Unbuffered file handles for everything that writes output or patches the card: the MP4 and GPX
// writers, the converted mark, the deletion. Offsets are 64-bit so that no file size limits them.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zopt {

// A negative handle means that creating or opening the file failed.
using FsHandle = int;

enum FsOrigin { kFsFromStart = 0, kFsFromCurrent = 1, kFsFromEnd = 2 };

// Creates the file, or truncates an existing one, open for writing.
FsHandle FsCreate(const std::string& path);
// Opens an existing file for reading and writing.
FsHandle FsOpenReadWrite(const std::string& path);
// False when the handle was not open or the system reported an error on closing (a write that
// the system had deferred may fail only here).
bool FsClose(FsHandle handle);
// Bytes read (fewer than count only at the end of the file), negative on failure.
int64_t FsRead(FsHandle handle, void* buffer, size_t count);
// Bytes written, negative on failure. Success is a result equal to count.
int64_t FsWrite(FsHandle handle, const void* buffer, size_t count);
// The new position from the start, negative on failure.
int64_t FsSeek(FsHandle handle, int64_t offset, int origin);
// True when the file was deleted.
bool FsDelete(const std::string& path);

// Owns a handle and closes it when it goes out of scope.
class ScopedFsHandle {
  public:
    explicit ScopedFsHandle(FsHandle handle = -1) : handle_(handle) {}
    ~ScopedFsHandle() { Close(); }
    ScopedFsHandle(const ScopedFsHandle&) = delete;
    ScopedFsHandle& operator=(const ScopedFsHandle&) = delete;
    FsHandle get() const { return handle_; }
    bool valid() const { return handle_ >= 0; }
    // Closes now; false when the close failed or nothing was open.
    bool Close() {
        FsHandle h = handle_;
        handle_ = -1;
        return h >= 0 && FsClose(h);
    }

  private:
    FsHandle handle_;
};

}  // namespace zopt
