#pragma once
// Writes a GPX 1.1 track file from the NMEA sentences of a recording: position, time and fix
// validity from "$GPRMC", the altitude from "$GPGGA". Each stretch of valid fixes becomes one
// track, numbered from 1 in each file. One file at a time, on the conversion thread.
#include <cstdint>
#include <string>

#include "platform/io_error.h"

namespace zopt {

// Longest sentence taken; longer ones (no NMEA sentence comes near it) are ignored.
inline constexpr uint32_t kGpxMaxSentence = 255;

// Creates the file and writes the header. False when the file cannot be created or the header is
// not written whole; the writer then stays closed and ignores the sentences of the part.
bool GpxOpen(const std::string& path);
// Handles one sentence: the bytes up to length or up to a zero byte, whichever comes first.
// Does nothing while no file is open. A sentence that does not parse adds nothing.
void GpxPutSentence(const char* text, uint32_t length);
// Closes an open track, writes the end and closes the file. True when nothing was open or every
// write since GpxOpen and the close succeeded; false means the file is incomplete.
bool GpxClose();
// True while a file is open.
bool GpxIsOpen();

// The first file operation that failed since the last GpxOpen (creating the file included), with
// its path and reason; kept after GpxClose so that the caller can tell the user.
const platform::IoError& GpxLastError();

// Back to the state at program start (closing any open file without writing its end).
void GpxResetForTests();

}  // namespace zopt
