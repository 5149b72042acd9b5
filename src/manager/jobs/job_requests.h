#pragma once
// What the window hands the worker with each job: everything the job reads besides the record
// table, taken from the program settings and the record list at the moment the user asked. A job
// never looks at the settings itself, so that a setting changed while it waits or runs counts from
// the next job on.
#include <cstdint>
#include <string>
#include <vector>

#include "recordings/convert_options.h"

namespace zopt {

struct ScanRequest {
    std::string cardFolder;
};

// |records| are the table indices of the records the user ticked. The job makes exactly these the
// selected records of the table when it starts (indices beyond the table are passed over), since
// the table is the worker's while a job runs.
struct ConvertRequest {
    std::string cardFolder;
    ConvertOptions options;
    std::vector<uint32_t> records;
};

// |tempFolder| receives the temporary copies of the card's data files.
struct DeleteRequest {
    std::string cardFolder;
    std::string tempFolder;
    std::vector<uint32_t> records;
};

// What the worker does with the copies that a deletion left in the working folder.
enum class CopiesJob : uint8_t {
    kPutBack,  // puts the card back from them
    kRemove,   // removes them when the card does not need them
    kExamine,  // reads them and the card to tell which they are, and changes nothing
};

// A job on the copies that a deletion left in |tempFolder|, for the card in |cardFolder|.
struct RestoreRequest {
    std::string cardFolder;
    std::string tempFolder;
    CopiesJob mode = CopiesJob::kPutBack;
};

}  // namespace zopt
