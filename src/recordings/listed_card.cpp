#include "recordings/listed_card.h"

#include <cerrno>
#include <utility>

#include "platform/file.h"
#include "platform/folder_guard.h"
#include "recordings/card_format.h"
#include "recordings/data_files.h"

namespace zopt {
namespace {

using platform::File;
using platform::HeldFolder;
using platform::IoError;

bool SameVolumeAsScanned(const HeldFolder& card, const RecordTable& table) {
    platform::VolumeId now;
    if (!table.volumeKnown || !card.Volume(&now)) return false;
    // All three: a reader slot gives the next card the same device number, and with it the
    // same file system id.
    return now.device == table.volume.device && now.fsid == table.volume.fsid &&
           now.uuid == table.volume.uuid;
}

// Reads the headers of one card, keeping the last data file opened.
class HeaderReader {
  public:
    explicit HeaderReader(const HeldFolder& card) : card_(card) {}

    ListedCard Says(const BlockPos& pos, uint32_t id, const BlockMark& mark, IoError* error) {
        if (pos.File != index_ || !in_.IsOpen()) {
            index_ = pos.File;
            if (!in_.OpenReadIn(card_, DataFileLeaf(pos.File))) return Failed(error);
            in_.Advise(File::Access::kRandom);
        }
        uint8_t header[kBlockHeaderSize];
        if (!in_.ReadFull(pos.Offset, header, sizeof header)) return Failed(error);
        const BlockHeader h = ParseBlockHeader(header);
        if (!IsBlockHeaderValid(header) || h.RecordId != id || !(BlockMarkOf(h) == mark))
            return ListedCard::kOther;
        return ListedCard::kSame;
    }

  private:
    // A file that is not there, or ends before the block, is another card's; a refused read
    // tells nothing of the card.
    ListedCard Failed(IoError* error) const {
        const int code = in_.Error().code;
        if (code == ENOENT || code == platform::kErrorFileEnded ||
            code == platform::kErrorNotRegularFile)
            return ListedCard::kOther;
        platform::KeepFirstError(error, in_.Error());
        return ListedCard::kUnreadable;
    }

    const HeldFolder& card_;
    File in_;
    unsigned index_ = ~0u;
};

}  // namespace

ListedCard CheckListedCard(const HeldFolder& card, const RecordTable& table, uint32_t count,
                           IoError* error) {
    if (!SameVolumeAsScanned(card, table)) return ListedCard::kOther;
    HeaderReader headers(card);
    for (uint32_t i = 0; i < count; ++i) {
        const RecordInfo& record = table.Records[i];
        const RecordIdentity& identity = table.Identities[i];
        for (const auto& [pos, mark] : {std::pair{record.FirstPos, identity.First},
                                        std::pair{identity.LastPos, identity.Last}}) {
            const ListedCard says = headers.Says(pos, record.Id, mark, error);
            if (says != ListedCard::kSame) return says;
        }
    }
    return ListedCard::kSame;
}

}  // namespace zopt
