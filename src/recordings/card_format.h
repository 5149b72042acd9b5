#pragma once
// The recorder's storage format on the card: numbered data files of 128 KiB blocks, each with a
// 64-byte header, a payload of qbox boxes padded with 0xFF filler and a duration trailer.
// Everything here reads bytes that come from the card, so every field is decoded with explicit
// byte order from a buffer of known length, and nothing walks past the payload.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zopt {

inline constexpr uint32_t kBlockSize = 131072;
inline constexpr uint32_t kBlockHeaderSize = 64;
inline constexpr uint32_t kPayloadStart = 0x40;
// One past the last payload byte; the trailer follows.
inline constexpr uint32_t kPayloadEnd = 0x1FFFC;
inline constexpr uint32_t kTrailerOffset = 0x1FFFC;
inline constexpr uint32_t kTrailerSize = 4;
inline constexpr uint32_t kBlockMagic = 0x3436325A;  // "Z264" read as little-endian
inline constexpr unsigned kMaxDataFiles = 1000;

// Record flags (header byte 0x21).
inline constexpr uint8_t kRecordModeMask = 0x07;
inline constexpr uint8_t kFlagMarker = 0x08;
inline constexpr uint8_t kFlagGps = 0x10;
inline constexpr uint8_t kFlagConverted = 0x80;
// Bits carried from every block of a recording into its record.
inline constexpr uint8_t kFlagsGathered = 0xB0;

// What a recording holds (header byte 0x22, the record's Content).
enum class RecordContent : uint8_t { kVideoAndAudio = 0, kVideoOnly = 1, kAudioOnly = 2 };

inline bool HasVideo(uint8_t content) {
    return content != static_cast<uint8_t>(RecordContent::kAudioOnly);
}
inline bool HasAudio(uint8_t content) {
    return content != static_cast<uint8_t>(RecordContent::kVideoOnly);
}
inline bool IsContent(uint8_t content, RecordContent kind) {
    return content == static_cast<uint8_t>(kind);
}

// Header field offsets that writers of a header (the converted mark) need.
inline constexpr uint32_t kHeaderFlagsOffset = 0x21;
inline constexpr uint32_t kHeaderCheckWordOffset = 0x3C;

// Byte-order helpers over raw card bytes.
uint16_t LoadLe16(const uint8_t* p);
uint32_t LoadLe32(const uint8_t* p);
uint16_t LoadBe16(const uint8_t* p);
uint32_t LoadBe32(const uint8_t* p);
void StoreLe32(uint8_t* p, uint32_t value);
void StoreBe32(uint8_t* p, uint32_t value);

// The decoded 64-byte block header.
struct BlockHeader {
    uint32_t Magic = 0;
    uint8_t Time[4] = {};  // seconds, minutes, hours, spare
    uint8_t Date[4] = {};  // day, month, two-digit year, spare
    uint16_t Width = 0;
    uint16_t Height = 0;
    uint32_t AudioBitrate = 0;
    uint32_t VideoBitrate = 0;
    uint32_t FramePeriod = 0;  // 1/90000 s
    uint8_t Reserved = 0;
    uint8_t Flags = 0;
    uint8_t Content = 0;  // a RecordContent
    uint32_t RecordId = 0;
    uint32_t Sequence = 0;
    uint32_t EndFileIndex = 0;
    uint32_t EndFileLength = 0;
    uint32_t CheckWord = 0;
};

// Decodes the 64 bytes at |header|.
BlockHeader ParseBlockHeader(const uint8_t* header);

// True when |header| (64 bytes) starts with the magic and its sixteen words sum to 0.
bool IsBlockHeaderValid(const uint8_t* header);
// The check word that makes |header| consistent; 0 when it lacks the magic.
uint32_t BlockCheckWord(const uint8_t* header);

// qbox box flags and sample flags.
inline constexpr uint32_t kBoxFlagSample = 1u << 0;
inline constexpr uint32_t kBoxFlagFlush = 1u << 1;
inline constexpr uint32_t kBoxFlagFirstFragment = 1u << 22;
inline constexpr uint32_t kBoxFlagContinuation = 1u << 23;
inline constexpr uint32_t kSampleFlagConfig = 1u << 0;
inline constexpr uint32_t kSampleFlagTimestamp = 1u << 1;
inline constexpr uint32_t kSampleFlagKeyFrame = 1u << 2;
inline constexpr uint32_t kSampleFlagParams = 1u << 6;
inline constexpr uint16_t kStreamAudio = 1;
inline constexpr uint16_t kStreamVideo = 2;
inline constexpr uint16_t kStreamNmea = 0x006F;
// The shortest box header (no timestamp); a box smaller than this cannot hold its own header.
inline constexpr uint32_t kQboxMinHeaderSize = 20;
inline constexpr uint32_t kQboxTimestampHeaderSize = 24;

// The decoded header of one qbox.
struct QboxHeader {
    uint32_t Size = 0;
    uint32_t BoxFlags = 0;
    uint16_t StreamType = 0;
    uint32_t SampleFlags = 0;
    uint32_t Timestamp = 0;   // valid when SampleFlags has kSampleFlagTimestamp
    uint32_t HeaderSize = 0;  // 24 with a timestamp, else 20
};

// Decodes the header fields of the box at |box| without judging its size: the caller has made
// sure that kQboxMinHeaderSize bytes are readable; the timestamp is read only when |available|
// holds it.
QboxHeader DecodeQboxHeader(const uint8_t* box, size_t available);
// Decodes a box header from |available| bytes at |box|. False when the tag is not "qbox", the
// bytes do not hold the header, or the box's size is smaller than its header or larger than
// |available|.
bool ParseQboxHeader(const uint8_t* box, size_t available, QboxHeader* header);
// True when |available| bytes at |box| hold the tag "qbox" at bytes 4 to 7.
bool HasQboxTag(const uint8_t* box, size_t available);

// The big-endian size at |position| when bytes 4..7 there are "qbox", else 0. |position| must
// have 8 readable bytes.
uint32_t QboxSize(const uint8_t* position);

// Advances |*position| over 0xFF filler, stopping at |end| at the latest. Returns the byte at the
// new position, or 0xFF when it reached |end|.
uint8_t SkipFiller(const uint8_t** position, const uint8_t* end);

// Walks the boxes of one block's payload (offsets 0x40..0x1FFFB). The walk ends at a position
// without the "qbox" tag, at a box of size 0, and at a box that does not fit in the rest of the
// payload or cannot hold its own header. A walk that ends anywhere but at filler running to the
// end of the payload ends at damage: the block yields the boxes before it and tells so.
class PayloadWalker {
  public:
    // |block| holds kBlockSize bytes.
    explicit PayloadWalker(const uint8_t* block) : block_(block) {}
    // The next box and its size; false at the end of the walk.
    bool Next(const uint8_t** box, uint32_t* size);
    // Offset of the next position to look at, from the block start.
    uint32_t Offset() const { return offset_; }
    // The walk ended before the end of the payload at bytes that are neither a box nor filler.
    bool Damaged() const { return damaged_; }
    // Offset from the block start where the boxes walked end: where the damage begins.
    uint32_t BoxesEnd() const { return boxesEnd_; }

  private:
    const uint8_t* block_;
    uint32_t offset_ = kPayloadStart;
    uint32_t boxesEnd_ = kPayloadStart;
    bool done_ = false;
    bool damaged_ = false;
};

// The name of data file |index| in |folder|: the folder with its separator, "zopt-h264_v1.dat" and
// the index as three digits.
std::string DataFileName(const std::string& folder, unsigned index);

}  // namespace zopt
