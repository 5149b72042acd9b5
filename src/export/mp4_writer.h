#pragma once
// Writes one MP4 file at a time from H.264 and AAC frames: file type, the media data as chunks
// while the frames arrive, then the index (moov) with at most one video and one audio track and
// a check value (udta/kalb) formed from the CRC-32 of each track's frame bytes.
//
// Calling order for each file: Mp4Create, Mp4Start, then configurations, frames and flushes in
// any order, then FlushChunks, Mp4WriteHeaders (only when the flush succeeded) and Mp4Free.
// One writer serves one conversion, on its thread; the stream configurations outlive Mp4Free and
// stay in force for its later files until they are set again.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "export/mp4_box_list.h"
#include "export/mp4_payload.h"
#include "platform/file.h"
#include "platform/folder_guard.h"
#include "platform/held_folder.h"
#include "platform/io_error.h"

namespace zopt {

// Longest stored configuration: a parameter set with its 4-byte length prefix, or an AAC
// AudioSpecificConfig.
inline constexpr uint32_t kMp4ConfigMax = 64;
// Frames that may wait for one stream's next chunk.
inline constexpr uint32_t kMp4MaxPendingFrames = 8192;
// Sample slots a file gets at least, whatever the record's length says.
inline constexpr uint32_t kMp4MinSampleCapacity = 256;

struct Mp4Sample {
    uint32_t offset;  // in the file; for a waiting frame, from the start of its chunk
    uint32_t length;
    uint32_t timestamp;
};

struct Mp4Chunk {
    uint32_t offset;
    uint32_t frames;
};

// Nothing else reaches the media data between two flushes and a flush writes the video chunk
// first, so the video chunk's place is known from its first frame on: video frames go to the file
// as they arrive, gathered into a few large writes that end on page boundaries of the file, and
// only the index waits for the flush. Audio frames, which follow the video chunk, wait back to
// back in one buffer and reach the disk in one write.
struct Mp4Stream {
    bool direct = false;                // frames are written as they arrive (video)
    std::vector<uint8_t> pendingBytes;  // waiting frames of a stream that is not direct
    std::vector<Mp4Sample> pending;
    uint64_t pendingLength = 0;  // bytes of the waiting frames
    // Direct stream: where the chunk begins, the bytes of it handed to the file and not yet
    // (gathered), the bytes of it that reached the file, and whether a write of it failed (later
    // frames of the chunk are then not written).
    uint32_t chunkStart = 0;
    std::vector<uint8_t> gathered;
    uint64_t written = 0;
    bool writeFailed = false;
    std::vector<Mp4Sample> samples;
    std::vector<Mp4Chunk> chunks;
    uint32_t sampleCapacity = 0;
    uint32_t chunkCapacity = 0;
    bool present = false;
    uint32_t crc = 0xFFFFFFFFu;
};

struct Mp4AudioConfig {
    uint32_t sampleRate = 0, sampleSize = 0, channels = 0;
    uint8_t config[kMp4ConfigMax] = {};
    uint32_t length = 0;
};

struct Mp4VideoConfig {
    uint32_t width = 0, height = 0, framePeriod = 0;
    uint8_t sps[kMp4ConfigMax] = {};
    uint32_t spsLength = 0;
    uint8_t pps[kMp4ConfigMax] = {};
    uint32_t ppsLength = 0;
};

// What the index of one track takes from its stream; the two tracks differ only in these.
struct Mp4Track {
    bool video = false;
    const Mp4Stream* stream = nullptr;
    uint32_t trackId = 0;
    uint32_t duration = 0;  // in the movie's time scale
    uint32_t volume = 0;
    uint32_t width = 0, height = 0;
    uint32_t timeScale = 0;
    uint32_t mediaDuration = 0;  // in the track's time scale
    uint32_t sampleDuration = 0;
    const char* handlerType = "";
    const char* handlerName = "";
};

class Mp4Writer {
  public:
    Mp4Writer() = default;
    // Frees and closes a file still open (without its index).
    ~Mp4Writer();
    Mp4Writer(const Mp4Writer&) = delete;
    Mp4Writer& operator=(const Mp4Writer&) = delete;

    // Creates the file new and sets up its tables. seconds is the record's length in whole seconds
    // (rounded down) and framePeriod its frame period in 1/90000 s; both only size the tables.
    // False for a period of 0 and when the file cannot be created, also when its name is taken
    // (Mp4LastError's code is then EEXIST): a file that was there is never written.
    bool Mp4Create(const std::string& fileName, uint64_t seconds, uint32_t framePeriod);
    // The same for |name| in |folder|, through the folder's descriptor; the writer keeps no
    // reference to the folder.
    bool Mp4Create(const platform::HeldFolder& folder, const std::string& name, uint64_t seconds,
                   uint32_t framePeriod);
    // Lays out ftyp and an empty mdat; the first frame then goes to offset 36. False when no file
    // was created.
    bool Mp4Start();

    // Stores the stream configuration and marks the stream present. A configuration whose lengths
    // do not fit (AAC configuration over 64 bytes; a parameter set shorter than its prefix and
    // header, over 64 bytes, or whose prefix disagrees with its length) is refused: false, nothing
    // changes.
    bool SetAudioConfig(uint32_t sampleRate, uint32_t sampleSize, uint32_t channels,
                        const uint8_t* config, uint32_t length);
    // sps and pps each start with their 4-byte big-endian length prefix, included in the lengths.
    bool SetVideoConfig(uint32_t width, uint32_t height, uint32_t framePeriod, const uint8_t* sps,
                        uint32_t spsLength, const uint8_t* pps, uint32_t ppsLength);

