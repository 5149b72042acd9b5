#pragma once
// Writes one MP4 file at a time from H.264 and AAC frames: file type, the media data as chunks
// while the frames arrive, then the index (moov) with at most one video and one audio track and
// a check value (udta/kalb) formed from the CRC-32 of each track's frame bytes.
//
// Calling order for each file: Mp4Create, Mp4Start, then configurations, frames and flushes in
// any order, then FlushChunks, Mp4WriteHeaders (only when the flush succeeded) and Mp4Free.
// Used by the conversion thread only; the stream configurations outlive Mp4Free and stay in force
// for later files until they are set again.
#include <cstdint>
#include <string>

#include "platform/io_error.h"

namespace zopt {

// Longest stored configuration: a parameter set with its 4-byte length prefix, or an AAC
// AudioSpecificConfig.
inline constexpr uint32_t kMp4ConfigMax = 64;
// Frames that may wait for one stream's next chunk.
inline constexpr uint32_t kMp4MaxPendingFrames = 8192;
// Sample slots a file gets at least, whatever the record's length says.
inline constexpr uint32_t kMp4MinSampleCapacity = 256;

// Creates the file and sets up its tables. seconds is the record's length in whole seconds
// (rounded down) and framePeriod its frame period in 1/90000 s; both only size the tables.
// False for a period of 0, when the file cannot be created or the tables cannot be allocated.
bool Mp4Create(const std::string& fileName, uint64_t seconds, uint32_t framePeriod);
// Lays out ftyp and an empty mdat; the first frame then goes to offset 36.
bool Mp4Start();

// Stores the stream configuration and marks the stream present. A configuration whose lengths do
// not fit (AAC configuration over 64 bytes; a parameter set shorter than its prefix and header,
// over 64 bytes, or whose prefix disagrees with its length) is refused: false, nothing changes.
bool SetAudioConfig(uint32_t sampleRate, uint32_t sampleSize, uint32_t channels,
                    const uint8_t* config, uint32_t length);
// sps and pps each start with their 4-byte big-endian length prefix, included in the lengths.
bool SetVideoConfig(uint32_t width, uint32_t height, uint32_t framePeriod, const uint8_t* sps,
                    uint32_t spsLength, const uint8_t* pps, uint32_t ppsLength);

// Queues one frame for its stream's next chunk. False (nothing changes) for an empty frame, when
// 8192 frames wait, when the file's sample or chunk slots are used up, or when out of memory.
// The bytes are not kept: a video frame goes to the file at once, at its place in the chunk that
// the next flush indexes (a write that fails shows at that flush), and an audio frame is copied
// to wait for the video chunk that precedes it.
bool AddAudioFrame(const uint8_t* bytes, uint32_t length, uint32_t timestamp);
bool AddVideoFrame(const uint8_t* bytes, uint32_t length, uint32_t timestamp);
uint32_t PendingAudioCount();
// Bytes of the frames of both streams that wait for their chunk to enter the index: the file
// grows by them at the next flush.
uint64_t Mp4PendingBytes();

// Writes the stream's waiting frames as one chunk at the end of the media data. Nothing waiting:
// true and no chunk. A failed write returns false; the frames that reached the file whole stay in
// the index, the others are dropped.
// A flush of the audio chunk while video frames wait indexes the video chunk first, since those
// frames already lie where the media data goes on.
bool FlushAudioChunk();
bool FlushVideoChunk();
// Video chunk first, then audio; both run.
bool FlushChunks();

// Adds the index and writes every header from offset 0; false on an allocation failure or a write
// that fails, which leaves the file without a complete index.
bool Mp4WriteHeaders();
// Frees everything of the file and closes it; false when the close reported an error (deferred
// write errors show there). Nothing open: true.
bool Mp4Free();

// The first file operation that failed since the last Mp4Create (creating the file included),
// with its path and reason; kept after Mp4Free so that the caller can tell the user.
const platform::IoError& Mp4LastError();

// Back to the state at program start, stream configurations included.
void Mp4ResetForTests();

// Big-endian stores used for the index.
void PutU16BE(uint8_t* destination, uint16_t value);
void PutU32BE(uint8_t* destination, uint32_t value);
// ISO 639-2 code, five bits a letter, as a big-endian 16-bit number.
void PutLanguage(uint8_t* destination, const char* letters);

}  // namespace zopt
