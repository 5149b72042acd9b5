#pragma once
// The column texts of one record of the record list. Each takes an index below the record count;
// the RecordInfo forms serve callers that hold a record of their own.
#include <cstdint>
#include <string>

#include "recordings/record_table.h"

namespace zopt {

std::string RecordDateText(const RecordInfo& record);
std::string RecordTimeText(const RecordInfo& record);
std::string RecordLengthText(const RecordInfo& record);
std::string RecordModeText(const RecordInfo& record);
std::string RecordSizeText(const RecordInfo& record);
uint32_t RecordFps(const RecordInfo& record);
std::string RecordFpsText(const RecordInfo& record);
std::string RecordBitrateText(const RecordInfo& record);
std::string RecordGpsText(const RecordInfo& record);
// The text id of the record mode's name: 163..165 for modes 0..2, no text (kNoText) otherwise.
int16_t RecordModeTextId(const RecordInfo& record);

std::string RecordDateText(uint32_t index);
std::string RecordTimeText(uint32_t index);
std::string RecordLengthText(uint32_t index);
std::string RecordModeText(uint32_t index);
std::string RecordSizeText(uint32_t index);
uint32_t RecordFps(uint32_t index);
std::string RecordFpsText(uint32_t index);
std::string RecordBitrateText(uint32_t index);
std::string RecordGpsText(uint32_t index);

}  // namespace zopt
