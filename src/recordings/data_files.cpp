/*
 * Looks up numbered names in a held folder one by one, each search with its own rule for where to
 * stop: measuring ends at the first gap, while the searches run on across gaps.
 */
#include "recordings/data_files.h"

#include "recordings/card_format.h"

namespace zopt {

using platform::EntryKind;

std::string DataFileLeaf(unsigned index) {
    return DataFileName(std::string(), index);
}

std::vector<uint64_t> MeasureSet(const platform::HeldFolder& folder) {
    std::vector<uint64_t> lengths;
    for (unsigned i = 0; i < kMaxDataFiles; ++i) {
        const platform::Entry entry = folder.Look(DataFileLeaf(i));
        if (entry.kind != EntryKind::kRegular) break;
        // Rounds down to whole blocks: with blocks of 131072 bytes, a file of 300000 counts as
        // 262144.
        lengths.push_back(entry.size / kBlockSize * kBlockSize);
    }
    return lengths;
}

int FirstDataFileFrom(const platform::HeldFolder& folder, unsigned from) {
    for (unsigned i = from; i < kMaxDataFiles; ++i) {
        // Anything but a missing name counts, so a directory or link is found too.
        if (folder.Look(DataFileLeaf(i)).kind != EntryKind::kMissing) return static_cast<int>(i);
    }
    return -1;
}

bool AnyDataFile(const platform::HeldFolder& folder) {
    return FirstDataFileFrom(folder, 0) >= 0;
}

int FirstLinkedDataFile(const platform::HeldFolder& folder, bool namesOtherFiles) {
    for (unsigned i = 0; i < kMaxDataFiles; ++i) {
        const platform::Entry entry = folder.Look(DataFileLeaf(i));
        if (entry.kind == EntryKind::kLink) return static_cast<int>(i);
        if (namesOtherFiles && entry.kind == EntryKind::kRegular && entry.links > 1)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace zopt
