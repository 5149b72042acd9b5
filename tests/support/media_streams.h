#pragma once
// Real media for tests and benchmarks: H.264 and AAC encoded by ffmpeg at run time (kept in a
// cache folder, so that later runs skip the encoding), taken apart into the recorder's form, and
// NMEA sentences of a drive; then interleaved in time order as the recorder stores them.
//
// The recorder's form: an H.264 access unit is its NAL units, each with a 4-byte big-endian
// length; the sequence and picture parameter sets travel in the configuration box instead. An AAC
// frame is a raw frame (no ADTS header) and its AudioSpecificConfig travels in the configuration.
#include <cstdint>
#include <string>
#include <vector>

#include "support/card_fixture.h"

namespace zopt::test {

struct H264Params {
    uint16_t width = 320;
    uint16_t height = 240;
    uint32_t framesPerSecond = 25;
    uint32_t gop = 25;  // a key frame every gop frames
    uint32_t frames = 100;
    int crf = 18;       // quality; lower gives bigger frames
    bool noise = true;  // grain on the test picture, so that frames have a realistic size
};

struct H264Media {
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t framePeriod = 0;   // 1/90000 s
    Bytes sps;                  // sequence parameter set NAL unit, without a length prefix
    Bytes pps;                  // picture parameter set NAL unit, without a length prefix
    std::vector<Bytes> frames;  // access units, length-prefixed NAL units, parameter sets taken out
    std::vector<bool> keyFrames;
};

struct AacParams {
    uint32_t sampleRate = 48000;
    uint32_t channels = 1;
    uint32_t milliseconds = 4000;
};

struct AacMedia {
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    Bytes audioSpecificConfig;
    std::vector<Bytes> frames;  // raw AAC frames of 1024 samples
};

// Encodes with ffmpeg (libx264 without B frames / native AAC) unless the cache folder already holds
// the output for the same parameters. False with a message when ffmpeg is missing or fails, or its
// output does not parse.
bool MakeH264(const H264Params& params, const std::string& cacheFolder, H264Media* media,
              std::string* error);
bool MakeAac(const AacParams& params, const std::string& cacheFolder, AacMedia* media,
             std::string* error);

// Splits an Annex B byte stream into access units of the recorder's form (one per coded picture).
bool ParseAnnexB(const std::string& stream, H264Media* media, std::string* error);
// Splits an ADTS stream into raw frames and forms the AudioSpecificConfig from the first header.
bool ParseAdts(const std::string& stream, AacMedia* media, std::string* error);

// "$GPRMC" and "$GPGGA" sentences (CR LF ended, with checksums), one pair a second from
// 14:07:02 on 05.03.09, moving north-east from 55°30'N 37°30'E. Seconds listed in |noFix| have
// status V; the altitude falls below sea level (negative) in the second half.
std::vector<std::string> MakeNmeaDrive(uint32_t seconds, const std::vector<uint32_t>& noFix = {});

struct InterleaveOptions {
    uint32_t firstTimestamp = 0;  // 90 kHz clock
    uint32_t videoFrames = ~0u;   // at most this many of the video frames, from the start
    uint32_t audioFrames = ~0u;
};
// The samples of the streams given (null: left out) in time order on one 90 kHz clock, the
// stream configurations set from the media; NMEA sentences at one a second.
MediaStream InterleaveMedia(const H264Media* video, const AacMedia* audio,
                            const std::vector<std::string>* nmea,
                            const InterleaveOptions& options = {});

// Block payloads in the recorder's layout (PackPayloads with configBeforeContinuation and
// configTimeFollowsSamples set): every block starts with the stream configurations (video first),
// then the continuation of a sample split over the block before, then whole samples. (The
// converter passes over a continuing block's configuration boxes, so they must come first.)
std::vector<Bytes> PackRecorderPayloads(const MediaStream& media, const PackOptions& options = {});

// The blocks of a record (headers from |record|, sequence order) holding |payloads|; the record's
// media and placeholders are not used. Add them to a CardBuilder with AddBlock in any order.
std::vector<CardBlock> MediaRecordBlocks(RecordSpec record, const std::vector<Bytes>& payloads);

}  // namespace zopt::test
