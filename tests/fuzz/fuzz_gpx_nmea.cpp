// NMEA sentences of any content through the GPX writer, into a scratch file of the process's own
// in the system's temporary folder (the writer takes only a new regular file).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "export/gpx_writer.h"

namespace {

std::string ScratchPath() {
    const char* base = std::getenv("TMPDIR");
    return std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zopt_fuzz_gpx_" +
           std::to_string(::getpid()) + ".gpx";
}

// A track stays open over this many inputs at most, so that the scratch file stays small.
constexpr unsigned kInputsPerTrack = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One writer for the run, so that a track may stay open from one input to the next.
    static zopt::GpxWriter writer;
    static const std::string path = ScratchPath();
    static unsigned inputs = 0;
    if (writer.GpxIsOpen() && ++inputs >= kInputsPerTrack) writer.GpxClose();
    if (!writer.GpxIsOpen()) {
        inputs = 0;
        ::unlink(path.c_str());
        if (!writer.GpxOpen(path)) return 0;
    }
    // Sentences separated by newlines, each handed over with its own length, as the recorder's
    // boxes would carry them; a leading "$GPGGA," or "$GPRMC," steers the input at the parsers.
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            writer.GpxPutSentence(text + start, static_cast<uint32_t>(i - start));
            start = i + 1;
        }
    }
    if (size > 0 && data[0] == '#') writer.GpxClose();
    return 0;
}
