#include "recordings/copies_check.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "recordings/card_format.h"
#include "recordings/data_files.h"
#include "recordings/data_set_copy.h"

namespace zopt {
namespace {

using platform::File;
using platform::HeldFolder;
using platform::IoError;
using platform::KeepFirstError;
using Outcome = CardAgainstCopies::Outcome;

// The bytes of a header that the program itself writes into blocks on the card: the converted
// mark, and the end-of-data fields with the check word that the deletion writes into the first
// block of the rebuilt card. They tell nothing of which recording a block holds.
constexpr uint32_t kEndOfDataStart = 0x34;
constexpr uint32_t kEndOfDataBytes = 12;

void MaskOwnBytes(uint8_t* header) {
    header[kHeaderFlagsOffset] &= static_cast<uint8_t>(~kFlagConverted);
    std::memset(header + kEndOfDataStart, 0, kEndOfDataBytes);
}

uint64_t BlockKey(const uint8_t* header) {
    uint8_t masked[kBlockHeaderSize];
    std::memcpy(masked, header, sizeof masked);
    MaskOwnBytes(masked);
    constexpr uint64_t kFnvOffset = 14695981039346656037ULL;
    constexpr uint64_t kFnvPrime = 1099511628211ULL;
    uint64_t key = kFnvOffset;
    for (uint8_t byte : masked) key = (key ^ byte) * kFnvPrime;
    return key;
}

struct BlockAt {
    unsigned file;
    uint64_t offset;
    uint32_t recordId;
    uint64_t key;
};

// The whole blocks of data file |index| of |folder|; none when it is missing.
uint64_t BlocksOfFile(const HeldFolder& folder, unsigned index) {
    const platform::Entry entry = folder.Look(DataFileLeaf(index));
    return entry.kind == platform::EntryKind::kRegular ? entry.size / kBlockSize : 0;
}

// Every whole block of data file |index| of |folder| whose header is valid; a missing file adds
// none. False when the file is there but cannot be read.
bool AddBlocks(const HeldFolder& folder, unsigned index, std::vector<BlockAt>* blocks,
               IoError* error) {
    const std::string name = DataFileLeaf(index);
    if (folder.Look(name).kind == platform::EntryKind::kMissing) return true;
    File in;
    uint64_t size = 0;
    if (!in.OpenReadIn(folder, name) || !in.Size(&size)) {
        KeepFirstError(error, in.Error());
        return false;
    }
    in.Advise(File::Access::kRandom);
    uint8_t header[kBlockHeaderSize];
    for (uint64_t offset = 0; offset + kBlockSize <= size; offset += kBlockSize) {
        if (!in.ReadFull(offset, header, sizeof header)) {
            KeepFirstError(error, in.Error());
            return false;
        }
        if (IsBlockHeaderValid(header)) {
            blocks->push_back(
                BlockAt{index, offset, ParseBlockHeader(header).RecordId, BlockKey(header)});
        }
    }
    return true;
}

// Reads one whole block, its own bytes masked.
bool ReadMaskedBlock(const HeldFolder& folder, const BlockAt& at, std::vector<uint8_t>* bytes,
                     IoError* error) {
    File in;
    bytes->resize(kBlockSize);
    if (!in.OpenReadIn(folder, DataFileLeaf(at.file)) ||
        !in.ReadFull(at.offset, bytes->data(), kBlockSize)) {
        KeepFirstError(error, in.Error());
        return false;
    }
    MaskOwnBytes(bytes->data());
    return true;
}

}  // namespace

uint64_t BlocksToCheck(const HeldFolder& card, const HeldFolder& temp, unsigned copyCount,
                       CheckDepth depth) {
    uint64_t cardBlocks = 0;
    uint64_t copyBlocks = 0;
    for (unsigned i = 0; i < kMaxDataFiles; ++i) cardBlocks += BlocksOfFile(card, i);
    for (unsigned j = 0; j < copyCount; ++j) copyBlocks += BlocksOfFile(temp, j);
    return cardBlocks + (depth == CheckDepth::kBytes ? 2 : 1) * copyBlocks;
}

CardAgainstCopies CheckCardAgainstCopies(const HeldFolder& card, const HeldFolder& temp,
                                         unsigned copyCount, CheckDepth depth,
                                         BlockProgress* counted, const JobControl* stop) {
    CardAgainstCopies result;
    JobControl unseen;
    BlockProgress uncounted{unseen};
    BlockProgress& progress = counted != nullptr ? *counted : uncounted;
    const JobControl& control = stop != nullptr ? *stop : unseen;
    uint64_t copyBlocks = 0;
    for (unsigned j = 0; j < copyCount; ++j) copyBlocks += BlocksOfFile(temp, j);

    std::vector<BlockAt> copies;
    for (unsigned j = 0; j < copyCount; ++j) {
        if (control.CancelRequested()) {
            result.outcome = Outcome::kCancelled;
            return result;
        }
        if (!AddBlocks(temp, j, &copies, &result.error)) {
            result.outcome = Outcome::kCopiesUnreadable;
            return result;
        }
        progress.Add(BlocksOfFile(temp, j));
    }
    std::vector<uint64_t> copiedKeys;
    copiedKeys.reserve(copies.size());
    for (const BlockAt& b : copies) copiedKeys.push_back(b.key);
    std::sort(copiedKeys.begin(), copiedKeys.end());

    result.cardOnlyFromCopies = true;
    std::unordered_multimap<uint64_t, BlockAt> onCard;
    std::vector<BlockAt> blocks;
    for (unsigned i = 0; i < kMaxDataFiles; ++i) {
        if (control.CancelRequested()) {
            result.outcome = Outcome::kCancelled;
            return result;
        }
        blocks.clear();
        if (!AddBlocks(card, i, &blocks, &result.error)) {
            result.outcome = Outcome::kCardUnreadable;
            return result;
        }
        for (const BlockAt& b : blocks) {
            if (!std::binary_search(copiedKeys.begin(), copiedKeys.end(), b.key))
                result.cardOnlyFromCopies = false;
            if (depth == CheckDepth::kBytes) onCard.emplace(b.key, b);
        }
        progress.Add(BlocksOfFile(card, i));
    }
    if (depth == CheckDepth::kHeaders) return result;

    // A block without a valid header is not compared; its second count is done with the first.
    progress.Add(copyBlocks - std::min<uint64_t>(copyBlocks, copies.size()));
    std::set<uint32_t> missing;
    std::set<std::pair<unsigned, uint64_t>> cardMatched;
    std::vector<uint8_t> copy;
    std::vector<uint8_t> cardBlock;
    for (const BlockAt& b : copies) {
        progress.Add(1);
        if (control.CancelRequested()) {
            result.outcome = Outcome::kCancelled;
            return result;
        }
        if (b.recordId == 0 || missing.count(b.recordId) != 0) continue;
        if (!ReadMaskedBlock(temp, b, &copy, &result.error)) {
            result.outcome = Outcome::kCopiesUnreadable;
            return result;
        }
        bool found = false;
        const auto [first, last] = onCard.equal_range(b.key);
        for (auto it = first; it != last && !found; ++it) {
            if (!ReadMaskedBlock(card, it->second, &cardBlock, &result.error)) {
                result.outcome = Outcome::kCardUnreadable;
                return result;
            }
            found = cardBlock == copy;
            if (found) cardMatched.emplace(it->second.file, it->second.offset);
        }
        if (!found) missing.insert(b.recordId);
    }
    // The card's blocks that no copy was found equal to yet: each must equal one of the copies
    // that bear its header, or the card holds something the copies would not put back.
    std::unordered_multimap<uint64_t, BlockAt> copied;
    for (const BlockAt& b : copies) copied.emplace(b.key, b);
    for (const auto& [key, at] : onCard) {
        if (!result.cardOnlyFromCopies) break;
        if (cardMatched.count({at.file, at.offset}) != 0) continue;
        if (control.CancelRequested()) {
            result.outcome = Outcome::kCancelled;
            return result;
        }
        if (!ReadMaskedBlock(card, at, &cardBlock, &result.error)) {
            result.outcome = Outcome::kCardUnreadable;
            return result;
        }
        bool found = false;
        const auto [first, last] = copied.equal_range(key);
        for (auto it = first; it != last && !found; ++it) {
            if (!ReadMaskedBlock(temp, it->second, &copy, &result.error)) {
                result.outcome = Outcome::kCopiesUnreadable;
                return result;
            }
            found = cardBlock == copy;
        }
        if (!found) result.cardOnlyFromCopies = false;
    }
    result.missingRecords = static_cast<uint32_t>(missing.size());
    return result;
}

}  // namespace zopt
