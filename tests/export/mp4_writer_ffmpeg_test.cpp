// Writes real H.264 and AAC made by ffmpeg into an MP4 file and has ffprobe and ffmpeg read it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "export/mp4_writer.h"
#include "mp4_test_support.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using test::RunCommand;

// ffmpeg's output is kept in the build folder, so later runs skip the encoding.
std::string CachedStream(const std::string& name, const std::string& ffmpegArguments) {
    std::string folder = std::string(ZOPT_BINARY_DIR) + "/test-cache";
    ::mkdir(folder.c_str(), 0755);
    std::string path = folder + "/" + name;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && info.st_size > 0) return test::ReadFile(path);
    int status;
    RunCommand("ffmpeg -v error -y " + ffmpegArguments + " '" + path + ".tmp' && mv '" + path +
                   ".tmp' '" + path + "'",
               &status);
    EXPECT_EQ(status, 0) << "ffmpeg failed";
    return status == 0 ? test::ReadFile(path) : std::string();
}

struct Nal {
    int type;
    std::string bytes;  // without the start code
};

std::vector<Nal> SplitAnnexB(const std::string& s) {
    std::vector<size_t> starts;  // first byte after each start code
    for (size_t i = 0; i + 3 <= s.size(); ++i)
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 2;
        }
    std::vector<Nal> nals;
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : s.size();
        while (end > starts[k] && s[end - 1] == 0) --end;  // zero byte of a 4-byte start code
        nals.push_back({s[starts[k]] & 0x1F, s.substr(starts[k], end - starts[k])});
    }
    return nals;
}

std::string Prefixed(const std::string& nal) {
    return test::Be32(uint32_t(nal.size())) + nal;
}

const uint8_t* U8(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

double Field(const std::string& text, const std::string& key, int stream) {
    size_t at = 0;
    for (int i = 0; i <= stream; ++i) {
        at = text.find("[STREAM]", at);
        if (at == std::string::npos) return -1;
        ++at;
    }
    at = text.find("\n" + key + "=", at);
    return at == std::string::npos ? -1 : std::stod(text.substr(at + key.size() + 2));
}

TEST(Mp4WriterWithFfmpeg, RealStreamsGiveAFileThatPlaysWithMatchingDurations) {
    for (const char* tool : {"ffmpeg", "ffprobe"})
        ASSERT_TRUE(test::ToolAvailable(tool)) << tool << " is needed";
    std::string h264 = CachedStream(
        "testsrc-320x240-25.h264",
        "-f lavfi -i testsrc=size=320x240:rate=25 -t 2 -c:v libx264 -bf 0 -g 25 -f h264");
    std::string adts = CachedStream("sine-48k.aac",
                                    "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 2 -ac 1 "
                                    "-c:a aac -f adts");
    ASSERT_FALSE(h264.empty());
    ASSERT_FALSE(adts.empty());

    // Access units in the recorder's form: every NAL unit with a 4-byte length prefix.
    std::string sps, pps, frame;
    std::vector<std::pair<std::string, bool>> frames;  // bytes, key frame
    for (const Nal& nal : SplitAnnexB(h264)) {
        if (nal.type == 7)
            sps = Prefixed(nal.bytes);
        else if (nal.type == 8)
            pps = Prefixed(nal.bytes);
        else
            frame += Prefixed(nal.bytes);
        if (nal.type == 1 || nal.type == 5) {
            frames.emplace_back(frame, nal.type == 5);
            frame.clear();
        }
    }
    ASSERT_EQ(frames.size(), 50u);

    std::vector<std::string> aacFrames;
    uint8_t config[2] = {};
    for (size_t at = 0; at + 7 <= adts.size();) {
        const auto* h = reinterpret_cast<const uint8_t*>(adts.data() + at);
        ASSERT_TRUE(h[0] == 0xFF && (h[1] & 0xF0) == 0xF0) << "ADTS sync at " << at;
        size_t header = (h[1] & 1) ? 7 : 9;
        size_t length = (size_t(h[3] & 3) << 11) | (size_t(h[4]) << 3) | (h[5] >> 5);
        ASSERT_LE(at + length, adts.size());
        uint32_t object = (h[2] >> 6) + 1, rateIndex = (h[2] >> 2) & 0xF,
                 channels = ((h[2] & 1) << 2) | (h[3] >> 6);
        config[0] = uint8_t(object << 3 | rateIndex >> 1);
        config[1] = uint8_t((rateIndex & 1) << 7 | channels << 3);
        aacFrames.push_back(adts.substr(at + header, length - header));
        at += length;
    }
    ASSERT_GT(aacFrames.size(), 90u);

    test::TempDir dir;
    std::string path = dir.Join("real.mp4");
    Mp4ResetForTests();
    ASSERT_TRUE(Mp4Create(path, 2, 3600));
    ASSERT_TRUE(Mp4Start());
    ASSERT_TRUE(SetVideoConfig(320, 240, 3600, U8(sps), uint32_t(sps.size()), U8(pps),
                               uint32_t(pps.size())));
    ASSERT_TRUE(SetAudioConfig(48000, 16, 1, config, 2));
    // Frames in time order, flushed the way the demultiplexer does: before each key frame and when
    // 200 audio frames wait.
    std::string allVideo, allAudio;
    size_t nextAudio = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const double videoTime = i * 0.04;
        while (nextAudio < aacFrames.size() && nextAudio * 1024 / 48000.0 <= videoTime) {
            if (PendingAudioCount() >= 200) {
                ASSERT_TRUE(FlushChunks());
            }
            const std::string& a = aacFrames[nextAudio++];
            ASSERT_TRUE(AddAudioFrame(U8(a), uint32_t(a.size()), 0));
            allAudio += a;
        }
        if (frames[i].second) {
            ASSERT_TRUE(FlushChunks());
        }
        ASSERT_TRUE(AddVideoFrame(U8(frames[i].first), uint32_t(frames[i].first.size()),
                                  uint32_t(i * 3600)));
        allVideo += frames[i].first;
    }
    while (nextAudio < aacFrames.size()) {
        const std::string& a = aacFrames[nextAudio++];
        ASSERT_TRUE(AddAudioFrame(U8(a), uint32_t(a.size()), 0));
        allAudio += a;
    }
    ASSERT_TRUE(FlushChunks());
    ASSERT_TRUE(Mp4WriteHeaders());
    ASSERT_TRUE(Mp4Free());

    int status;
    std::string probe = RunCommand("ffprobe -v error -show_streams '" + path + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << probe;
    EXPECT_EQ(probe.find("rror"), std::string::npos) << probe;
    EXPECT_EQ(Field(probe, "nb_frames", 0), 50);
    EXPECT_NEAR(Field(probe, "duration", 0), 2.0, 1e-6);
    EXPECT_EQ(Field(probe, "width", 0), 320);
    EXPECT_EQ(Field(probe, "nb_frames", 1), double(aacFrames.size()));
    EXPECT_NEAR(Field(probe, "duration", 1), aacFrames.size() * 1024 / 48000.0, 1e-3);
    EXPECT_EQ(Field(probe, "sample_rate", 1), 48000);

    std::string decode = RunCommand("ffmpeg -v error -i '" + path + "' -f null - 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(decode, "");

    std::string file = test::ReadFile(path);
    EXPECT_EQ(test::ReadBe32(file, file.size() - 4),
              test::BitwiseCrc(allAudio) ^ test::BitwiseCrc(allVideo));
    Mp4ResetForTests();
}

}  // namespace
}  // namespace zopt
