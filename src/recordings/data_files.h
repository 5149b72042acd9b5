#pragma once
// The numbered data files of a folder that a job holds (000 to 999), looked at through the
// folder's descriptor: the set a scan reads, what lies behind it, and names that are links.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/held_folder.h"

namespace zopt {

// The name of data file |index| within its folder.
std::string DataFileLeaf(unsigned index);

// The length in whole blocks of each file of the set as it is now; a rest shorter than a block
// is no block. The set ends at the first name that is not a regular file (a link included), as
// it does for the scan.
std::vector<uint64_t> MeasureSet(const platform::HeldFolder& folder);

// The first data file name at or after |from| that exists, whatever it is; -1 when none does.
int FirstDataFileFrom(const platform::HeldFolder& folder, unsigned from);
bool AnyDataFile(const platform::HeldFolder& folder);

// The first data file name that is a symbolic link, or, with |namesOtherFiles|, a file that
// other names share (a hard link): writing or removing through it would reach a file the job
// never looked at. -1 when there is none.
int FirstLinkedDataFile(const platform::HeldFolder& folder, bool namesOtherFiles);

}  // namespace zopt
