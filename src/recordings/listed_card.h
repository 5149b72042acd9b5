#pragma once
// Whether the card in a held folder is the card the record table was scanned from. Two cards of
// one recorder, put one after the other into one reader slot, share the mount point, the device
// number and the layout of their records: record numbers, block counts and block positions alike.
// Their volumes' UUIDs and what their records' blocks say (sequence numbers, date and time) tell
// them apart; a job that rewrites the card by the list asks this before it changes anything.
#include <cstdint>

#include "platform/held_folder.h"
#include "platform/io_error.h"
#include "recordings/record_table.h"

namespace zopt {

enum class ListedCard : uint8_t {
    kSame,
    kOther,       // another volume, or a record whose first or last block says otherwise
    kUnreadable,  // a block could not be read; |*error| tells which
};

// Compares the volume of |card| and the first and last blocks of the first |count| records of
// |table| with what the scan kept. Reads 64 bytes at two places of each record.
ListedCard CheckListedCard(const platform::HeldFolder& card, const RecordTable& table,
                           uint32_t count, platform::IoError* error);

}  // namespace zopt
