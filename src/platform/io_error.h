#pragma once
// Why a file operation failed: what was done, to which path, and the system's error number, so
// that a window can tell the user "cannot write /x/y.mp4: No space left on device" instead of
// "error". Every layer above the file handles passes the first failure up unchanged.
#include <cstdint>
#include <string>

namespace zopt::platform {

enum class IoOp : uint8_t {
    kNone,  // nothing failed
    kOpen,
    kCreate,
    kRead,
    kWrite,
    kCopy,
    kFlush,
    kClose,
    kDelete,
    kRename,
    kFlushFolder,
};

// Error numbers of our own, for failures the system does not report.
inline constexpr int kErrorNotRegularFile = -1;  // a folder, a named pipe or a device
inline constexpr int kErrorFileEnded = -2;       // the file ended before the bytes asked for
// What a card's data file holds is not what it must hold, though the system read it fine.
inline constexpr int kErrorBlockDamaged = -3;  // a box of the block cannot be right
inline constexpr int kErrorCardChanged = -4;   // not the blocks the scan found there
inline constexpr int kErrorFileEmpty = -5;     // a file that must hold something holds nothing
inline constexpr int kErrorCopyDiffers = -6;   // a copy does not read back as its source
// A file the job had found is gone, or another stands in its place: the folder changed under it.
inline constexpr int kErrorFolderChanged = -7;
// The folder's path no longer names the folder the job works in: unmounted, taken out, renamed.
inline constexpr int kErrorFolderGone = -9;
// The file to be written is the one being read, under another name (a hard link).
inline constexpr int kErrorSameFile = -8;
// A folder of the computer's own (the working folder) was renamed or removed from its path while
// the job ran in it; unlike kErrorFolderGone, no card went anywhere.
inline constexpr int kErrorFolderMoved = -10;

// What a path that is not a regular file turned out to be, for kErrorNotRegularFile.
enum class FileKind : uint8_t { kUnknown, kFolder, kNamedPipe, kDevice, kLink };

struct IoError {
    IoOp op = IoOp::kNone;
    int code = 0;  // errno, or one of the numbers above
    std::string path;
    // Where in the file, when a place in it is the cause; -1 for the whole file.
    int64_t offset = -1;
    FileKind kind = FileKind::kUnknown;  // set where an open found a path of another kind

    bool Failed() const { return op != IoOp::kNone; }
    // "cannot write /x/y.mp4: No space left on device", with " at offset N" after the path when
    // a place is known; empty when nothing failed. Always English, for logs and tests: a window
    // shows IoErrorText (texts/io_error_text.h), in its own language.
    std::string Message() const;
};

// A failure of |op| on |path| with |code| (and, for kErrorNotRegularFile, what the path is).
IoError IoErrorOf(IoOp op, int code, std::string path, FileKind kind = FileKind::kUnknown);

// Stores |error| into |*out| unless |out| is null or already holds a failure: the first failure of
// a job is its cause, later ones mostly follow from it.
void KeepFirstError(IoError* out, const IoError& error);

}  // namespace zopt::platform
