#pragma once
// Names of the files a conversion writes: the output folder, the user's file-name mask expanded
// with the record's figures, the part number and an extension.
#include <cstdint>
#include <string>

#include "recordings/record_table.h"

namespace zopt {

// |folder| (used as it stands, normally ending in a separator), |mask| expanded, "_P<part>." and
// |extension|. Mask letters: %D date, %T time, %L length, %S frame size, %F frame rate, %B bit
// rates, %R record mode; any other character after % adds nothing.
std::string MakeOutputNameIn(const std::string& folder, const std::string& mask,
                             const RecordInfo& record, uint32_t part, const std::string& extension);
// The same without "." and the extension: the part's name that the MP4 and GPX files share.
std::string MakeOutputStem(const std::string& folder, const std::string& mask,
                           const RecordInfo& record, uint32_t part);

// The same in the output folder of the program settings (none when there are no settings).
std::string MakeOutputName(const std::string& mask, const RecordInfo& record, uint32_t part,
                           const std::string& extension);
std::string MakeMp4Name(const std::string& mask, const RecordInfo& record, uint32_t part);
std::string MakeGpxName(const std::string& mask, const RecordInfo& record, uint32_t part);

}  // namespace zopt
