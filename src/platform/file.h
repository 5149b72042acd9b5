#pragma once
// The one owner of an open file. Every reader and writer of the programs goes through it, so that
// each system call is checked, retried after a signal, counted by the test hooks (io_fault.h) and,
// when it fails, remembered with its path and the system's reason (io_error.h).
//
// Opening never waits: a named pipe or a device in place of a data file or an output file would
// block open() until another program opened its other end, so every open is non-blocking and
// takes only regular files. Offsets are 64-bit so that no file size limits them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/io_error.h"

namespace zopt::platform {

class HeldFolder;
struct FileId;

class File {
  public:
    File() = default;
    // Closes quietly; success paths call Close() and check it.
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing regular file for reading.
    bool OpenRead(const std::string& path);
    // Opens a volume's block device, or an image of one in a regular file, for reading.
    bool OpenVolume(const std::string& path);
    // Opens an existing regular file for reading and writing; a link is refused, so that nothing
    // is written through it into another file.
    bool OpenReadWrite(const std::string& path);
    // Creates the file, or truncates an existing regular file, open for writing. A name that is
    // taken by something else (a folder, a named pipe, a device) is refused and left as it is.
    bool Create(const std::string& path);
    // Creates a new regular file, open for writing. Any name that is taken (a file, a link, even
    // one that leads nowhere, a folder) is refused with EEXIST and left as it is, so that nothing
    // that was there before is ever written through this handle.
    bool CreateNew(const std::string& path);
    // Creates a new file "|prefix|XXXXXX" with a unique ending, open for writing.
    bool CreateUnique(const std::string& prefix);

    // The same within a folder held by a job, through its descriptor (held_folder.h); the path
    // told is the folder's path and |name|. None of them follows a link: a name that is a link
    // is refused (kErrorNotRegularFile, FileKind::kLink).
    // An existing regular file, for reading.
    bool OpenReadIn(const HeldFolder& folder, const std::string& name);
    // A new file, for writing; a name already taken, by anything, is refused with EEXIST.
    bool CreateNewIn(const HeldFolder& folder, const std::string& name);
    // A regular file for writing, created when missing and never emptied here: the caller checks
    // that it is not the file it reads (Identity) before it truncates it.
    bool OpenWriteIn(const HeldFolder& folder, const std::string& name);
    // An existing regular file, for reading and writing.
    bool OpenReadWriteIn(const HeldFolder& folder, const std::string& name);

    bool IsOpen() const { return fd_ >= 0; }
    // The path the file was opened under (the unique name for CreateUnique).
    const std::string& Path() const { return path_; }
    // The first failure since the last open; Failed() is false while none happened.
    const IoError& Error() const { return error_; }

    // The file's size in bytes; false when it cannot be told.
    bool Size(uint64_t* size) const;
    // The device and inode of the open file, and how many names it has.
    bool Identity(FileId* id, uint64_t* links = nullptr) const;
    // Cuts or extends the file to |length| bytes.
    bool Truncate(uint64_t length);
    // Reads up to |count| bytes at |offset|; |*got| tells how many arrived, fewer only at the end
    // of the file. False when the system refused the read.
    bool ReadAt(uint64_t offset, void* buffer, size_t count, size_t* got);
    // Reads exactly |count| bytes at |offset|; a file that ends first fails (kErrorFileEnded).
    bool ReadFull(uint64_t offset, void* buffer, size_t count);
    // Reads the rest of the file from |offset| on into |out|, replacing its content.
    bool ReadToEnd(uint64_t offset, std::string* out);
    // Writes all |count| bytes at |offset|, or fails; |*written| (when given) tells how many
    // landed before a failure.
    bool WriteAt(uint64_t offset, const void* data, size_t count, size_t* written = nullptr);
    // Writes all |count| bytes at the current position, or fails.
    bool Write(const void* data, size_t count);
    // Flushes the file's data to the device.
    bool Flush();
    // Closes now. False when the close reported an error (a write the system had deferred may
    // fail only here); the file is closed in any case. Nothing open: true.
    bool Close();

    // Hints, never failures: how the file will be read, and that the device may start writing
    // a range now so that a later Flush finds little left to do. kFromDevice drops the pages the
    // system keeps of a flushed file, so that a read-back compares what the device holds.
    enum class Access : uint8_t { kSequential, kRandom, kFromDevice };
    void Advise(Access access);
    void StartWriteback(uint64_t offset, uint64_t length);

  private:
    friend bool CopyRange(File& in, uint64_t offset, File& out, uint64_t count, uint8_t* buffer,
                          size_t bufferSize);
    bool OpenWith(IoOp op, const std::string& path, int flags, bool blockDevices = false);
    bool OpenWithIn(IoOp op, const HeldFolder& folder, const std::string& name, int flags);
    // Records a failure of operation |op|; always false.
    bool Fail(IoOp op, int code);
    void Release();

    int fd_ = -1;
    std::string path_;
    IoError error_;
};

// Copies |count| bytes of |in| from |offset| on to |out| at its current position: inside the
// kernel where the two file systems allow it, else through |buffer| (|buffer_size| bytes). One
// operation for the test hooks. False when a side failed (its Error() tells) or |in| ended first.
bool CopyRange(File& in, uint64_t offset, File& out, uint64_t count, uint8_t* buffer,
               size_t bufferSize);

// The first failure of either file, for an operation that involves two.
const IoError& ErrorOf(const File& first, const File& second);

// Deletes a file. False on failure, with |*error| (when given) telling why; code ENOENT means that
// there was none.
bool RemoveFile(const std::string& path, IoError* error = nullptr);
// Renames |from| to |to|, replacing |to|; the failure is reported on |to|.
bool RenameFile(const std::string& from, const std::string& to, IoError* error = nullptr);
// Flushes a folder's entries (created, renamed and deleted names) to the device.
bool FlushFolder(const std::string& folder, IoError* error = nullptr);
// True when |path| is a regular file (links followed); |*size| is then its size. Opens nothing,
// so that no named pipe can hold it up.
bool RegularFileSize(const std::string& path, uint64_t* size);
// True when something of that name exists (a dangling link too).
bool PathExists(const std::string& path);

}  // namespace zopt::platform
