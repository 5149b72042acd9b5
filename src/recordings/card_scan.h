#pragma once
// The card scan: walks the headers and trailers of every block of a card folder's data files and
// fills the record table.
#include <cstdint>
#include <string>

#include "platform/io_error.h"
#include "platform/job_control.h"

namespace zopt {

enum class ScanResult : uint8_t {
    kComplete,   // every file of the set was read to its end
    kCancelled,  // the cancel byte was cleared; the table holds what was found so far, unmerged
    kReadError,  // the system refused a read; that file was ended there, the others were read
    kTableFull,  // the table filled up before the end of the card: records are missing from it
};

// Scans the data files of |folder| into the record table, until |job| asks for a cancel. The
// progress counts the card's bytes visited of all bytes of the set. After kReadError, |*error|
// (when given) tells the first read that failed.
ScanResult ScanRecords(const std::string& folder, JobControl& job,
                       platform::IoError* error = nullptr);

}  // namespace zopt