    // Queues one frame for its stream's next chunk. False (nothing changes) for an empty frame,
    // when 8192 frames wait, or when the file's sample or chunk slots are used up. The bytes are
    // not kept: a video frame goes to the file at once, at its place in the chunk that the next
    // flush indexes (a write that fails shows at that flush), and an audio frame is copied to
    // wait for the video chunk that precedes it.
    bool AddAudioFrame(const uint8_t* bytes, uint32_t length, uint32_t timestamp);
    bool AddVideoFrame(const uint8_t* bytes, uint32_t length, uint32_t timestamp);
    uint32_t PendingAudioCount() const;
    // Bytes of the frames of both streams that wait for their chunk to enter the index: the file
    // grows by them at the next flush.
    uint64_t Mp4PendingBytes() const;

    // Writes the stream's waiting frames as one chunk at the end of the media data. Nothing
    // waiting: true and no chunk. A failed write returns false; the frames that reached the file
    // whole stay in the index, the others are dropped.
    // A flush of the audio chunk while video frames wait indexes the video chunk first, since
    // those frames already lie where the media data goes on.
    bool FlushAudioChunk();
    bool FlushVideoChunk();
    // Video chunk first, then audio; both run.
    bool FlushChunks();

    // Adds the index and writes every header from offset 0; false when the index would carry the
    // file past 4 GiB or a write fails, which leaves the file without a complete index.
    bool Mp4WriteHeaders();
    // Flushes the file's data to the device; a write the device reports only then fails here.
    // Until it succeeds, the file holds its part only in the system's memory.
    bool Mp4Flush();
    // Frees everything of the file and closes it; false when the close reported an error
    // (deferred write errors show there). Nothing open: true.
    bool Mp4Free();

    // The first file operation that failed since the last Mp4Create (creating the file included),
    // with its path and reason; kept after Mp4Free so that the caller can tell the user.
    const platform::IoError& Mp4LastError() const { return error_; }

    // The device and inode of the file created last, so that only that file is ever removed
    // under its name.
    const platform::FileId& Mp4FileId() const { return fileId_; }

    // The size of the file laid out so far.
    uint32_t BoxListTotal() const { return boxes_.BoxListTotal(); }

  private:
    const std::vector<uint8_t>& Keep(Mp4Payload&& payload);
    void Plain(const char* name, Mp4Payload&& payload = Mp4Payload());
    void Full(const char* name, uint32_t flags, Mp4Payload&& payload = Mp4Payload());
    Mp4BoxList::Scope Container(const char* name, Mp4Payload&& payload = Mp4Payload());
    Mp4BoxList::Scope FullContainer(const char* name, uint32_t flags, Mp4Payload&& payload);
    bool WriteAt(uint32_t offset, const uint8_t* bytes, uint64_t length, uint64_t* written);
    void WriteGathered(Mp4Stream& s, size_t length);
    void WriteDirect(Mp4Stream& s, const uint8_t* bytes, uint32_t length);
    bool AddFrame(Mp4Stream& s, const uint8_t* bytes, uint32_t length, uint32_t timestamp);
    bool FlushStream(Mp4Stream& s);
    // The index, one function for each container that the two tracks share in shape.
    void AddSampleTables(const Mp4Stream& s, uint32_t sampleDuration);
    void AddDataInformation();
    void AddHandler(const char* type, const char* name);
    void AddMediaHeader(uint32_t timeScale, uint32_t duration);
    void AddSampleDescription(const Mp4Track& t);
    void AddSampleTable(const Mp4Track& t);
    void AddMediaInformation(const Mp4Track& t);
    void AddMedia(const Mp4Track& t);
    void AddTrack(const Mp4Track& t);
    void AddVideoTrack(uint32_t duration);
    void AddAudioTrack();
    void AddUserData();
    // False when the index would carry the file past 4 GiB.
    bool BuildMoov();
    bool WriteAll(const std::vector<uint8_t>& bytes, uint64_t* offset);
    bool Begin(uint64_t seconds, uint32_t framePeriod);
    bool Created();
    void WriteBackBefore(uint64_t end);

    platform::File file_;
    platform::FileId fileId_;
    // The media data before this offset is on its way to the device already.
    uint64_t writtenBack_ = 0;
    // The first file operation that failed since the last Mp4Create; kept after Mp4Free.
    platform::IoError error_;
    Mp4Stream audio_, video_;
    std::deque<std::vector<uint8_t>> payloads_;  // owned box payloads; deque keeps them in place
    Mp4BoxList boxes_;
    // The stream configurations outlive the file: they stay in force for the later parts and
    // records of the conversion until the recorder's stream sets them again.
    Mp4AudioConfig audioConfig_;
    Mp4VideoConfig videoConfig_;
};

// Big-endian stores used for the index.
void PutU16BE(uint8_t* destination, uint16_t value);
void PutU32BE(uint8_t* destination, uint32_t value);
// ISO 639-2 code, five bits a letter, as a big-endian 16-bit number.
void PutLanguage(uint8_t* destination, const char* letters);

}  // namespace zopt
