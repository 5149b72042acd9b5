// zopt_bench make-media-card FOLDER MB [RAW_PREFIX]: writes a card of about MB megabytes of real
// media (720p H.264 and AAC made by ffmpeg, repeated) in records of 256 MB, and with RAW_PREFIX
// also RAW_PREFIX.h264 and RAW_PREFIX.adts holding the same streams as raw files, for comparing a
// conversion with a remux by ffmpeg.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "bench_util.h"
#include "support/card_fixture.h"
#include "support/media_streams.h"

namespace zopt::bench {
namespace {

using test::Bytes;

constexpr uint64_t kRecordBytes = 256ull << 20;
constexpr uint32_t kBlocksPerFile = 8192;  // 1 GiB data files

// Spreads a sequence of blocks over numbered data files, of which one at most is open. Call Put
// for each block in card order and then Close, whose result tells whether the last file was
// finished; the destructor merely releases the descriptor when a caller leaves early.
class CardWriter {
  public:
    explicit CardWriter(std::string folder) : folder_(std::move(folder)) {}
    ~CardWriter() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Put(const test::CardBlock& block) {
        // The first call opens file 0. With 8192 blocks to a file, block 8193 closes it and opens
        // file 1.
        if (fd_ < 0 || inFile_ == kBlocksPerFile) {
            if (fd_ >= 0 && ::close(fd_) != 0) return false;
            fd_ = ::open(test::CardFileName(folder_, file_++).c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                         0644);
            inFile_ = 0;
            if (fd_ < 0) return false;
        }
        const Bytes bytes = test::EncodeBlock(block);
        ++inFile_;
        ++blocks_;
        return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    bool Close() {
        const bool ok = fd_ < 0 || ::close(fd_) == 0;
        // Keeps the destructor from closing the same descriptor number a second time.
        fd_ = -1;
        return ok;
    }
    uint64_t Blocks() const { return blocks_; }

  private:
    std::string folder_;
    int fd_ = -1;
    unsigned file_ = 0;
    uint32_t inFile_ = 0;
    uint64_t blocks_ = 0;
};

// A file that cannot be opened gives an empty string, which the caller takes as failure.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int RunMakeMediaCard(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: zopt_bench make-media-card FOLDER MB [RAW_PREFIX]\n");
        return 2;
    }
    const uint64_t wanted = std::strtoull(args[1].c_str(), nullptr, 10) << 20;
    const std::string cache = "/tmp/zopt-bench-media-cache";
    test::H264Params videoParams;
    videoParams.width = 1280;
    videoParams.height = 720;
    videoParams.frames = 250;  // 10 s
    videoParams.crf = 26;
    test::AacParams audioParams;
    // Equal to the video's 10 s, because each lap below moves the timestamps on by that length for
    // both streams.
    audioParams.milliseconds = 10000;
    test::H264Media video;
    test::AacMedia audio;
    std::string error;
    if (!test::MakeH264(videoParams, cache, &video, &error) ||
        !test::MakeAac(audioParams, cache, &audio, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    CardWriter card(args[0]);
    uint64_t written = 0;
    uint64_t laps = 0;
    // Both loops look at the amount wanted before a lap, and a lap is written whole, so the card
    // can exceed the wanted size by up to one lap. The last record may stay below kRecordBytes.
    for (uint32_t id = 1; written < wanted; ++id) {
        test::RecordSpec record;
        record.id = id;
        record.mode = 0;
        record.base.width = video.width;
        record.base.height = video.height;
        record.base.framePeriod = video.framePeriod;
        // The id doubles as a start time, one second per record: id 75 gives 1 minute and 15
        // seconds.
        record.base.seconds = static_cast<uint8_t>(id % 60);
        record.base.minutes = static_cast<uint8_t>(id / 60 % 60);
        uint32_t seq = 0;
        uint64_t recordBytes = 0;
        for (uint32_t lap = 0; recordBytes < kRecordBytes && written < wanted; ++lap, ++laps) {
            test::InterleaveOptions options;
            // Ten seconds in ticks of a 90 kHz clock, so lap 2 starts at 1800000. The lap number
            // restarts with each record, and the timestamps with it.
            options.firstTimestamp = lap * 10 * 90000;
            const test::MediaStream stream =
                test::InterleaveMedia(&video, &audio, nullptr, options);
            const std::vector<Bytes> payloads = test::PackRecorderPayloads(stream);
            // Numbering continues through the laps of a record: if a lap packs into 80 payloads,
            // the second lap starts at 80.
            record.firstSeq = seq;
            record.blocks = 0;
            // Shares the lap's 10 s evenly among its blocks, with the fraction dropped: 80
            // payloads give 125 ms each.
            record.durationMs = static_cast<uint32_t>(10000 / payloads.size());
            for (test::CardBlock& block : test::MediaRecordBlocks(record, payloads)) {
                if (!card.Put(block)) {
                    std::perror(args[0].c_str());
                    return 1;
                }
            }
            seq += static_cast<uint32_t>(payloads.size());
            recordBytes += uint64_t{payloads.size()} * test::kCardBlockSize;
            written += uint64_t{payloads.size()} * test::kCardBlockSize;
        }
    }
    if (!card.Close()) {
        std::perror(args[0].c_str());
        return 1;
    }
    if (args.size() == 3) {
        // The same streams as ffmpeg made them, one copy for each lap of the card.
        char name[160];
        // The name must be the one under which MakeH264 keeps its stream in the cache, built from
        // the same parameters. If the two differ, ReadAll returns nothing and the command fails
        // below; the same holds for the audio name.
        std::snprintf(name, sizeof name, "%s/h264-%ux%u-%ufps-g%u-%uf-crf%d%s.h264", cache.c_str(),
                      videoParams.width, videoParams.height, videoParams.framesPerSecond,
                      videoParams.gop, videoParams.frames, videoParams.crf,
                      videoParams.noise ? "-noise" : "");
        const std::string h264 = ReadAll(name);
        std::snprintf(name, sizeof name, "%s/aac-%uhz-%uch-%ums.adts", cache.c_str(),
                      audioParams.sampleRate, audioParams.channels, audioParams.milliseconds);
        const std::string adts = ReadAll(name);
        std::ofstream videoOut(args[2] + ".h264", std::ios::binary);
        std::ofstream audioOut(args[2] + ".adts", std::ios::binary);
        for (uint64_t i = 0; i < laps; ++i) {
            videoOut << h264;
            audioOut << adts;
        }
        // Flushing brings out write errors still hidden in the buffers. A stream that failed to
        // open is caught here too, as its error state persists.
        if (h264.empty() || adts.empty() || !videoOut.flush() || !audioOut.flush()) {
            std::fprintf(stderr, "cannot write the raw streams\n");
            return 1;
        }
    }
    std::printf("blocks: %llu\nlaps: %llu\n", static_cast<unsigned long long>(card.Blocks()),
                static_cast<unsigned long long>(laps));
    return 0;
}

const Registration kMakeMediaCard("make-media-card", "FOLDER MB [RAW_PREFIX]", RunMakeMediaCard);

}  // namespace
}  // namespace zopt::bench
