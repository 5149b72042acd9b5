#include "recordings/deletion_copies.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/termination_hold.h"
#include "recordings/card_format.h"
#include "recordings/data_set_copy.h"

namespace zopt {
namespace {

using platform::File;
using platform::IoError;
using platform::KeepFirstError;

constexpr std::string_view kListHead = "zopt-h264_v1 copies\n";
constexpr std::string_view kListEnd = "end\n";
// A list of 1000 files of 20 digits each fits well within this.
constexpr uint64_t kMaxListBytes = 64 * 1024;

std::string ListPath(const std::string& temp) {
    return temp + (temp.empty() || temp.back() == '/' ? "" : "/") + kDeletionCopiesListName;
}

// The lengths of the list in |temp|; false when there is none or it is not whole.
bool ReadList(const std::string& temp, std::vector<uint64_t>* lengths, IoError* error) {
    File in;
    uint64_t size = 0;
    std::string text;
    if (!in.OpenRead(ListPath(temp)) || !in.Size(&size) || size > kMaxListBytes ||
        !in.ReadToEnd(0, &text)) {
        KeepFirstError(error, in.Error());
        return false;
    }
    std::string_view rest(text);
    if (rest.substr(0, kListHead.size()) != kListHead) return false;
    rest.remove_prefix(kListHead.size());
    lengths->clear();
    while (!rest.empty() && rest != kListEnd) {
        const size_t eol = rest.find('\n');
        if (eol == std::string_view::npos || lengths->size() >= kMaxDataFiles) return false;
        uint64_t length = 0;
        // from_chars reads [first, last), not up to a terminator.
        // NOLINTNEXTLINE(bugprone-suspicious-stringview-data-usage)
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + eol, length);
        if (ec != std::errc() || end != rest.data() + eol) return false;
        lengths->push_back(length);
        rest.remove_prefix(eol + 1);
    }
    return rest == kListEnd && !lengths->empty();
}

// Compares data file j of |card| and of |temp| over |length| bytes.
bool SameFile(const std::string& card, const std::string& temp, unsigned j, uint64_t length,
              uint8_t* buffer, BlockProgress& progress, IoError* error) {
    File a;
    File b;
    if (!a.OpenRead(DataFileName(card, j)) || !b.OpenRead(DataFileName(temp, j))) {
        KeepFirstError(error, a.Error().Failed() ? a.Error() : b.Error());
        return false;
    }
    uint64_t size = 0;
    if (!a.Size(&size) || size != length) return false;
    const size_t half = kCopyBufferBytes / 2;
    for (uint64_t offset = 0; offset < length;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(half, length - offset));
        if (!a.ReadFull(offset, buffer, n) || !b.ReadFull(offset, buffer + half, n)) {
            KeepFirstError(error, a.Error().Failed() ? a.Error() : b.Error());
            return false;
        }
        if (std::memcmp(buffer, buffer + half, n) != 0) return false;
        offset += n;
        progress.Add(n / kBlockSize);
    }
    return true;
}

// What makes a block the one it is: its header but for the end-of-data fields and the check
// word, which the deletion rewrites in the first block of the rebuilt card.
constexpr uint32_t kRewrittenHeaderStart = 0x34;
constexpr uint32_t kRewrittenHeaderBytes = 12;

uint64_t BlockKey(const uint8_t* header) {
    constexpr uint64_t kFnvOffset = 14695981039346656037ULL;
    constexpr uint64_t kFnvPrime = 1099511628211ULL;
    uint64_t key = kFnvOffset;
    for (uint32_t i = 0; i < kBlockHeaderSize; ++i) {
        const bool rewritten =
            i >= kRewrittenHeaderStart && i < kRewrittenHeaderStart + kRewrittenHeaderBytes;
        key = (key ^ (rewritten ? 0 : header[i])) * kFnvPrime;
    }
    return key;
}

// Adds the key of every whole block of data file |index| of |folder| whose header is valid; a
// missing file adds none. False when the file is there but cannot be read.
bool AddBlockKeys(const std::string& folder, unsigned index, std::vector<uint64_t>* keys,
                  IoError* error) {
    const std::string name = DataFileName(folder, index);
    if (!platform::PathExists(name)) return true;
    File in;
    uint64_t size = 0;
    if (!in.OpenRead(name) || !in.Size(&size)) {
        KeepFirstError(error, in.Error());
        return false;
    }
    uint8_t header[kBlockHeaderSize];
    for (uint64_t offset = 0; offset + kBlockSize <= size; offset += kBlockSize) {
        if (!in.ReadFull(offset, header, sizeof header)) {
            KeepFirstError(error, in.Error());
            return false;
        }
        if (IsBlockHeaderValid(header)) keys->push_back(BlockKey(header));
    }
    return true;
}

enum class CardOrigin : uint8_t { kFromCopies, kOther, kCopiesUnreadable, kCardUnreadable };

