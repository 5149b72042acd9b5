// Writes real H.264 and AAC made by ffmpeg into an MP4 file and has ffprobe and ffmpeg read it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/mp4_writer.h"
#include "mp4_test_support.h"
#include "support/media_streams.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using test::RunCommand;

// The pointer holds as long as the string lives unchanged, so the strings passed below are
// complete before their first use.
const uint8_t* DataOf(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Finds the section of the wanted stream, counted from 0, then the key in it; -1 stands for not
// found. Stepping one past each match lets the next search find the following section.
double Field(const std::string& text, const std::string& key, int stream) {
    size_t at = 0;
    for (int i = 0; i <= stream; ++i) {
        at = text.find("[STREAM]", at);
        if (at == std::string::npos) return -1;
        ++at;
    }
    // The newline before the key keeps "width" from matching inside "coded_width". The value
    // starts after newline, key and equals sign, hence size + 2.
    at = text.find("\n" + key + "=", at);
    return at == std::string::npos ? -1 : std::stod(text.substr(at + key.size() + 2));
}

TEST(Mp4WriterWithFfmpeg, RealStreamsGiveAFileThatPlaysWithMatchingDurations) {
    for (const char* tool : {"ffmpeg", "ffprobe"})
        ASSERT_TRUE(test::ToolAvailable(tool)) << tool << " is needed";
    // Made by ffmpeg through the shared media support, cached in the build folder.
    const std::string cache = std::string(ZOPT_BINARY_DIR) + "/test-cache";
    // 50 frames of 40 ms and 2000 ms of sound both last two seconds.
    test::H264Params videoParams;
    videoParams.frames = 50;
    videoParams.noise = false;
    test::AacParams audioParams;
    audioParams.milliseconds = 2000;
    test::H264Media video;
    test::AacMedia audio;
    std::string error;
    ASSERT_TRUE(test::MakeH264(videoParams, cache, &video, &error)) << error;
    ASSERT_TRUE(test::MakeAac(audioParams, cache, &audio, &error)) << error;

    // Access units in the recorder's form: every NAL unit with a 4-byte length prefix; the
    // parameter sets with theirs, as the configuration box hands them on.
    auto text = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
    const std::string sps = test::Be32(uint32_t(video.sps.size())) + text(video.sps);
    const std::string pps = test::Be32(uint32_t(video.pps.size())) + text(video.pps);
    std::vector<std::pair<std::string, bool>> frames;  // bytes, key frame
    frames.reserve(video.frames.size());
    for (size_t i = 0; i < video.frames.size(); ++i)
        frames.emplace_back(text(video.frames[i]), video.keyFrames[i]);
    ASSERT_EQ(frames.size(), 50u);
    std::vector<std::string> aacFrames;
    aacFrames.reserve(audio.frames.size());
    for (const auto& f : audio.frames) aacFrames.push_back(text(f));
    // Two seconds at 48000 Hz in frames of 1024 samples are 93.75 frames.
    ASSERT_GT(aacFrames.size(), 90u);
    const uint8_t* config = audio.audioSpecificConfig.data();

    test::TempDir dir;
    std::string path = dir.Join("real.mp4");
    Mp4Writer writer;
    // The period 3600 is in ticks of 1/90000 s, so a frame lasts 0.04 s, the step used for
    // videoTime below.
    ASSERT_TRUE(writer.Mp4Create(path, 2, 3600));
    ASSERT_TRUE(writer.Mp4Start());
    ASSERT_TRUE(writer.SetVideoConfig(320, 240, 3600, DataOf(sps), uint32_t(sps.size()),
                                      DataOf(pps), uint32_t(pps.size())));
    ASSERT_TRUE(writer.SetAudioConfig(48000, 16, 1, config, 2));
    // Frames in time order, flushed the way the demultiplexer does: before each key frame and when
    // 200 audio frames wait.
    std::string allVideo, allAudio;
    size_t nextAudio = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const double videoTime = i * 0.04;
        // Audio goes in as soon as its start time is reached. At 0.04 s frame 1 (0.0213 s) is
        // added, while frame 2 (0.0427 s) waits for the next video frame.
        while (nextAudio < aacFrames.size() && nextAudio * 1024 / 48000.0 <= videoTime) {
            if (writer.PendingAudioCount() >= 200) {
                ASSERT_TRUE(writer.FlushChunks());
            }
            const std::string& a = aacFrames[nextAudio++];
            ASSERT_TRUE(writer.AddAudioFrame(DataOf(a), uint32_t(a.size()), 0));
            allAudio += a;
        }
        // Flushing first makes each key frame the start of a new chunk.
        if (frames[i].second) {
            ASSERT_TRUE(writer.FlushChunks());
        }
        ASSERT_TRUE(writer.AddVideoFrame(DataOf(frames[i].first), uint32_t(frames[i].first.size()),
                                         uint32_t(i * 3600)));
        allVideo += frames[i].first;
    }
    // The last video frame starts at 1.96 s, so sound that begins later is still left over.
    while (nextAudio < aacFrames.size()) {
        const std::string& a = aacFrames[nextAudio++];
        ASSERT_TRUE(writer.AddAudioFrame(DataOf(a), uint32_t(a.size()), 0));
        allAudio += a;
    }
    // The order matters: the flush indexes the waiting frames, the headers are written from that
    // index, and Mp4Free ends the part before other programs open it.
    ASSERT_TRUE(writer.FlushChunks());
    ASSERT_TRUE(writer.Mp4WriteHeaders());
    ASSERT_TRUE(writer.Mp4Free());

    int status;
    std::string probe = RunCommand("ffprobe -v error -show_streams '" + path + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << probe;
    // Error output is joined to the probe text, and "rror" matches the word with a capital or a
    // small letter.
    EXPECT_EQ(probe.find("rror"), std::string::npos) << probe;
    EXPECT_EQ(Field(probe, "nb_frames", 0), 50);
    // 50 * 3600 / 90000 gives exactly 2 seconds.
    EXPECT_NEAR(Field(probe, "duration", 0), 2.0, 1e-6);
    EXPECT_EQ(Field(probe, "width", 0), 320);
    EXPECT_EQ(Field(probe, "nb_frames", 1), double(aacFrames.size()));
    EXPECT_NEAR(Field(probe, "duration", 1), aacFrames.size() * 1024 / 48000.0, 1e-3);
    EXPECT_EQ(Field(probe, "sample_rate", 1), 48000);

    std::string decode = RunCommand("ffmpeg -v error -i '" + path + "' -f null - 2>&1", &status);
    EXPECT_EQ(status, 0);
    // At this log level ffmpeg prints errors alone, so a clean decode leaves no text at all.
    EXPECT_EQ(decode, "");

    std::string file = test::ReadFile(path);
    // The check value is the last four bytes of the file: the CRC of all audio bytes XOR the CRC
    // of all video bytes. Each is taken over its own track in order, so the interleaving does not
    // matter.
    EXPECT_EQ(test::ReadBe32(file, file.size() - 4),
              test::BitwiseCrc(allAudio) ^ test::BitwiseCrc(allVideo));
}

}  // namespace
}  // namespace zopt
