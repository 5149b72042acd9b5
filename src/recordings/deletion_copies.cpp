#include "recordings/deletion_copies.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file.h"
#include "platform/folder_guard.h"
#include "platform/folders.h"
#include "platform/termination_hold.h"
#include "recordings/card_format.h"
#include "recordings/data_set_copy.h"

namespace zopt {
namespace {

using platform::File;
using platform::FolderLock;
using platform::IoError;
using platform::KeepFirstError;

// The earlier release wrote this head, then the lengths.
constexpr std::string_view kOldListHead = "zopt-h264_v1 copies\n";
constexpr std::string_view kListHead = "zopt-h264_v1 copies 2\n";
constexpr std::string_view kListEnd = "end\n";
// A list of 1000 files of 20 digits each fits well within this.
constexpr uint64_t kMaxListBytes = 64 * 1024;

std::string ListPath(const std::string& temp) {
    return temp + (temp.empty() || temp.back() == '/' ? "" : "/") + kDeletionCopiesListName;
}

const char* StateWord(CopiesState state) {
    switch (state) {
        case CopiesState::kCopied:
            return "copied";
        case CopiesState::kRewriting:
            return "rewriting";
        case CopiesState::kFinished:
            return "finished";
    }
    return "";
}

// Takes the line at the start of |rest|, without its line end; false when no line end follows.
bool TakeLine(std::string_view* rest, std::string_view* line) {
    const size_t eol = rest->find('\n');
    if (eol == std::string_view::npos) return false;
    *line = rest->substr(0, eol);
    rest->remove_prefix(eol + 1);
    return true;
}

bool ParseNumber(std::string_view text, uint64_t* value) {
    // from_chars reads [first, last), not up to a terminator.
    // NOLINTNEXTLINE(bugprone-suspicious-stringview-data-usage)
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool ParseList(std::string_view rest, CopiesList* list) {
    *list = CopiesList{};
    std::string_view line;
    if (rest.starts_with(kOldListHead)) {
        rest.remove_prefix(kOldListHead.size());
        // The earlier release wrote the list only once the card was about to be rewritten.
        list->state = CopiesState::kRewriting;
    } else if (rest.starts_with(kListHead)) {
        rest.remove_prefix(kListHead.size());
        if (!TakeLine(&rest, &line) || !line.starts_with("state ")) return false;
        line.remove_prefix(6);
        if (line == StateWord(CopiesState::kCopied)) {
            list->state = CopiesState::kCopied;
        } else if (line == StateWord(CopiesState::kRewriting)) {
            list->state = CopiesState::kRewriting;
        } else if (line == StateWord(CopiesState::kFinished)) {
            list->state = CopiesState::kFinished;
        } else {
            return false;
        }
        if (!TakeLine(&rest, &line) || !line.starts_with("volume ")) return false;
        line.remove_prefix(7);
        if (line != "-") {
            const size_t space = line.find(' ');
            if (space == std::string_view::npos ||
                !ParseNumber(line.substr(0, space), &list->device) ||
                !ParseNumber(line.substr(space + 1), &list->fsid))
                return false;
            list->hasVolume = true;
            // Lists written before the file system's UUID was known, or of a file system
            // without one, end the volume here.
            if (rest.starts_with("uuid ")) {
                if (!TakeLine(&rest, &line)) return false;
                line.remove_prefix(5);
                if (line.empty() || line.find(' ') != std::string_view::npos) return false;
                list->uuid = line;
            }
        }
    } else {
        return false;
    }
    while (!rest.empty() && rest != kListEnd) {
        uint64_t length = 0;
        if (!TakeLine(&rest, &line) || list->lengths.size() >= kMaxDataFiles ||
            !ParseNumber(line, &length))
            return false;
        list->lengths.push_back(length);
    }
    // Only a finished list may have no copies left to name.
    return rest == kListEnd && (!list->lengths.empty() || list->state == CopiesState::kFinished);
}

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

// Every whole block of data file |index| of |folder| whose header is valid; a missing file adds
// none. False when the file is there but cannot be read.
bool AddBlocks(const std::string& folder, unsigned index, std::vector<BlockAt>* blocks,
               IoError* error) {
    const std::string name = DataFileName(folder, index);
    if (!platform::PathExists(name)) return true;
    File in;
    uint64_t size = 0;
    if (!in.OpenRead(name) || !in.Size(&size)) {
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

enum class CardOrigin : uint8_t { kFromCopies, kOther, kCopiesUnreadable, kCardUnreadable };

// Whether every valid block on |card|, in any of its data files, is one of the copies' blocks.
CardOrigin OriginOfCard(const std::string& card, const std::string& temp, unsigned copyCount,
                        IoError* error) {
    std::vector<BlockAt> blocks;
    for (unsigned j = 0; j < copyCount; ++j) {
        if (!AddBlocks(temp, j, &blocks, error)) return CardOrigin::kCopiesUnreadable;
    }
    std::vector<uint64_t> copied;
    copied.reserve(blocks.size());
    for (const BlockAt& b : blocks) copied.push_back(b.key);
    std::sort(copied.begin(), copied.end());
    for (unsigned i = 0; i < kMaxDataFiles; ++i) {
        blocks.clear();
        if (!AddBlocks(card, i, &blocks, error)) return CardOrigin::kCardUnreadable;
        for (const BlockAt& b : blocks) {
            if (!std::binary_search(copied.begin(), copied.end(), b.key)) return CardOrigin::kOther;
        }
    }
    return CardOrigin::kFromCopies;
}

// Reads one whole block, its own bytes masked.
bool ReadMaskedBlock(const std::string& folder, const BlockAt& at, std::vector<uint8_t>* bytes,
                     IoError* error) {
    File in;
    bytes->resize(kBlockSize);
    if (!in.OpenRead(DataFileName(folder, at.file)) ||
        !in.ReadFull(at.offset, bytes->data(), kBlockSize)) {
        KeepFirstError(error, in.Error());
        return false;
    }
    MaskOwnBytes(bytes->data());
    return true;
}

enum class CopiesCheck : uint8_t { kAllOnCard, kMissing, kUnreadable, kCancelled };

// The whole blocks of data file |index| of |folder|; none when it is missing.
uint64_t BlocksOfFile(const std::string& folder, unsigned index) {
    uint64_t size = 0;
    return platform::RegularFileSize(DataFileName(folder, index), &size) ? size / kBlockSize : 0;
}

// The whole blocks of every data file of |folder|, also behind a gap.
uint64_t BlocksOf(const std::string& folder) {
    uint64_t blocks = 0;
    for (unsigned i = 0; i < kMaxDataFiles; ++i) blocks += BlocksOfFile(folder, i);
    return blocks;
}

// Whether the card holds every valid block of a recording of every data file of |temp| byte for
// byte (the program's own bytes aside); |*missingRecords| counts the recordings with a block it
// lacks. Reading a full card and a folder of copies takes minutes: |job| counts the blocks looked
// at (the copies' twice: their headers, then their bytes), and a cancel ends it as kCancelled.
CopiesCheck CheckCopiesOnCard(const std::string& card, const std::string& temp, JobControl* job,
                              uint32_t* missingRecords, IoError* error) {
    JobControl unseen;
    JobControl& control = job != nullptr ? *job : unseen;
    control.SetProgress(0, BlocksOf(card) + 2 * BlocksOf(temp));
    BlockProgress progress{control};
    std::unordered_multimap<uint64_t, BlockAt> onCard;
    std::vector<BlockAt> blocks;
    for (unsigned i = 0; i < kMaxDataFiles; ++i) {
        if (control.CancelRequested()) return CopiesCheck::kCancelled;
        blocks.clear();
        if (!AddBlocks(card, i, &blocks, error)) return CopiesCheck::kUnreadable;
        for (const BlockAt& b : blocks) onCard.emplace(b.key, b);
        progress.Add(BlocksOfFile(card, i));
    }
    std::set<uint32_t> missing;
    std::vector<uint8_t> copy;
    std::vector<uint8_t> cardBlock;
    for (unsigned j = 0; j < kMaxDataFiles; ++j) {
        if (control.CancelRequested()) return CopiesCheck::kCancelled;
        blocks.clear();
        const uint64_t fileBlocks = BlocksOfFile(temp, j);
        if (!AddBlocks(temp, j, &blocks, error)) return CopiesCheck::kUnreadable;
        // The file's headers are read; a block without a valid header is not compared, and its
        // second count is done with them.
        const uint64_t compared = std::min<uint64_t>(fileBlocks, blocks.size());
        progress.Add(fileBlocks + (fileBlocks - compared));
        for (const BlockAt& b : blocks) {
            progress.Add(1);
            if (control.CancelRequested()) return CopiesCheck::kCancelled;
            // A block of no recording (ID 0) holds nothing to keep; a rebuilt card drops them.
            if (b.recordId == 0 || missing.count(b.recordId) != 0) continue;
            if (!ReadMaskedBlock(temp, b, &copy, error)) return CopiesCheck::kUnreadable;
            bool found = false;
            const auto [first, last] = onCard.equal_range(b.key);
            for (auto it = first; it != last && !found; ++it) {
                if (!ReadMaskedBlock(card, it->second, &cardBlock, error))
                    return CopiesCheck::kUnreadable;
                found = cardBlock == copy;
            }
            if (!found) missing.insert(b.recordId);
        }
    }
    *missingRecords = static_cast<uint32_t>(missing.size());
    return missing.empty() ? CopiesCheck::kAllOnCard : CopiesCheck::kMissing;
}

bool AnyCopies(const std::string& temp) {
    return DeletionCopiesListed(temp) || AnyDataFile(temp);
}

// The card folder and the working folder, each held against another deletion, restore or clean.
RestoreResult LockBoth(const std::string& card, const std::string& temp, FolderLock* cardLock,
                       FolderLock* tempLock, IoError* error) {
    if (platform::SameFolder(card, temp)) return RestoreResult::kInCardFolder;
    const FolderLock::Result t = tempLock->Take(temp, error);
    if (t == FolderLock::Result::kBusy) return RestoreResult::kBusy;
    if (t == FolderLock::Result::kFailed) return RestoreResult::kCopiesIncomplete;
    const FolderLock::Result c = cardLock->Take(card, error);
    if (c == FolderLock::Result::kBusy) return RestoreResult::kBusy;
    if (c == FolderLock::Result::kFailed) return RestoreResult::kOtherVolume;
    return RestoreResult::kOk;
}

// The set to put back: the list's, or for copies without a list (or with one that is not whole)
// the set from copy 000 on, which must be whole blocks with nothing behind it.
RestoreResult SetToPutBack(const std::string& temp, CopiesList* list, IoError* error) {
    IoError unread;
    if (DeletionCopiesListed(temp)) {
        if (ReadDeletionCopiesList(temp, list, &unread)) {
            if (list->state == CopiesState::kFinished) return RestoreResult::kNoList;
            return RestoreResult::kOk;
        }
        // A list that does not read may say more than the copies show; one that reads but is
        // not whole says nothing.
        if (unread.Failed()) {
            KeepFirstError(error, unread);
            return RestoreResult::kCopiesIncomplete;
        }
    }
    *list = CopiesList{};
    for (unsigned j = 0; j < kMaxDataFiles; ++j) {
        uint64_t size = 0;
        if (!platform::RegularFileSize(DataFileName(temp, j), &size)) break;
        if (size % kBlockSize != 0) return RestoreResult::kCopiesIncomplete;
        list->lengths.push_back(size);
    }
    if (list->lengths.empty()) return RestoreResult::kNoList;
    for (size_t j = list->lengths.size(); j < kMaxDataFiles; ++j) {
        if (platform::PathExists(DataFileName(temp, static_cast<unsigned>(j))))
            return RestoreResult::kCopiesIncomplete;
    }
    return RestoreResult::kOk;
}

// Whether |card| is where the copies may go. A list of this release names the volume. Without
// one, an empty card folder is taken only at the root of a volume other than the working
// folder's: an empty mount point is neither, and a card with files must hold blocks of the
// copies (OriginOfCard) to be taken at all.
bool OnTheCopiesVolume(const std::string& card, const std::string& temp, const CopiesList& list) {
    platform::VolumeId now;
    if (!platform::VolumeIdOf(card, &now)) return false;
    if (list.hasVolume)
        return platform::SameVolume(now, platform::VolumeId{list.device, list.fsid, list.uuid});
    if (AnyDataFile(card)) return true;
    platform::VolumeId working;
    return platform::IsMountPoint(card) && platform::VolumeIdOf(temp, &working) &&
           working.device != now.device;
}

// After a failed write or read-back: a copy that is no longer what the list says is the cause.
bool CopiesStillAsListed(const std::string& temp, const std::vector<uint64_t>& lengths) {
    for (unsigned j = 0; j < lengths.size(); ++j) {
        uint64_t size = 0;
        if (!platform::RegularFileSize(DataFileName(temp, j), &size) || size != lengths[j])
            return false;
    }
    return true;
}

}  // namespace

bool WriteDeletionCopiesList(const std::string& temp, const CopiesList& list, IoError* error) {
    std::string text(kListHead);
    text += std::string("state ") + StateWord(list.state) + '\n';
    text += list.hasVolume
                ? "volume " + std::to_string(list.device) + ' ' + std::to_string(list.fsid) + '\n'
                : std::string("volume -\n");
    if (list.hasVolume && !list.uuid.empty()) text += "uuid " + list.uuid + '\n';
    for (uint64_t length : list.lengths) text += std::to_string(length) + '\n';
    text += kListEnd;
    // Written under another name and renamed: a stop half-way leaves no list that could pass
    // for whole, and the list before it stays until the new one is on the device.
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

bool ReadDeletionCopiesList(const std::string& temp, CopiesList* list, IoError* error) {
    File in;
    uint64_t size = 0;
    std::string text;
    if (!in.OpenRead(ListPath(temp)) || !in.Size(&size) || size > kMaxListBytes ||
        !in.ReadToEnd(0, &text)) {
        KeepFirstError(error, in.Error());
        return false;
    }
    return ParseList(text, list);
}

bool DeletionCopiesListed(const std::string& temp) {
    return platform::PathExists(ListPath(temp));
}

bool RemoveDeletionCopies(const std::string& temp, IoError* error) {
    CopiesList list;
    IoError unread;
    if (DeletionCopiesListed(temp) && !ReadDeletionCopiesList(temp, &list, &unread)) {
        // A list that reads but is not whole says nothing; one that does not read may.
        if (unread.Failed()) {
            KeepFirstError(error, unread);
            return false;
        }
        list = CopiesList{};
    }
    if (list.state != CopiesState::kFinished) {
        list.state = CopiesState::kFinished;
        if (!WriteDeletionCopiesList(temp, list, error)) return false;
    }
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
    // The finished list goes only once no copy is left, so that a stop half-way leaves copies
    // that still say they may go.
    if (!removed || !platform::FlushFolder(temp, error)) return false;
    IoError failure;
    if (!platform::RemoveFile(ListPath(temp), &failure) && failure.code != ENOENT) {
        KeepFirstError(error, failure);
        return false;
    }
    return platform::FlushFolder(temp, error);
}

std::string CopiesFolderPath(const std::string& temp) {
    char* resolved = ::realpath(temp.empty() ? "." : temp.c_str(), nullptr);
    if (resolved == nullptr) return temp;
    std::string path(resolved);
    std::free(resolved);
    return path;
}

LeftCopies FindLeftCopies(const std::string& temp) {
    if (!AnyCopies(temp)) return LeftCopies::kNone;
    CopiesList list;
    if (ReadDeletionCopiesList(temp, &list)) {
        if (list.state == CopiesState::kFinished) return LeftCopies::kFinished;
        if (list.state == CopiesState::kRewriting) return LeftCopies::kRestorable;
    }
    return LeftCopies::kUnlisted;
}

LeftCopiesFound FindLeftCopies(const std::string& card, const std::string& temp, JobControl* job) {
    LeftCopiesFound found;
    found.kind = FindLeftCopies(temp);
    if (found.kind == LeftCopies::kNone) return found;
    if (platform::SameFolder(card, temp)) {
        found.kind = LeftCopies::kInCardFolder;
        return found;
    }
    if (found.kind != LeftCopies::kUnlisted) return found;
    switch (CheckCopiesOnCard(card, temp, job, &found.missingRecords, &found.error)) {
        case CopiesCheck::kAllOnCard:
            found.kind = LeftCopies::kOnCard;
            break;
        case CopiesCheck::kMissing:
            found.kind = LeftCopies::kNotOnCard;
            break;
        case CopiesCheck::kUnreadable:
            found.kind = LeftCopies::kUnreadable;
            break;
        case CopiesCheck::kCancelled:
            // Stopped half-way: nothing more is known than without the card.
            break;
    }
    return found;
}

RestoreResult RestoreDeletionCopies(const std::string& card, const std::string& temp,
                                    JobControl& job, IoError* error) {
    const platform::TerminationHold signals;
    job.SetProgress(0, 0);
    FolderLock cardLock;
    FolderLock tempLock;
    if (RestoreResult locked = LockBoth(card, temp, &cardLock, &tempLock, error);
        locked != RestoreResult::kOk)
        return locked;
    CopiesList list;
    if (RestoreResult set = SetToPutBack(temp, &list, error); set != RestoreResult::kOk) return set;
    const std::vector<uint64_t>& lengths = list.lengths;
    uint64_t blocks = 0;
    for (unsigned j = 0; j < lengths.size(); ++j) {
        uint64_t size = 0;
        if (!platform::RegularFileSize(DataFileName(temp, j), &size) || size != lengths[j])
            return RestoreResult::kCopiesIncomplete;
        blocks += lengths[j] / kBlockSize;
    }
    if (!OnTheCopiesVolume(card, temp, list)) return RestoreResult::kOtherVolume;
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

    if (!CopySet(temp, card, lengths, buffer.get(), nullptr, progress, error)) {
        return CopiesStillAsListed(temp, lengths) ? RestoreResult::kWriteFailed
                                                  : RestoreResult::kCopiesChanged;
    }
    // The rebuilt set may reach further than the old one (it packs 128 MiB to a file); what
    // follows the old set directly would join it at the next scan.
    for (unsigned i = static_cast<unsigned>(lengths.size()); i < kMaxDataFiles; ++i) {
        uint64_t size = 0;
        if (!platform::RegularFileSize(DataFileName(card, i), &size)) break;
        if (!platform::RemoveFile(DataFileName(card, i), error)) return RestoreResult::kWriteFailed;
    }
    if (!platform::FlushFolder(card, error)) return RestoreResult::kWriteFailed;

    for (unsigned j = 0; j < lengths.size(); ++j) {
        if (!SameDataFile(card, temp, j, lengths[j], /*exactLength=*/true, buffer.get(), &progress,
                          error)) {
            return CopiesStillAsListed(temp, lengths) ? RestoreResult::kCheckFailed
                                                      : RestoreResult::kCopiesChanged;
        }
    }
    // The card holds the copies: only now may they go.
    if (!RemoveDeletionCopies(temp, error)) return RestoreResult::kCopiesNotRemoved;
    return RestoreResult::kOk;
}

RestoreResult RemoveLeftCopies(const std::string& card, const std::string& temp, JobControl& job,
                               IoError* error) {
    const platform::TerminationHold signals;
    job.SetProgress(0, 0);
    FolderLock cardLock;
    FolderLock tempLock;
    if (RestoreResult locked = LockBoth(card, temp, &cardLock, &tempLock, error);
        locked != RestoreResult::kOk)
        return locked;
    if (FindLeftCopies(temp) != LeftCopies::kFinished) {
        uint32_t missing = 0;
        // Not cancelled: the removal runs to its end like the restore.
        switch (CheckCopiesOnCard(card, temp, nullptr, &missing, error)) {
            case CopiesCheck::kAllOnCard:
                break;
            case CopiesCheck::kMissing:
                return RestoreResult::kNotOnCard;
            case CopiesCheck::kUnreadable:
            case CopiesCheck::kCancelled:
                return RestoreResult::kCheckFailed;
        }
    }
    if (!RemoveDeletionCopies(temp, error)) return RestoreResult::kCopiesNotRemoved;
    return RestoreResult::kRemoved;
}

}  // namespace zopt
