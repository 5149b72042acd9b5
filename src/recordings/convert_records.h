#pragma once
// The conversion of the selected records of the record table into MP4 files (split into parts at
// the size limit and at gaps in the block sequence) with a GPX track beside each part, and the
// converted mark written into each started record's first block on the card.
#include <cstdint>
#include <string>

#include "platform/held_folder.h"
#include "platform/io_error.h"
#include "platform/job_control.h"
#include "recordings/convert_options.h"
#include "recordings/convert_outcome.h"
#include "recordings/record_table.h"

namespace zopt {

class TIni;

// Converts every record of the table whose State is selected, reading the data files of |folder|,
// into the files that |options| name. Both folders are held from the start to the end: the card
// is read and marked, and the parts made, flushed and removed, through them only; a card or an
// output folder whose path names another folder by then fails the conversion, and no record is
// marked once the card went away. The conversion goes on until |job| asks for a cancel; the
// progress counts the blocks read of the selected records' blocks. No file that is in the output
// folder is ever opened for writing: a part whose name is taken takes the next free one. True
// when no step failed (a cancel alone is no failure). Only a record whose conversion ran to its end
// is marked converted; a record that failed or was cancelled is not, and is no longer selected;
// selected records the conversion did not come to stay selected. |*outcome| (when given) tells what
// the user must be told.
bool ConvertRecords(const std::string& folder, const ConvertOptions& options, JobControl& job,
                    ConvertOutcome* outcome);
// The same, with one reason: the first file operation that failed, the converted marks'
// included.
bool ConvertRecords(const std::string& folder, const ConvertOptions& options, JobControl& job,
                    platform::IoError* error = nullptr);

// The options that |settings| hold now: the output folder, the file-name mask, the size limit and
// whether GPX tracks are written.
ConvertOptions ConvertOptionsOf(const TIni& settings);

// Sets the converted mark (record flag bit 7) in the header of |record|'s first block in file
// order, in place, through the held |card| folder, and in the record's Flags. Only a valid header
// that is still the scanned record's (its ID, and |first|, the sequence number, date and time the
// scan read in that block) is changed, and only its flags byte and check word. True when the mark
// is on the card; a file operation that failed is told in |*error| (when given).
bool MarkRecordConverted(const platform::HeldFolder& card, RecordInfo& record,
                         const BlockMark& first, platform::IoError* error = nullptr);

}  // namespace zopt
