#pragma once
// Writes a GPX 1.1 track file from the NMEA sentences of a recording: position, time and fix
// validity from "$GPRMC", the altitude from "$GPGGA". Each stretch of valid fixes becomes one
// track, numbered from 1 in each file. One file at a time, on the conversion's thread.
#include <cstdint>
#include <string>

#include "platform/file.h"
#include "platform/folder_guard.h"
#include "platform/held_folder.h"
#include "platform/io_error.h"

namespace zopt {

// Longest sentence taken; longer ones (no NMEA sentence comes near it) are ignored.
inline constexpr uint32_t kGpxMaxSentence = 255;

// What the writer knows of its open file.
struct GpxFileState {
    platform::File file;
    bool inTrack = false;
    uint32_t trackNumber = 1;
    bool altitudePending = false;
    int32_t altitudeDm = 0;
    bool writeFailed = false;
};

class GpxWriter {
  public:
    GpxWriter() = default;
    // Ends and closes a file still open.
    ~GpxWriter();
    GpxWriter(const GpxWriter&) = delete;
    GpxWriter& operator=(const GpxWriter&) = delete;

    // Creates the file new and writes the header. False when the file cannot be created (also when
    // its name is taken: GpxLastError's code is then EEXIST, and what holds the name is left as it
    // is) or the header is not written whole; the writer then stays closed and ignores the
    // sentences of the part.
    bool GpxOpen(const std::string& path);
    // The same for |name| in |folder|, through the folder's descriptor.
    bool GpxOpen(const platform::HeldFolder& folder, const std::string& name);
    // Handles one sentence: the bytes up to length or up to a zero byte, whichever comes first.
    // Does nothing while no file is open. A sentence that does not parse adds nothing.
    void GpxPutSentence(const char* text, uint32_t length);
    // Closes an open track, writes the end, flushes the file to the device and closes it. True
    // when nothing was open or every write since GpxOpen, the flush and the close succeeded;
    // false means the file is incomplete, or not on the device.
    bool GpxClose();
    // True while a file is open.
    bool GpxIsOpen() const { return state_.file.IsOpen(); }
    // The first file operation that failed since the last GpxOpen (creating the file included),
    // with its path and reason; kept after GpxClose so that the caller can tell the user.
    const platform::IoError& GpxLastError() const { return error_; }
    // The device and inode of the file opened last, so that only that file is ever removed under
    // its name.
    const platform::FileId& GpxFileId() const { return fileId_; }

  private:
    bool Opened(platform::File&& file);

    GpxFileState state_;
    platform::IoError error_;
    platform::FileId fileId_;
};

}  // namespace zopt
