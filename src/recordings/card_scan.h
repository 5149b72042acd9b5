#pragma once
// The card scan: walks the headers and trailers of every block of a card folder's data files and
// fills the record table.
#include <atomic>
#include <cstdint>
#include <string>

namespace zopt {

enum class ScanResult : uint8_t {
    kComplete,   // every file of the set was read to its end
    kCancelled,  // the cancel byte was cleared; the table holds what was found so far, unmerged
    kReadError,  // the system refused a read; that file was ended there, the others were read
};

// Scans the data files of |folder| into the record table. The scan goes on while |cancel| is
// non-zero. |progress| runs from 0 to |scale| as the card's bytes are visited.
ScanResult ScanRecords(const std::string& folder, const std::atomic<uint8_t>& cancel,
                       std::atomic<uint32_t>& progress, int32_t scale);

}  // namespace zopt
