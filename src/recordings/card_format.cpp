/*
 * Decodes the fixed-layout block headers and qbox boxes of the card's data files from raw bytes
 * and computes the header check word. Block header fields are little-endian, box fields
 * big-endian, so each goes through the matching byte-wise loader, which also needs no alignment.
 * PayloadWalker steps through one block by box size and skips the filler between boxes; its state
 * only moves forward, so a second walk needs a new walker.
 */
#include "recordings/card_format.h"

#include <cstdio>
#include <cstring>

#include "platform/folders.h"

namespace zopt {

uint16_t LoadLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t LoadLe32(const uint8_t* p) {
    // Each byte is widened before its shift: promoted to a signed int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t LoadBe16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t LoadBe32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

void StoreLe32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

void StoreBe32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

BlockHeader ParseBlockHeader(const uint8_t* h) {
    BlockHeader out;
    out.Magic = LoadLe32(h + 0x00);
    std::memcpy(out.Time, h + 0x08, 4);
    std::memcpy(out.Date, h + 0x0C, 4);
    out.Width = LoadLe16(h + 0x10);
    out.Height = LoadLe16(h + 0x12);
    out.AudioBitrate = LoadLe32(h + 0x14);
    out.VideoBitrate = LoadLe32(h + 0x18);
    out.FramePeriod = LoadLe32(h + 0x1C);
    out.Reserved = h[0x20];
    out.Flags = h[0x21];
    out.Content = h[0x22];
    out.RecordId = LoadLe32(h + 0x28);
    out.Sequence = LoadLe32(h + 0x2C);
    out.EndFileIndex = LoadLe32(h + 0x34);
    out.EndFileLength = LoadLe32(h + 0x38);
    out.CheckWord = LoadLe32(h + 0x3C);
    return out;
}

namespace {

uint32_t SumOfWords(const uint8_t* header, int words) {
    uint32_t sum = 0;
    for (int i = 0; i < words; ++i) sum += LoadLe32(header + 4 * i);
    return sum;
}

}  // namespace

bool IsBlockHeaderValid(const uint8_t* header) {
    // The sum alone is not enough, since 64 zero bytes also add up to 0.
    return LoadLe32(header) == kBlockMagic && SumOfWords(header, 16) == 0;
}

uint32_t BlockCheckWord(const uint8_t* header) {
    if (LoadLe32(header) != kBlockMagic) return 0;
    // Leaves out the sixteenth word, the check word itself, so a stale one there does not matter.
    // The sum wraps at 32 bits: if the fifteen words add up to 0xFFFFFFF0, the result is 0x10 and
    // all sixteen then give 0.
    return 0u - SumOfWords(header, 15);
}

uint32_t QboxSize(const uint8_t* position) {
    if (std::memcmp(position + 4, "qbox", 4) != 0) return 0;
    return LoadBe32(position);
}

uint8_t SkipFiller(const uint8_t** position, const uint8_t* end) {
    const uint8_t* p = *position;
    while (p < end && *p == 0xFF) ++p;
    *position = p;
    // At the end nothing is read. A byte found before it is never 0xFF, so that value can only
    // mean the end.
    return p < end ? *p : 0xFF;
}

bool HasQboxTag(const uint8_t* box, size_t available) {
    return available >= 8 && std::memcmp(box + 4, "qbox", 4) == 0;
}

QboxHeader DecodeQboxHeader(const uint8_t* box, size_t available) {
    QboxHeader h;
    h.Size = LoadBe32(box);
    h.BoxFlags = LoadBe32(box + 0x08);
    h.StreamType = LoadBe16(box + 0x0C);
    h.SampleFlags = LoadBe32(box + 0x10);
    h.HeaderSize =
        (h.SampleFlags & kSampleFlagTimestamp) ? kQboxTimestampHeaderSize : kQboxMinHeaderSize;
    // Without these bytes Timestamp stays 0 while HeaderSize is still 24, which makes
    // ParseQboxHeader refuse the box.
    if ((h.SampleFlags & kSampleFlagTimestamp) && available >= kQboxTimestampHeaderSize)
        h.Timestamp = LoadBe32(box + 0x14);
    return h;
}

bool ParseQboxHeader(const uint8_t* box, size_t available, QboxHeader* header) {
    if (available < kQboxMinHeaderSize || !HasQboxTag(box, available)) return false;
    QboxHeader h = DecodeQboxHeader(box, available);
    if (h.Size < h.HeaderSize || h.Size > available) return false;
    *header = h;
    return true;
}

bool PayloadWalker::Next(const uint8_t** box, uint32_t* size) {
    if (done_) return false;
    const uint8_t* position = block_ + offset_;
    // The size and the tag must lie inside the payload before they are read.
    uint32_t boxSize = kPayloadEnd - offset_ >= 8 ? QboxSize(position) : 0;
    if (boxSize < kQboxMinHeaderSize || boxSize > kPayloadEnd - offset_) {
        // Only filler may follow the last box. Anything else is a box the walk cannot read, also
        // where a damaged size begins with 0xFF bytes that the filler skip took for filler.
        done_ = true;
        SkipFiller(&position, block_ + kPayloadEnd);
        // Payload that is filler from its first byte also gets here, and is not damage.
        damaged_ = position != block_ + kPayloadEnd;
        return false;
    }
    *box = position;
    *size = boxSize;
    // Taken before the filler is skipped: a box of 100 bytes at 0x40 followed by three filler
    // bytes gives boxesEnd_ 0xA4 and offset_ 0xA7.
    boxesEnd_ = offset_ + boxSize;
    const uint8_t* next = position + boxSize;
    SkipFiller(&next, block_ + kPayloadEnd);
    offset_ = static_cast<uint32_t>(next - block_);
    return true;
}

std::string DataFileName(const std::string& folder, unsigned index) {
    char suffix[32];
    // Three digits are a minimum width: 7 gives dat007.
    std::snprintf(suffix, sizeof suffix, "zopt-h264_v1.dat%03u", index);
    return platform::JoinPath(folder, suffix);
}

}  // namespace zopt
