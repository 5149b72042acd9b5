#pragma once
// Cards for the deletion tests: a card built from a list of recordings with their selection,
// the original bytes of the blocks that must survive, and readers that find blocks again in a
// folder's data files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/io_fault.h"
#include "recordings/card_format.h"
#include "recordings/card_scan.h"
#include "recordings/copies_list.h"
#include "recordings/delete_records.h"
#include "recordings/deletion_phases.h"
#include "recordings/record_table.h"
#include "support/card_fixture.h"

namespace zopt::test {

struct DeletionRecord {
    uint32_t id = 1;
    uint32_t blocks = 1;
    bool selected = false;
    uint32_t atEnd = 0;  // > 0: a wrapped recording with this many blocks at the end of the card
};

inline RecordSpec DeletionRecordSpec(const DeletionRecord& r, bool payloads) {
    RecordSpec spec;
    spec.id = r.id;
    spec.firstSeq = r.id * 1000;
    spec.blocks = r.blocks;
    spec.mode = r.atEnd ? 2 : 0;
    spec.placeholders = payloads;
    spec.durationMs = 1000 + r.id;
    return spec;
}

inline CardBuilder DeletionCard(const std::vector<DeletionRecord>& records, uint32_t blocksPerFile,
                                bool payloads = true) {
    CardBuilder card(blocksPerFile);
    for (const DeletionRecord& r : records) {
        if (r.atEnd) {
            card.AddWrappedRecord(DeletionRecordSpec(r, payloads), r.atEnd);
        } else {
            card.AddRecord(DeletionRecordSpec(r, payloads));
        }
    }
    return card;
}

inline bool FileThere(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

inline std::string ReadBytes(const std::string& path, uint64_t offset, size_t length) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string bytes(length, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(length));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

inline uint64_t SizeOfFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// A block with the end-of-data fields and the check word cleared: the deletion writes those into
// the first block of the rebuilt card, and every other byte must come through unchanged.
inline std::string Masked(std::string block) {
    if (block.size() >= kBlockHeaderSize) std::memset(block.data() + 0x34, 0, 12);
    return block;
}

// The original bytes of every block of the records not selected, record by record in the order
// given, each record's blocks in sequence order.
inline std::vector<std::string> KeptBlocks(const CardBuilder& card, const std::string& folder,
                                           const std::vector<DeletionRecord>& records) {
    std::map<std::pair<uint32_t, uint32_t>, std::string> bySeq;
    for (const PlacedBlock& p : card.Placement()) {
        bySeq[{p.id, p.seq}] = ReadBytes(CardFileName(folder, p.file), p.offset, kBlockSize);
    }
    std::vector<std::string> kept;
    for (const DeletionRecord& r : records) {
        if (r.selected) continue;
        for (const auto& [key, bytes] : bySeq) {
            if (key.first == r.id) kept.push_back(bytes);
        }
    }
    return kept;
}

// Every whole block of every data file 000..999 in |folder|, masked.
inline std::set<std::string> BlocksIn(const std::string& folder) {
    std::set<std::string> blocks;
    for (unsigned i = 0; i < kMaxDataFiles; ++i) {
        std::string name = CardFileName(folder, i);
        if (!FileThere(name)) continue;
        uint64_t size = SizeOfFile(name);
        for (uint64_t offset = 0; offset + kBlockSize <= size; offset += kBlockSize) {
            blocks.insert(Masked(ReadBytes(name, offset, kBlockSize)));
        }
    }
    return blocks;
}

// Any data file, or a deletion's list of its copies.
inline bool AnyDataFileIn(const std::string& folder) {
    if (FileThere(folder + "/" + kDeletionCopiesListName)) return true;
    for (unsigned i = 0; i < kMaxDataFiles; ++i) {
        if (FileThere(CardFileName(folder, i))) return true;
    }
    return false;
}

// Removes every data file 000..999 of |folder|, also those behind a gap, and a deletion's list
// of its copies.
inline void RemoveDataFiles(const std::string& folder) {
    for (unsigned i = 0; i < kMaxDataFiles; ++i) ::unlink(CardFileName(folder, i).c_str());
    ::unlink((folder + "/" + kDeletionCopiesListName).c_str());
}

// Fails the first file operation of a deletion's write-back: the card's files are gone then, and
// only the copies, listed, hold every record.
inline void FailTheFirstWriteBack(DeletionPhase phase, uint64_t) {
    if (phase == DeletionPhase::kWriteBack) platform::SetIoFault(1, platform::IoFaultMode::kFail);
}

// The deletion of the records selected in the table, from |card| through copies in |temp|, that
// stops at its write-back.
inline DeleteResult DeleteUpToTheWriteBack(const std::string& card, const std::string& temp) {
    platform::ResetIoFault();
    SetDeletionPhaseObserver(&FailTheFirstWriteBack);
    JobControl job;
    const DeleteResult result = DeleteRecords(card, temp, job);
    SetDeletionPhaseObserver(nullptr);
    platform::ResetIoFault();
    return result;
}

// Scans |folder| and selects the records flagged in |records| (the table holds them in this
// order).
inline void ScanAndSelect(const std::string& folder, const std::vector<DeletionRecord>& records) {
    JobControl job;
    ASSERT_EQ(ScanRecords(folder, job), ScanResult::kComplete);
    ASSERT_EQ(GetRecordCount(), records.size());
    for (uint32_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(GetRecordTable()[i].Id, records[i].id);
        SetRecordSelected(i, records[i].selected);
    }
}

}  // namespace zopt::test
