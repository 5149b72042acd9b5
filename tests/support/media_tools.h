#pragma once
// The command-line tools the media tests check output with (ffmpeg, ffprobe, xmllint), and an MD5
// to compare the frames fed in with the packets ffmpeg reads back.
#include <cstdint>
#include <string>
#include <vector>

namespace zopt::test {

// Runs |command| through the shell; its standard output, and the exit status in |status|.
std::string RunCommandOutput(const std::string& command, int* status);
// |text| in single quotes for the shell.
std::string ShellQuote(const std::string& text);
// True when |tool| is found on the PATH.
bool HaveTool(const std::string& tool);

// The MD5 of |length| bytes as 32 lower-case hex digits.
std::string Md5Hex(const void* data, size_t length);

struct FramePacket {
    int stream = 0;
    uint64_t size = 0;
    std::string md5;
};
// The packets of every stream of |file| as stored ("ffmpeg -map 0 -c copy -f framemd5"), in file
// order. False with ffmpeg's message when it fails or complains.
bool ReadFramePackets(const std::string& file, std::vector<FramePacket>* packets,
                      std::string* error);

struct ProbedStream {
    std::string codecType;  // "video", "audio"
    std::string codecName;
    double duration = -1;  // seconds
    long frames = -1;      // nb_frames
    long width = -1;
    long sampleRate = -1;
};
// ffprobe's view of the streams of |file|; false with its message when it fails or complains.
bool ProbeStreams(const std::string& file, std::vector<ProbedStream>* streams, std::string* error);

// What "ffmpeg -v error -i FILE -f null -" prints (empty when the file decodes cleanly), and
// false when ffmpeg exits with an error.
bool DecodeErrors(const std::string& file, std::string* messages);

}  // namespace zopt::test
