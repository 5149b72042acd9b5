#pragma once
// What the window hands the worker with each job: everything the job reads besides the record
// table, taken from the program settings at the moment the user asked. A job never looks at the
// settings itself, so that a setting changed while it waits or runs counts from the next job on.
#include <string>

#include "recordings/convert_options.h"

namespace zopt {

struct ScanRequest {
    std::string cardFolder;
};

// The records to convert are the ones selected in the record table when the job starts.
struct ConvertRequest {
    std::string cardFolder;
    ConvertOptions options;
};

struct DeleteRequest {
    std::string cardFolder;
};

}  // namespace zopt
