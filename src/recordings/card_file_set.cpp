#include "recordings/card_file_set.h"

#include "recordings/card_format.h"

namespace zopt {

ReadStatus CardFileSet::ReadAt(uint64_t offset, void* buffer, size_t length, size_t* got) {
    if (!file_.ReadAt(offset, buffer, length, got)) return ReadStatus::kError;
    return *got == length ? ReadStatus::kOk : ReadStatus::kShort;
}

std::string CardFileSet::FileName(unsigned index) const {
    return DataFileName(folder_, index);
}

bool CardFileSet::OpenFile(unsigned index) {
    CloseFile();
    // A folder or a named pipe in place of a data file ends the set.
    if (!file_.OpenRead(FileName(index))) return false;
    // Readers jump from block to block; readahead would pull in whole files.
    file_.Advise(platform::File::Access::kRandom);
    openIndex_ = index;
    return true;
}

void CardFileSet::CloseFile() {
    file_.Close();
    openIndex_ = ~0u;
}

ReadStatus CardFileSet::ReadBlockEnds(uint64_t offset, uint8_t* header, uint32_t* trailer) {
    size_t got = 0;
    ReadStatus status = ReadAt(offset, header, kBlockHeaderSize, &got);
    if (status != ReadStatus::kOk) return status;
    uint8_t bytes[kTrailerSize];
    status = ReadAt(offset + kTrailerOffset, bytes, sizeof bytes, &got);
    if (status != ReadStatus::kOk) return status;
    *trailer = LoadLe32(bytes);
    return ReadStatus::kOk;
}

ReadStatus CardFileSet::ReadBlock(uint64_t offset, uint8_t* block) {
    size_t got = 0;
    return ReadAt(offset, block, kBlockSize, &got);
}

}  // namespace zopt
