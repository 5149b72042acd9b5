#pragma once
// Writes card folders in the recorder's data file format for tests: numbered data files of 128 KiB
// blocks with their headers, qbox payloads and duration trailers. It shares no code with the
// product's reader, so that a fault in one is not mirrored by the other.
//
// Three levels:
// - boxes: EncodeQbox and the configuration/sample box makers; PackPayloads packs a media stream
//   (H.264 frames as 4-byte length-prefixed NAL units, raw AAC frames, NMEA text) into block
//   payloads, splitting a frame that does not fit into a first fragment and continuations;
// - blocks and files: CardBlock, CardFile, CardImage and WriteCardFolder, byte for byte;
// - records: CardBuilder lays out recordings (modes, markers, GPS, content kinds, sequence gaps,
//   wrapped Loop 2 recordings, stray invalid or unused blocks, missing files, partial blocks).
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zopt::test {

using Bytes = std::vector<uint8_t>;

// The bytes as a string, so that an assertion compares and prints them whole.
inline std::string Str(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

inline constexpr uint32_t kCardBlockSize = 131072;
inline constexpr uint32_t kCardPayloadStart = 0x40;
inline constexpr uint32_t kCardPayloadSize = 0x1FFFC - 0x40;  // 131004
inline constexpr uint32_t kCardMagic = 0x3436325A;

// ---- boxes ----

inline constexpr uint16_t kQboxAudio = 1;
inline constexpr uint16_t kQboxVideo = 2;
inline constexpr uint16_t kQboxNmea = 0x006F;

struct Qbox {
    uint16_t stream = kQboxVideo;
    uint32_t boxFlags = 1;     // bit 0 sample/config, bit 1 flush, bit 22 first fragment, 23 cont.
    uint32_t sampleFlags = 0;  // bit 0 config, bit 1 timestamp, bit 2 key frame, bit 6 params
    uint32_t timestamp = 0;    // written when sampleFlags bit 1 is set
    Bytes data;                // everything after the header
};
// The box's bytes: header (24 bytes with a timestamp, else 20) and data, size field = total.
Bytes EncodeQbox(const Qbox& box);

struct VideoConfig {
    uint16_t width = 1280;
    uint16_t height = 720;
    uint32_t framePeriod = 3600;
    Bytes sps{0x67, 0x42, 0x00, 0x1F};  // placeholder unless a test passes a real one
    Bytes pps{0x68, 0xCE, 0x3C, 0x80};
    bool withParams = true;  // sample flag bit 6: width, height and period in the box
};
struct AudioConfig {
    uint32_t sampleRate = 48000;
    uint32_t sampleBits = 16;
    uint32_t channels = 1;
    Bytes audioSpecificConfig{0x11, 0x88};
    bool withParams = true;
};
Qbox VideoConfigQbox(const VideoConfig& config, uint32_t timestamp);
Qbox AudioConfigQbox(const AudioConfig& config, uint32_t timestamp);
// H.264 access unit from NAL units (each written with its 4-byte big-endian length).
Bytes LengthPrefixed(const std::vector<Bytes>& nalUnits);

struct MediaSample {
    uint16_t stream = kQboxVideo;
    Bytes data;  // video: length-prefixed NAL units; audio: one raw AAC frame; NMEA: text
    uint32_t timestamp = 0;
    bool hasTimestamp = true;
    bool keyFrame = false;
    bool flush = false;  // box flag bit 1
};
struct MediaStream {
    std::optional<VideoConfig> video;
    std::optional<AudioConfig> audio;
    std::vector<MediaSample> samples;
};
Qbox SampleQbox(const MediaSample& sample);

struct PackOptions {
    uint32_t payloadSize = kCardPayloadSize;  // smaller values force splits in small tests
    uint32_t fillerAfterEachBox = 0;          // 0xFF bytes after every box
    // The time in the configuration boxes (with configTimeFollowsSamples, until the first sample).
    uint32_t configTimestamp = 0;
    // Both block layouts occur and the converter reads both: off, a block opens with the
    // continuation of a split frame and the configuration boxes follow (none in a block the
    // continuation fills); on, the recorder's way, the configuration boxes come first in every
    // block and the continuation after them.
    bool configBeforeContinuation = false;
    // The configuration boxes carry the time of the latest sample with a timestamp, as the
    // recorder writes them.
    bool configTimeFollowsSamples = false;
};
// Block payloads for the stream. Each payload starts with the continuation fragment of a frame
// split over the block before (if any) and the configuration boxes, in the order the options
// choose, then whole samples; a sample that does not fit is split into a first fragment (box flag
// bit 22) filling the block and continuation fragments (bit 23, 20-byte headers) in the next
// blocks.
std::vector<Bytes> PackPayloads(const MediaStream& media, const PackOptions& options = {});

// ---- blocks and files ----

struct BlockFields {
    uint32_t id = 1;
    uint32_t seq = 0;
    uint8_t flags = 0;  // bits 0-2 mode, 3 marker, 4 GPS, 5..7 as stored
    uint8_t content = 0;
    uint8_t reserved = 0;
    uint8_t seconds = 2, minutes = 7, hours = 14, timeSpare = 0;
    uint8_t day = 5, month = 3, year = 9, dateSpare = 0;
    uint16_t width = 1280, height = 720;
    uint32_t audioBitrate = 64000;
    uint32_t videoBitrate = 4000000;
    uint32_t framePeriod = 3600;
    uint32_t word04 = 0, word30 = 0;  // fields the manager does not read
    uint32_t endFileIndex = 0, endFileLength = 0;
};

enum class BlockKind {
    kValid,         // consistent header with the fields
    kBadCheckWord,  // magic present, words do not sum to 0
    kNoMagic,       // words sum to 0 but the magic is wrong
    kZeros,         // an all-zero header
};

struct CardBlock {
    BlockKind kind = BlockKind::kValid;
    BlockFields fields;
    uint32_t durationMs = 1000;
    Bytes payload;  // from offset 0x40; the rest up to the trailer is 0xFF filler
};
// The 131072 bytes of a block (payload longer than the payload area is cut).
Bytes EncodeBlock(const CardBlock& block);
// The 64-byte header alone.
Bytes EncodeBlockHeader(const BlockFields& fields, BlockKind kind);

struct CardFile {
    std::vector<CardBlock> blocks;
    uint32_t tailBytes = 0;  // a rest shorter than a block after the last block (0xEE bytes)
};
// Data files by index; indexes left out are missing files.
using CardImage = std::map<unsigned, CardFile>;

// The data file name of |index| in |folder| ("zopt-h264_v1.dat%03u").
std::string CardFileName(const std::string& folder, unsigned index);
// Writes every file of |image| into |folder|. Sparse: only the header and trailer of each block
// are written (pwrite into a file sized by ftruncate), so a large card costs little disk.
bool WriteCardFolder(const std::string& folder, const CardImage& image, bool sparse = false);

// ---- records ----

struct RecordSpec {
    uint32_t id = 1;
    uint32_t firstSeq = 0;
    uint32_t blocks = 1;
    uint8_t mode = 0;  // 0 Linear, 1 Loop 1, 2 Loop 2
    bool gps = false;
    uint8_t content = 0;
    uint8_t extraFlags = 0;  // OR-ed into every block's flags (bits 5..7)
    bool markerStart = false;
    std::set<uint32_t> markerTogglesAt;     // block indexes (in sequence order) where it flips
    std::map<uint32_t, uint32_t> seqJumps;  // block index -> extra sequence step before it
    uint32_t durationMs = 1000;             // trailer of every block
    BlockFields base;                       // date, time, picture and sound figures
    std::optional<MediaStream> media;       // payloads; without it small placeholders
    bool placeholders = true;               // false: empty payloads (large sparse cards)
    PackOptions pack;
};

// Where one block of a record went.
struct PlacedBlock {
    unsigned file = 0;
    uint64_t offset = 0;
    uint32_t id = 0;
    uint32_t seq = 0;
    uint8_t flags = 0;
};

class CardBuilder {
  public:
    explicit CardBuilder(uint32_t blocksPerFile = 4) : blocksPerFile_(blocksPerFile) {}

    // The record's blocks, in sequence order, after everything added so far.
    CardBuilder& AddRecord(const RecordSpec& record);
    // A recording the recorder wrapped: its first |blocksAtEnd| blocks (lowest sequence numbers)
    // go to the very end of the card, the rest here.
    CardBuilder& AddWrappedRecord(const RecordSpec& record, uint32_t blocksAtEnd);
    // A block as given (invalid header, ID 0, ...).
    CardBuilder& AddBlock(const CardBlock& block);
    // The next block starts a new data file.
    CardBuilder& EndFile();
    // The file of |index| is left out; blocks go on in the next index.
    CardBuilder& SkipFileIndex(unsigned index);
    // File |index| ends with a rest of |bytes| (< one block).
    CardBuilder& PartialTail(unsigned index, uint32_t bytes);

    CardImage Build() const;
    std::vector<PlacedBlock> Placement() const;
    bool Write(const std::string& folder, bool sparse = false) const;

    // The blocks of one record as the builder makes them (sequence order).
    static std::vector<CardBlock> RecordBlocks(const RecordSpec& record);

  private:
    struct Slot {
        bool fileBreak = false;
        CardBlock block;
    };
    std::vector<Slot> Ordered() const;

    uint32_t blocksPerFile_;
    std::vector<Slot> slots_;
    std::vector<Slot> atEnd_;
    std::set<unsigned> skipped_;
    std::map<unsigned, uint32_t> tails_;
};

}  // namespace zopt::test
