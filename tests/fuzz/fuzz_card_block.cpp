// Block header decoding and the payload walk over arbitrary block bytes. The first input byte
// picks where the rest lands: from the block start, or ending at the trailer, so that boxes and
// filler near the end of the payload are reached.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "recordings/card_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static std::vector<uint8_t> block(zopt::kBlockSize);
    uint8_t mode = data[0];
    ++data;
    --size;
    std::memset(block.data(), (mode & 2) ? 0xFF : 0x00, block.size());
    size_t n = size < block.size() ? size : block.size();
    if (mode & 1) {
        size_t end = zopt::kPayloadEnd;
        size_t start = n > end ? 0 : end - n;
        std::memcpy(block.data() + start, data, end - start);
        std::memcpy(block.data(), "Z264", 4);
        // A first box that leads the walk to where the input starts.
        std::memcpy(block.data() + zopt::kPayloadStart + 4, "qbox", 4);
        zopt::StoreBe32(block.data() + zopt::kPayloadStart,
                        static_cast<uint32_t>(
                            start - zopt::kPayloadStart > 20 ? start - zopt::kPayloadStart : 20));
    } else {
        std::memcpy(block.data(), data, n);
    }

    zopt::BlockHeader header = zopt::ParseBlockHeader(block.data());
    bool valid = zopt::IsBlockHeaderValid(block.data());
    uint32_t check = zopt::BlockCheckWord(block.data());
    if (valid && check != header.CheckWord) __builtin_trap();

    zopt::PayloadWalker walker(block.data());
    const uint8_t* box = nullptr;
    uint32_t boxSize = 0;
    uint32_t boxes = 0;
    uint64_t sum = 0;
    while (walker.Next(&box, &boxSize)) {
        if (box < block.data() + zopt::kPayloadStart ||
            box + boxSize > block.data() + zopt::kPayloadEnd || ++boxes > zopt::kBlockSize) {
            __builtin_trap();
        }
        zopt::QboxHeader qh;
        if (zopt::ParseQboxHeader(box, boxSize, &qh)) {
            for (uint32_t i = qh.HeaderSize; i < qh.Size; i += 512) sum += box[i];
        }
    }
    // A walk that ends cleanly ends at filler running to the end of the payload; one that does not
    // ends at damage, which begins where its boxes end.
    bool fillerToTheEnd = true;
    for (uint32_t i = walker.Offset(); i < zopt::kPayloadEnd && fillerToTheEnd; ++i)
        fillerToTheEnd = block[i] == 0xFF;
    if (fillerToTheEnd == walker.Damaged() || walker.BoxesEnd() > walker.Offset()) __builtin_trap();
    return static_cast<int>(sum & 0);
}
