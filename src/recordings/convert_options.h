#pragma once
// What a conversion is told besides the card and the records: where its files go, how they are
// named, where parts end and whether GPS tracks are written.
#include <cstdint>
#include <string>

namespace zopt {

// MP4 box sizes are 32-bit; the program settings keep the limit far below (1900 MiB at most).
inline constexpr uint32_t kConvertNoSizeLimit = 0xFFFFFFFFu;

struct ConvertOptions {
    // The folder of the output files as it goes in front of each name, normally ending in a
    // separator; empty for the current folder.
    std::string outFolder;
    std::string fileMask;
    // A part ends once it has reached this many bytes, at the next point where it may end.
    uint32_t sizeLimit = kConvertNoSizeLimit;
    // A GPX track beside each part of a record with GPS data.
    bool gpsExtract = true;
};

}  // namespace zopt
