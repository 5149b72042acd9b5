#pragma once
// Writes a GPX 1.1 track file from the NMEA sentences of a recording: position, time and fix
// validity from "$GPRMC", the altitude from "$GPGGA". Each stretch of valid fixes becomes one
// track, numbered from 1 in each file. One file at a time, on the conversion's thread.
#include <cstdint>
#include <string>

#include "recordings/file_handles.h"

namespace zopt {

// Longest sentence taken; longer ones (no NMEA sentence comes near it) are ignored.
inline constexpr uint32_t kGpxMaxSentence = 255;

// What the writer knows of its open file.
struct GpxFileState {
    FsHandle file = -1;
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

    // Creates the file and writes the header. False when the file cannot be created or the header
    // is not written whole; the writer then stays closed and ignores the sentences of the part.
    bool GpxOpen(const std::string& path);
    // Handles one sentence: the bytes up to length or up to a zero byte, whichever comes first.
    // Does nothing while no file is open. A sentence that does not parse adds nothing.
    void GpxPutSentence(const char* text, uint32_t length);
    // Closes an open track, writes the end and closes the file. True when nothing was open or
    // every write since GpxOpen and the close succeeded; false means the file is incomplete.
    bool GpxClose();
    // True while a file is open.
    bool GpxIsOpen() const { return state_.file >= 0; }

  private:
    GpxFileState state_;
};

}  // namespace zopt
