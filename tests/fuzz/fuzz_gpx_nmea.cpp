// NMEA sentences of any content through the GPX writer; the output goes to /dev/null.
#include <cstddef>
#include <cstdint>

#include "export/gpx_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One writer for the run, so that a track may stay open from one input to the next.
    static zopt::GpxWriter writer;
    if (!writer.GpxIsOpen() && !writer.GpxOpen("/dev/null")) return 0;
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