// Whether every valid block on |card| is one of the copies' blocks.
CardOrigin OriginOfCard(const std::string& card, const std::string& temp, unsigned copyCount,
                        IoError* error) {
    std::vector<uint64_t> copied;
    for (unsigned j = 0; j < copyCount; ++j) {
        if (!AddBlockKeys(temp, j, &copied, error)) return CardOrigin::kCopiesUnreadable;
    }
    std::sort(copied.begin(), copied.end());
    std::vector<uint64_t> onCard;
    for (unsigned i = 0; i < kMaxDataFiles; ++i) {
        onCard.clear();
        if (!AddBlockKeys(card, i, &onCard, error)) return CardOrigin::kCardUnreadable;
        for (uint64_t key : onCard) {
            if (!std::binary_search(copied.begin(), copied.end(), key)) return CardOrigin::kOther;
        }
    }
    return CardOrigin::kFromCopies;
}

}  // namespace

bool WriteDeletionCopiesList(const std::string& temp, const std::vector<uint64_t>& lengths,
                             IoError* error) {
    std::string text(kListHead);
    for (uint64_t length : lengths) text += std::to_string(length) + '\n';
    text += kListEnd;
    // Written under another name and renamed: a stop half-way leaves no list that could pass
    // for whole.
    const std::string path = ListPath(temp);
    const std::string partial = path + ".new";
    File out;
    if (!out.Create(partial) || !out.Write(text.data(), text.size()) || !out.Flush() ||
        !out.Close()) {
        KeepFirstError(error, out.Error());
        platform::RemoveFile(partial);
        return false;
    }
    if (!platform::RenameFile(partial, path, error)) {
        platform::RemoveFile(partial);
        return false;
    }
    return platform::FlushFolder(temp, error);
}

bool DeletionCopiesListed(const std::string& temp) {
    return platform::PathExists(ListPath(temp));
}

bool RemoveDeletionCopies(const std::string& temp, IoError* error) {
    IoError failure;
    if (!platform::RemoveFile(ListPath(temp), &failure) && failure.code != ENOENT) {
        KeepFirstError(error, failure);
        return false;
    }
    if (!platform::FlushFolder(temp, error)) return false;
    bool removed = true;
    for (unsigned i = 0; i < kMaxDataFiles; ++i) {
        const std::string name = DataFileName(temp, i);
        if (!platform::PathExists(name)) continue;
        IoError e;
        if (!platform::RemoveFile(name, &e) && e.code != ENOENT) {
            KeepFirstError(error, e);
            removed = false;
        }
    }
    return removed;
}

std::string CopiesFolderPath(const std::string& temp) {
    char* resolved = ::realpath(temp.empty() ? "." : temp.c_str(), nullptr);
    if (resolved == nullptr) return temp;
    std::string path(resolved);
    std::free(resolved);
    return path;
}

LeftCopies FindLeftCopies(const std::string& temp) {
    if (DeletionCopiesListed(temp)) return LeftCopies::kRestorable;
    return AnyDataFile(temp) ? LeftCopies::kLeftOver : LeftCopies::kNone;
}

RestoreResult RestoreDeletionCopies(const std::string& card, const std::string& temp,
                                    JobControl& job, IoError* error) {
    const platform::TerminationHold signals;
    job.SetProgress(0, 0);
    std::vector<uint64_t> lengths;
    if (!ReadList(temp, &lengths, error)) return RestoreResult::kNoList;
    uint64_t blocks = 0;
    for (unsigned j = 0; j < lengths.size(); ++j) {
        uint64_t size = 0;
        if (!platform::RegularFileSize(DataFileName(temp, j), &size) || size != lengths[j])
            return RestoreResult::kCopiesIncomplete;
        blocks += lengths[j] / kBlockSize;
    }
    switch (OriginOfCard(card, temp, static_cast<unsigned>(lengths.size()), error)) {
        case CardOrigin::kFromCopies:
            break;
        case CardOrigin::kOther:
            return RestoreResult::kOtherCard;
        case CardOrigin::kCopiesUnreadable:
            return RestoreResult::kCopiesIncomplete;
        case CardOrigin::kCardUnreadable:
            return RestoreResult::kCheckFailed;
    }
    job.SetProgress(0, 2 * blocks);
    BlockProgress progress{job};
    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kCopyBufferBytes);

    if (!CopySet(temp, card, lengths, buffer.get(), nullptr, progress, error))
        return RestoreResult::kWriteFailed;
    // The rebuilt set may reach further than the old one (it packs 128 MiB to a file); what
    // follows the old set directly would join it at the next scan.
    for (unsigned i = static_cast<unsigned>(lengths.size()); i < kMaxDataFiles; ++i) {
        uint64_t size = 0;
        if (!platform::RegularFileSize(DataFileName(card, i), &size)) break;
        if (!platform::RemoveFile(DataFileName(card, i), error)) return RestoreResult::kWriteFailed;
    }
    if (!platform::FlushFolder(card, error)) return RestoreResult::kWriteFailed;

    for (unsigned j = 0; j < lengths.size(); ++j) {
        if (!SameFile(card, temp, j, lengths[j], buffer.get(), progress, error))
            return RestoreResult::kCheckFailed;
    }
    // The card holds the copies: only now may they go.
    if (!RemoveDeletionCopies(temp, error)) return RestoreResult::kCopiesNotRemoved;
    return RestoreResult::kOk;
}

}  // namespace zopt
