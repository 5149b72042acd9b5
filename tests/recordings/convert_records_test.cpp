#include "recordings/convert_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include "convert_test_probe.h"
#include "export/gpx_writer.h"
#include "export/mp4_writer.h"
#include "platform/io_fault.h"
#include "recordings/box_queue.h"
#include "recordings/card_format.h"
#include "recordings/card_scan.h"
#include "recordings/qbox_demux.h"
#include "recordings/record_table.h"
#include "settings/program_settings.h"
#include "support/card_fixture.h"
#include "support/fault_table.h"
#include "support/media_streams.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using test::Bytes;
using test::CardBuilder;
using test::MediaSample;
using test::MediaStream;
using test::RecordSpec;
using test::Str;

constexpr uint32_t kVideoConfigBox = 24 + 16 + 8 + 8;  // with the fixture's 4-byte sets
constexpr uint32_t kAudioConfigBox = 24 + 16 + 2;

// A video frame whose first byte tells a key frame (0x65) from another frame (0x41).
Bytes VideoFrame(size_t n, uint32_t index, bool key) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(index * 13 + i);
    b[0] = key ? 0x65 : 0x41;
    return b;
}

struct Media {
    MediaStream stream;
    std::vector<std::string> video, audio;
};

// |frames| video frames (a key frame every |gop|) of varied lengths, each followed by an audio
// frame when |audio| is set; timestamps at 25 frames a second.
Media MakeMedia(uint32_t frames, uint32_t gop, bool video, bool audio, size_t base = 150) {
    Media m;
    if (video) m.stream.video = test::VideoConfig{};
    if (audio) m.stream.audio = test::AudioConfig{};
    for (uint32_t i = 0; i < frames; ++i) {
        uint32_t ts = i * 3600;
        if (video) {
            Bytes f = VideoFrame(base + (i * 37) % 200, i, i % gop == 0);
            m.video.push_back(Str(f));
            m.stream.samples.push_back({2, f, ts, true, i % gop == 0});
        }
        if (audio) {
            Bytes a(20 + i % 9, static_cast<uint8_t>(i));
            m.audio.push_back(Str(a));
            // Every tenth audio box asks for the waiting frames to be written out.
            m.stream.samples.push_back({1, a, ts, true, false, i % 10 == 9});
        }
    }
    return m;
}

class ConvertRecordsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRecordTable();
        options_.outFolder = out_.Path() + "/";
        options_.fileMask = "%D_%T";
    }

    void WriteAndScan(const CardBuilder& card) {
        ASSERT_TRUE(card.Write(card_.Path()));
        JobControl scan;
        ASSERT_EQ(ScanRecords(card_.Path(), scan), ScanResult::kComplete);
    }
    bool Convert(platform::IoError* error = nullptr) {
        return ConvertRecords(card_.Path() + "/", options_, job_, error);
    }
    uint32_t Progress() const { return job_.Scaled(10000); }
    void SelectAll() {
        for (uint32_t i = 0; i < GetRecordCount(); ++i) SetRecordSelected(i, true);
    }
    // Output files of the record of 05.03.09 14:07:02, part by part.
    std::vector<test::ProbedMp4> Parts(const std::string& prefix = "D090305_T140702") {
        std::vector<test::ProbedMp4> parts;
        for (uint32_t p = 0;; ++p) {
            std::string path = out_.Join(prefix + "_P" + std::to_string(p) + ".mp4");
            if (!std::filesystem::exists(path)) break;
            parts.push_back(test::ProbeMp4(path));
            EXPECT_TRUE(parts.back().ok) << path;
        }
        return parts;
    }
    static std::vector<std::string> AllVideo(const std::vector<test::ProbedMp4>& parts) {
        std::vector<std::string> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.video.samples.begin(), p.video.samples.end());
        return all;
    }
    // No frame of the parts may be other than a frame of the card, whatever is missing.
    static void ExpectOnlyFramesOf(const Media& m, const std::vector<test::ProbedMp4>& parts) {
        const std::set<std::string> video(m.video.begin(), m.video.end());
        const std::set<std::string> audio(m.audio.begin(), m.audio.end());
        for (const std::string& f : AllVideo(parts))
            EXPECT_EQ(video.count(f), 1u) << "video frame of " << f.size() << " bytes";
        for (const std::string& f : AllAudio(parts))
            EXPECT_EQ(audio.count(f), 1u) << "audio frame of " << f.size() << " bytes";
    }
    static std::vector<std::string> AllAudio(const std::vector<test::ProbedMp4>& parts) {
        std::vector<std::string> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.audio.samples.begin(), p.audio.samples.end());
        return all;
    }

    test::TempDir card_, out_;
    ConvertOptions options_;
    JobControl job_;
};

RecordSpec MediaRecord(const Media& m, uint32_t payload, uint8_t content = 0) {
    RecordSpec r;
    r.id = 5;
    r.firstSeq = 100;
    r.content = content;
    r.media = m.stream;
    r.pack.payloadSize = payload;
    r.blocks = 1;
    return r;
}

TEST_F(ConvertRecordsTest, SplitFramesAcrossBlocksComeOutWholeInOnePart) {
    Media m = MakeMedia(60, 10, true, true);
    RecordSpec r = MediaRecord(m, 700);
    ASSERT_GT(CardBuilder::RecordBlocks(r).size(), 10u);
    WriteAndScan(CardBuilder(64).AddRecord(r));
    SelectAll();
    EXPECT_TRUE(Convert());
    auto parts = Parts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(AllVideo(parts), m.video);
    EXPECT_EQ(AllAudio(parts), m.audio);
    EXPECT_EQ(Progress(), 10000u);
    EXPECT_TRUE(IsRecordConverted(0));
    EXPECT_EQ(GetRecordTable()[0].State, kRecordIdle);
}

// Reading orders of loop recordings: the frames come out in recording order.
TEST_F(ConvertRecordsTest, WrappedLoopRecordsAreReadInRecordingOrder) {
    struct Case {
        const char* what;
        uint8_t mode;
        uint32_t atEnd;  // blocks of the recording's start placed at the end of the card
        bool otherRecord;
    };
    const Case cases[] = {
        {"loop 1, start in the middle of the only file", 1, 6, false},
        {"loop 2, start at the end, rest at file 000", 2, 5, true},
        {"loop 1 after another record", 1, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(card_.Path());
        std::filesystem::create_directory(card_.Path());
        std::filesystem::remove_all(out_.Path());
        std::filesystem::create_directory(out_.Path());
        ResetRecordTable();
        // Exactly two frames a block: no frame is split, so that the order is easy to see.
        Media m = MakeMedia(20, 2, true, false, 100);
        for (auto& s : m.stream.samples) s.data.resize(100);
        for (auto& v : m.video) v.resize(100);
        RecordSpec r = MediaRecord(m, kVideoConfigBox + 2 * 124, 1);
        r.mode = c.mode;
        // The marker changes where the start placed at the end meets the rest.
        r.markerTogglesAt = {c.atEnd};
        CardBuilder card(c.mode == 2 ? 4 : 16);
        if (c.otherRecord) {
            RecordSpec other;
            other.id = 9;
            other.blocks = 3;
            other.base.hours = 1;
            card.AddRecord(other);
        }
        card.AddWrappedRecord(r, c.atEnd);
        WriteAndScan(card);
        SelectAll();
        EXPECT_TRUE(Convert());
        auto parts = Parts();
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(AllVideo(parts), m.video);
    }
}

// First block met P0, start P5, marker position P8: P5..P7, then P0..P4 (arriving at P8 sent the
// reader to P0), then P8, P9 (arriving at P5 sent it to P8).
TEST_F(ConvertRecordsTest, JumpsBetweenFirstStartAndMarkerPositions) {
    Media m = MakeMedia(20, 2, true, false, 100);
    for (auto& s : m.stream.samples) s.data.resize(100);
    for (auto& v : m.video) v.resize(100);
    RecordSpec r = MediaRecord(m, kVideoConfigBox + 2 * 124, 1);
    r.mode = 1;
    r.markerTogglesAt = {8};
    auto blocks = CardBuilder::RecordBlocks(r);
    ASSERT_EQ(blocks.size(), 10u);
    CardBuilder card(16);
    for (size_t i : {3, 4, 5, 6, 7, 0, 1, 2, 8, 9}) card.AddBlock(blocks[i]);
    WriteAndScan(card);
    ASSERT_EQ(GetRecordCount(), 1u);
    const RecordInfo& rec = GetRecordTable()[0];
    ASSERT_EQ(rec.FirstPos.Offset, 0u);
    ASSERT_EQ(rec.StartPos.Offset, 5u * kBlockSize);
    ASSERT_EQ(rec.MarkPos.Offset, 8u * kBlockSize);
    SelectAll();
    EXPECT_TRUE(Convert());
    auto parts = Parts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(AllVideo(parts), m.video);
}

TEST_F(ConvertRecordsTest, GapStartsANewPart) {
    // Two whole frames a block, so that the gap falls between frames.
    Media m = MakeMedia(12, 1, true, false);
    for (auto& s : m.stream.samples) s.data.resize(100);
    for (auto& v : m.video) v.resize(100);
    RecordSpec r = MediaRecord(m, kVideoConfigBox + 2 * 124, 1);
    r.seqJumps = {{3, 5}};
    WriteAndScan(CardBuilder(16).AddRecord(r));
    SelectAll();
    EXPECT_TRUE(Convert());
    auto parts = Parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].video.samples.size(), 6u);
    EXPECT_EQ(AllVideo(parts), m.video);
}

// A part that is not the record's last has reached the limit, and it ends at the first point
// where a part may end after that: the frames in front of its last such point (its last key
// frame, or with audio alone its last frame) still left it below the limit. The media of
// MakeMedia feeds each video frame before its audio frame, so the frames in front of the k-th
// video frame are the first k of each stream.
void ExpectEndsWithinOneSplitPointOfTheLimit(const test::ProbedMp4& part, uint32_t limit,
                                             bool video, size_t index) {
    constexpr uint64_t kMediaStart = 36;
    const auto& frames = video ? part.video.samples : part.audio.samples;
    ASSERT_FALSE(frames.empty());
    size_t last = frames.size() - 1;
    while (video && last > 0 && frames[last][0] != '\x65') --last;
    uint64_t before = kMediaStart, all = kMediaStart;
    for (const auto* track : {&part.video.samples, &part.audio.samples}) {
        for (size_t i = 0; i < track->size(); ++i) {
            if (i < last) before += (*track)[i].size();
            all += (*track)[i].size();
        }
    }
    EXPECT_GE(all, limit) << "part " << index << " ended below the limit";
    EXPECT_LT(before, limit) << "part " << index << " went on past a point where it could end";
}

TEST_F(ConvertRecordsTest, SizeLimitSplitsAtKeyFramesAndKeepsEveryFrame) {
    struct Case {
        const char* what;
        uint32_t limit;
        bool video;
    };
    const Case cases[] = {
        {"limit of a few frames", 3000, true},
        {"limit 0: one group of pictures a part", 0, true},
        {"audio only: at the limit", 600, false},
        {"audio only, limit 0: one frame a part", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(out_.Path());
        std::filesystem::create_directory(out_.Path());
        ResetRecordTable();
        Media m = MakeMedia(80, 8, c.video, true);
        RecordSpec r = MediaRecord(m, 900, c.video ? 0 : 2);
        WriteAndScan(CardBuilder(64).AddRecord(r));
        SelectAll();
        options_.sizeLimit = c.limit;
        EXPECT_TRUE(Convert());
        auto parts = Parts();
        ASSERT_GT(parts.size(), 2u);
        EXPECT_EQ(AllVideo(parts), m.video);
        EXPECT_EQ(AllAudio(parts), m.audio);
        for (size_t p = 0; p < parts.size(); ++p) {
            if (c.video) {
                ASSERT_FALSE(parts[p].video.samples.empty()) << p;
                EXPECT_EQ(parts[p].video.samples[0][0], '\x65') << "part " << p;
            }
            if (c.limit == 0 && c.video) {
                EXPECT_EQ(parts[p].video.samples.size(), 8u) << p;
            }
            if (c.limit == 0 && !c.video) {
                EXPECT_EQ(parts[p].audio.samples.size(), 1u) << p;
            }
            if (c.limit > 0 && p + 1 < parts.size()) {
                ExpectEndsWithinOneSplitPointOfTheLimit(parts[p], c.limit, c.video, p);
            }
        }
    }
}

// At a part boundary the limit sees a key frame whose part has reached the limit exactly: the
// part ends there, not one group of pictures later.
TEST_F(ConvertRecordsTest, PartThatReachesTheLimitExactlyAtAKeyFrameEndsThere) {
    Media m = MakeMedia(24, 8, true, false);
    // The part's size when the second key frame comes: the file's start and the frames before.
    uint32_t limit = 36;
    for (size_t i = 0; i < 8; ++i) limit += static_cast<uint32_t>(m.video[i].size());
    WriteAndScan(CardBuilder(16).AddRecord(MediaRecord(m, 20000, 1)));
    SelectAll();
    options_.sizeLimit = limit;
    EXPECT_TRUE(Convert());
    auto parts = Parts();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].video.samples.size(), 8u);
    EXPECT_EQ(AllVideo(parts), m.video);
}

// A box size damaged inside a split frame: the frame's first piece must not be joined to a later
// block's continuation, nor written cut short, and the conversion says that it failed.
TEST_F(ConvertRecordsTest, DamagedBoxSizeInsideASplitFrameFailsWithoutSplicedFrames) {
    Media m = MakeMedia(60, 10, true, true);
    RecordSpec r = MediaRecord(m, 700);
    auto blocks = CardBuilder::RecordBlocks(r);
    // The first block after the start that opens with a continuation: its size runs past the
    // payload.
    size_t damaged = 0;
    for (size_t i = 2; i < blocks.size() && damaged == 0; ++i) {
        const Bytes& p = blocks[i].payload;
        if (p.size() >= 12 && (p[9] & 0x80) != 0) damaged = i;
    }
    ASSERT_NE(damaged, 0u);
    blocks[damaged].payload[0] = 0x00;
    blocks[damaged].payload[1] = 0x10;  // 1 MiB
    CardBuilder card(64);
    for (const auto& b : blocks) card.AddBlock(b);
    WriteAndScan(card);
    SelectAll();
    EXPECT_FALSE(Convert());
    auto parts = Parts();
    ASSERT_FALSE(parts.empty());
    const std::set<std::string> video(m.video.begin(), m.video.end());
    const std::set<std::string> audio(m.audio.begin(), m.audio.end());
    for (const std::string& f : AllVideo(parts)) EXPECT_EQ(video.count(f), 1u) << f.size();
    for (const std::string& f : AllAudio(parts)) EXPECT_EQ(audio.count(f), 1u) << f.size();
    EXPECT_FALSE(IsRecordConverted(0));
}

// An audio-only record with GPS at the smallest limits: every part holds an audio frame, so no
// part is an MP4 without a track, and each point keeps the altitude sent just before it.
TEST_F(ConvertRecordsTest, GpsSentencesAloneNeverMakeAPart) {
    for (uint32_t limit : {0u, 1u}) {
        SCOPED_TRACE(limit);
        std::filesystem::remove_all(out_.Path());
        std::filesystem::create_directory(out_.Path());
        ResetRecordTable();
        Media m = MakeMedia(40, 8, false, true);
        // A pair of sentences, altitude first, after every fifth audio frame.
        const std::vector<std::string> nmea = test::MakeNmeaDrive(8);
        std::vector<MediaSample> samples;
        size_t sentence = 0;
        for (size_t i = 0; i < m.stream.samples.size(); ++i) {
            samples.push_back(m.stream.samples[i]);
            if (i % 5 == 4 && sentence + 1 < nmea.size()) {
                for (int k = 0; k < 2; ++k, ++sentence) {
                    const std::string& text = nmea[sentence];
                    samples.push_back({test::kQboxNmea, Bytes(text.begin(), text.end()), 0, false});
                }
            }
        }
        m.stream.samples = samples;
        RecordSpec r = MediaRecord(m, 900, 2);
        r.gps = true;
        WriteAndScan(CardBuilder(64).AddRecord(r));
        SelectAll();
        options_.sizeLimit = limit;
        EXPECT_TRUE(Convert());
        auto parts = Parts();
        ASSERT_GT(parts.size(), 2u);
        size_t points = 0, elevations = 0;
        for (size_t p = 0; p < parts.size(); ++p) {
            EXPECT_TRUE(parts[p].audio.present) << "part " << p;
            EXPECT_FALSE(parts[p].audio.samples.empty()) << "part " << p;
            const std::string gpx =
                test::ReadFile(out_.Join("D090305_T140702_P" + std::to_string(p) + ".gpx"));
            for (size_t at = 0; (at = gpx.find("<trkpt", at)) != std::string::npos; ++at) ++points;
            for (size_t at = 0; (at = gpx.find("<ele>", at)) != std::string::npos; ++at)
                ++elevations;
        }
        EXPECT_EQ(AllAudio(parts), m.audio);
        EXPECT_EQ(points, sentence / 2);
        EXPECT_EQ(elevations, points);
    }
}

// Records whose names come out the same never overwrite one another: the first keeps the mask's
// name, a later one gets a numeric suffix, and its GPX file the same; the end tells the names.
TEST_F(ConvertRecordsTest, RecordsNamedAlikeGetNumberedNamesInsteadOfOverwriting) {
    struct Case {
        const char* what;
        const char* mask;
        uint8_t hoursOfSecond;  // 14: the same start second as the first record
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"same start second",
         "%D_%T",
         14,
         {"D090305_T140702_P0", "D090305_T140702_P0_1", "D090305_T140702_P0_2"}},
        {"mask without date and time", "rec", 15, {"rec_P0", "rec_P0_1", "rec_P0_2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(out_.Path());
        std::filesystem::create_directory(out_.Path());
        std::filesystem::remove_all(card_.Path());
        std::filesystem::create_directory(card_.Path());
        ResetRecordTable();
        CardBuilder card(8);
        std::vector<Media> media;
        for (uint32_t k = 0; k < 3; ++k) {
            media.push_back(MakeMedia(4 + k, 2, true, false, 100 + 10 * k));
            RecordSpec r = MediaRecord(media.back(), 20000, 1);
            r.id = 3 + k;
            r.gps = true;
            if (k > 0) r.base.hours = c.hoursOfSecond;
            card.AddRecord(r);
        }
        WriteAndScan(card);
        SelectAll();
        options_.fileMask = c.mask;
        ConvertOutcome outcome;
        EXPECT_TRUE(ConvertRecords(card_.Path() + "/", options_, job_, &outcome));
        const std::vector<std::string> renamed = {out_.Join(c.names[1] + ".mp4"),
                                                  out_.Join(c.names[2] + ".mp4")};
        EXPECT_EQ(outcome.renamedParts, renamed);
        for (size_t k = 0; k < 3; ++k) {
            const std::string stem = out_.Join(c.names[k]);
            test::ProbedMp4 part = test::ProbeMp4(stem + ".mp4");
            EXPECT_TRUE(part.ok) << stem;
            EXPECT_EQ(part.video.samples, media[k].video) << stem;
            EXPECT_TRUE(std::filesystem::exists(stem + ".gpx")) << stem;
        }
    }
}

// What holds an output name in the folder before the conversion.
struct TakenName {
    enum Kind { kFile, kLinkToNowhere, kFolder };
    const char* name;
    Kind kind = kFile;
};

void MakeTakenName(const std::string& folder, const TakenName& taken) {
    const std::string path = folder + "/" + taken.name;
    if (taken.kind == TakenName::kFile)
        test::WriteFile(path, std::string("was there: ") + taken.name);
    if (taken.kind == TakenName::kLinkToNowhere)
        std::filesystem::create_symlink(folder + "/nowhere", path);
    if (taken.kind == TakenName::kFolder) std::filesystem::create_directory(path);
}

// The taken name is as it was: the file's bytes, the link's target (which no write made), the
// folder empty.
void ExpectTakenNameKept(const std::string& folder, const TakenName& taken) {
    const std::string path = folder + "/" + taken.name;
    SCOPED_TRACE(taken.name);
    switch (taken.kind) {
        case TakenName::kFile:
            EXPECT_EQ(test::ReadFile(path), std::string("was there: ") + taken.name);
            break;
        case TakenName::kLinkToNowhere:
            EXPECT_EQ(std::filesystem::read_symlink(path), folder + "/nowhere");
            EXPECT_FALSE(std::filesystem::exists(folder + "/nowhere"));
            break;
        case TakenName::kFolder:
            EXPECT_TRUE(std::filesystem::is_empty(path));
            break;
    }
}

// Two records of 14:07:02 and 15:07:02 with GPS, of two and three frames.
CardBuilder TwoRecordsWithGps(std::vector<Media>* media) {
    CardBuilder card(8);
    for (uint32_t k = 0; k < 2; ++k) {
        media->push_back(MakeMedia(2 + k, 2, true, false, 100 + 10 * k));
        RecordSpec r = MediaRecord(media->back(), 20000, 1);
        r.id = 3 + k;
        r.gps = true;
        r.base.hours = static_cast<uint8_t>(14 + k);
        card.AddRecord(r);
    }
    return card;
}

// Names taken in the output folder (by an earlier conversion, another card, anything) are left
// as they are: a part takes the first free name with "_1", "_2" after the mask's, both its files,
// and the end of the conversion names every part so renamed, of every record.
TEST_F(ConvertRecordsTest, NamesTakenInTheOutputFolderAreLeftAndTheNextFreeOnesTold) {
    const std::string a = "D090305_T140702_P0", b = "D090305_T150702_P0";
    struct Case {
        const char* what;
        std::vector<TakenName> taken;
        bool gps;
        std::vector<std::string> stems;  // of the two records' parts
        std::vector<std::string> renamed;
    };
    const Case cases[] = {
        {"nothing there", {}, true, {a, b}, {}},
        {"the first record's MP4", {{"D090305_T140702_P0.mp4"}}, true, {a + "_1", b}, {a + "_1"}},
        {"the second record's MP4", {{"D090305_T150702_P0.mp4"}}, true, {a, b + "_1"}, {b + "_1"}},
        {"the GPX alone", {{"D090305_T140702_P0.gpx"}}, true, {a + "_1", b}, {a + "_1"}},
        {"the GPX alone, with tracks off", {{"D090305_T140702_P0.gpx"}}, false, {a, b}, {}},
        {"the name and the next one's GPX",
         {{"D090305_T140702_P0.mp4"}, {"D090305_T140702_P0_1.gpx"}},
         true,
         {a + "_2", b},
         {a + "_2"}},
        {"a link that leads nowhere and a folder",
         {{"D090305_T140702_P0.mp4", TakenName::kLinkToNowhere},
          {"D090305_T150702_P0.gpx", TakenName::kFolder}},
         true,
         {a + "_1", b + "_1"},
         {a + "_1", b + "_1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(out_.Path());
        std::filesystem::create_directory(out_.Path());
        ResetRecordTable();
        std::vector<Media> media;
        WriteAndScan(TwoRecordsWithGps(&media));
        SelectAll();
        for (const TakenName& t : c.taken) MakeTakenName(out_.Path(), t);
        options_.gpsExtract = c.gps;
        ConvertOutcome outcome;
        EXPECT_TRUE(ConvertRecords(card_.Path() + "/", options_, job_, &outcome));
        for (const TakenName& t : c.taken) ExpectTakenNameKept(out_.Path(), t);
        std::set<std::string> names;
        for (const TakenName& t : c.taken) names.insert(t.name);
        for (size_t k = 0; k < 2; ++k) {
            const std::string stem = out_.Join(c.stems[k]);
            const test::ProbedMp4 part = test::ProbeMp4(stem + ".mp4");
            EXPECT_TRUE(part.ok) << stem;
            EXPECT_EQ(part.video.samples, media[k].video) << stem;
            names.insert(c.stems[k] + ".mp4");
            if (c.gps) names.insert(c.stems[k] + ".gpx");
        }
        EXPECT_EQ(test::NamesIn(out_.Path()), names);
        std::vector<std::string> renamed;
        renamed.reserve(c.renamed.size());
        for (const std::string& stem : c.renamed) renamed.push_back(out_.Join(stem + ".mp4"));
        EXPECT_EQ(outcome.renamedParts, renamed);
    }
}

// The name a file is being created under was taken since the conversion looked (in this test, by
// the file layer's hook just before the creation).
std::string g_takenMeanwhile;
std::string g_unremovable;  // removing this fails

void TakeNameMeanwhile(platform::IoOp op, const std::string& path) {
    if (op == platform::IoOp::kCreate && path == g_takenMeanwhile)
        test::WriteFile(path, "made meanwhile");
    if (op == platform::IoOp::kDelete && path == g_unremovable)
        platform::SetIoFault(1, platform::IoFaultMode::kFail, EACCES);
}

// A name taken between the look at the folder and the creation is left to what took it, and the
// part goes on under the next name, with both its files; a part whose GPX name was taken gives up
// the MP4 file just made for it, and when that cannot be removed, the conversion stops and says
// why.
TEST_F(ConvertRecordsTest, ANameTakenJustBeforeTheCreationIsLeftAndTheNextOneTaken) {
    const std::string stem = "D090305_T140702_P0";
    struct Case {
        const char* what;
        const char* taken;
        bool removalFails;
        bool result;
    };
    const Case cases[] = {
        {"the MP4's name", ".mp4", false, true},
        {"the GPX's name", ".gpx", false, true},
        {"the GPX's name, and the MP4 made for it cannot be removed", ".gpx", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(out_.Path());
        std::filesystem::create_directory(out_.Path());
        ResetRecordTable();
        std::vector<Media> media;
        WriteAndScan(TwoRecordsWithGps(&media));
        SetRecordSelected(0, true);
        g_takenMeanwhile = out_.Join(stem + c.taken);
        g_unremovable = c.removalFails ? out_.Join(stem + ".mp4") : std::string();
        platform::ResetIoFault();
        platform::SetIoObserver(&TakeNameMeanwhile);
        ConvertOutcome outcome;
        const bool ok = ConvertRecords(card_.Path() + "/", options_, job_, &outcome);
        platform::SetIoObserver(nullptr);
        platform::ResetIoFault();
        EXPECT_EQ(ok, c.result);
        EXPECT_EQ(test::ReadFile(g_takenMeanwhile), "made meanwhile");
        if (!c.result) {
            EXPECT_EQ(outcome.failure.Message(),
                      "cannot delete " + out_.Join(stem + ".mp4") + ": Permission denied");
            EXPECT_FALSE(IsRecordConverted(0));
            continue;
        }
        const test::ProbedMp4 part = test::ProbeMp4(out_.Join(stem + "_1.mp4"));
        EXPECT_TRUE(part.ok);
        EXPECT_EQ(part.video.samples, media[0].video);
        EXPECT_EQ(test::NamesIn(out_.Path()),
                  (std::set<std::string>{stem + c.taken, stem + "_1.mp4", stem + "_1.gpx"}));
        EXPECT_EQ(outcome.renamedParts, std::vector<std::string>{out_.Join(stem + "_1.mp4")});
        EXPECT_TRUE(IsRecordConverted(0));
    }
}

TEST_F(ConvertRecordsTest, InvalidAndUnusedBlocksInsideARecordArePassedOver) {
    Media m = MakeMedia(30, 5, true, true);
    RecordSpec r = MediaRecord(m, 800);
    auto blocks = CardBuilder::RecordBlocks(r);
    ASSERT_GT(blocks.size(), 5u);
    CardBuilder card(64);
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i == 2) {
            test::CardBlock bad = blocks[i];
            bad.kind = test::BlockKind::kBadCheckWord;
            card.AddBlock(bad);
            test::CardBlock unused;
            unused.fields.id = 0;
            card.AddBlock(unused);
        }
        card.AddBlock(blocks[i]);
    }
    WriteAndScan(card);
    ASSERT_EQ(GetRecordCount(), 1u);
    ASSERT_EQ(GetRecordTable()[0].BlockCount, blocks.size());
    SelectAll();
    EXPECT_TRUE(Convert());
    auto parts = Parts();
    ASSERT_EQ(parts.size(), 1u);  // the sequence has no gap: the stray blocks are no record's
    EXPECT_EQ(AllVideo(parts), m.video);
    EXPECT_EQ(AllAudio(parts), m.audio);
}

TEST_F(ConvertRecordsTest, ConvertedMarkChangesOnlyTheFlagsByteAndCheckWord) {
    RecordSpec a;
    a.id = 3;
    a.blocks = 3;
    a.mode = 1;
    RecordSpec b = a;
    b.id = 4;
    b.base.hours = 15;
    WriteAndScan(CardBuilder(8).AddRecord(a).AddRecord(b));
    ASSERT_EQ(GetRecordCount(), 2u);
    std::string file = card_.Join("zopt-h264_v1.dat000");
    std::string before = test::ReadFile(file);
    SetRecordSelected(1, true);
    EXPECT_TRUE(Convert());
    std::string after = test::ReadFile(file);
    ASSERT_EQ(before.size(), after.size());
    const size_t first = 3 * kBlockSize;  // the second record's first block
    for (size_t i = 0; i < before.size(); ++i) {
        bool may = i == first + 0x21 || (i >= first + 0x3C && i < first + 0x40);
        if (!may) {
            ASSERT_EQ(before[i], after[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(uint8_t(after[first + 0x21]), uint8_t(before[first + 0x21]) | 0x80);
    EXPECT_TRUE(IsBlockHeaderValid(reinterpret_cast<const uint8_t*>(after.data() + first)));
    EXPECT_FALSE(IsRecordConverted(0));
    EXPECT_TRUE(IsRecordConverted(1));
    // A new scan finds the mark.
    ScanRecords(card_.Path(), job_);
    EXPECT_TRUE(IsRecordConverted(1));
    EXPECT_FALSE(IsRecordConverted(0));
}

TEST_F(ConvertRecordsTest, HeaderNoLongerTheRecordsIsNotMarked) {
    RecordSpec a;
    a.id = 3;
    a.blocks = 2;
    WriteAndScan(CardBuilder(8).AddRecord(a));
    // Since the scan the first block came to hold another recording.
    std::string file = card_.Join("zopt-h264_v1.dat000");
    std::string card = test::ReadFile(file);
    test::BlockFields other;
    other.id = 77;
    Bytes header = test::EncodeBlockHeader(other, test::BlockKind::kValid);
    card.replace(0, header.size(), Str(header));
    test::WriteFile(file, card);
    SelectAll();
    Convert();
    EXPECT_EQ(test::ReadFile(file), card);
    EXPECT_FALSE(IsRecordConverted(0));
    EXPECT_EQ(GetRecordTable()[0].State, kRecordIdle);
}

TEST_F(ConvertRecordsTest, MissingFileFailsAndClosesThePartWithoutMarkingTheRecord) {
    RecordSpec a;
    a.id = 3;
    a.blocks = 6;
    WriteAndScan(CardBuilder(3).AddRecord(a));
    ASSERT_EQ(GetDataFileCount(), 2u);
    std::filesystem::remove(card_.Join("zopt-h264_v1.dat001"));
    SelectAll();
    ConvertOutcome outcome;
    EXPECT_FALSE(ConvertRecords(card_.Path() + "/", options_, job_, &outcome));
    auto parts = Parts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].video.samples.size(), 3u);
    // The card went away under the part: it is kept, and named as holding the record in part.
    EXPECT_EQ(outcome.failure.path, DataFileName(card_.Path() + "/", 1));
    EXPECT_EQ(outcome.partialPart, out_.Join("D090305_T140702_P0.mp4"));
    EXPECT_TRUE(outcome.removedPart.empty());
    EXPECT_FALSE(IsRecordConverted(0));
    EXPECT_EQ(GetRecordTable()[0].State, kRecordIdle);
}

TEST_F(ConvertRecordsTest, FilesShortenedSinceTheScanEndTheConversionWithAnError) {
    RecordSpec a;
    a.id = 3;
    a.blocks = 6;
    WriteAndScan(CardBuilder(8).AddRecord(a));
    std::filesystem::resize_file(card_.Join("zopt-h264_v1.dat000"), 3 * kBlockSize);
    SelectAll();
    platform::IoError error;
    EXPECT_FALSE(Convert(&error));
    EXPECT_EQ(Parts().size(), 1u);
    EXPECT_EQ(error.Message(), "cannot read " + DataFileName(card_.Path() + "/", 0) +
                                   ": the card changed since the scan");
}

TEST_F(ConvertRecordsTest, CancelLeavesCompletePartsMarksNothingAndLaterRecordsSelected) {
    RecordSpec a;
    a.id = 3;
    a.blocks = 64;
    RecordSpec b;
    b.id = 4;
    b.blocks = 2;
    b.base.hours = 15;
    // The cancel comes from another thread once the first block is read; a conversion fast enough
    // to finish the first record before that thread runs proves nothing, so it is tried again.
    bool cancelledInTheFirstRecord = false;
    for (int attempt = 0; attempt < 20 && !cancelledInTheFirstRecord; ++attempt) {
        std::filesystem::remove_all(out_.Path());
        std::filesystem::create_directory(out_.Path());
        std::filesystem::remove_all(card_.Path());
        std::filesystem::create_directory(card_.Path());
        ResetRecordTable();
        WriteAndScan(CardBuilder(64).AddRecord(a).AddRecord(b));
        SelectAll();
        job_.Reset();
        std::atomic<uint32_t> cancelledAt{0};
        std::thread canceller([&] {
            while (Progress() == 0) std::this_thread::yield();
            job_.RequestCancel();
            cancelledAt = Progress();  // at least the progress when the cancel came
        });
        EXPECT_TRUE(Convert());
        canceller.join();
        // Record a holds 64 of the 66 blocks and the reader finishes the block it is reading:
        // fewer than 63 blocks done when the cancel came leaves a cut short.
        if (uint64_t{cancelledAt.load()} * 66 >= uint64_t{63} * 10000) continue;
        cancelledInTheFirstRecord = true;
        auto parts = Parts();
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_LT(parts[0].video.samples.size(), 64u);
        // Its files hold the record only in part: it must not be marked, nor leave a list that
        // hides converted records.
        EXPECT_FALSE(IsRecordConverted(0));
        EXPECT_EQ(GetRecordTable()[0].State, kRecordIdle);
        EXPECT_EQ(test::ReadFile(card_.Join("zopt-h264_v1.dat000")).substr(0, kBlockSize),
                  Str(test::EncodeBlock(CardBuilder::RecordBlocks(a)[0])));
        EXPECT_EQ(GetRecordTable()[1].State, kRecordSelected);
        EXPECT_FALSE(IsRecordConverted(1));
        EXPECT_TRUE(Parts("D090305_T150702").empty());
    }
    EXPECT_TRUE(cancelledInTheFirstRecord);
}

JobControl* g_cancelAtRead = nullptr;
int g_readsBeforeCancel = 0;

void CancelAtTheNthRead(platform::IoOp op, const std::string& /*path*/) {
    if (op == platform::IoOp::kRead && --g_readsBeforeCancel == 0) g_cancelAtRead->RequestCancel();
}

// A cancel that comes with the record's last block read leaves the record whole: it is marked,
// and the records after it are not begun.
TEST_F(ConvertRecordsTest, ACancelWithTheLastBlockReadLeavesTheRecordWhole) {
    RecordSpec a;
    a.id = 3;
    a.blocks = 3;
    RecordSpec b;
    b.id = 4;
    b.blocks = 2;
    b.base.hours = 15;
    WriteAndScan(CardBuilder(8).AddRecord(a).AddRecord(b));
    SelectAll();
    g_cancelAtRead = &job_;
    g_readsBeforeCancel = 3;
    platform::SetIoObserver(&CancelAtTheNthRead);
    EXPECT_TRUE(Convert());
    platform::SetIoObserver(nullptr);
    auto parts = Parts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].video.samples.size(), 3u);
    EXPECT_TRUE(IsRecordConverted(0));
    EXPECT_EQ(GetRecordTable()[1].State, kRecordSelected);
}

TEST_F(ConvertRecordsTest, GpxBesideEachPartOnlyWithGpsAndExtractionOn) {
    RecordSpec a;
    a.id = 3;
    a.blocks = 2;
    a.gps = true;
    WriteAndScan(CardBuilder(8).AddRecord(a));
    SelectAll();
    EXPECT_TRUE(Convert());
    EXPECT_NE(test::ReadFile(out_.Join("D090305_T140702_P0.gpx")).find("<trkpt"),
              std::string::npos);
    std::filesystem::remove(out_.Join("D090305_T140702_P0.gpx"));
    options_.gpsExtract = false;
    SelectAll();
    EXPECT_TRUE(Convert());
    EXPECT_FALSE(std::filesystem::exists(out_.Join("D090305_T140702_P0.gpx")));
}

TEST_F(ConvertRecordsTest, NothingSelectedOrEmptyTable) {
    EXPECT_TRUE(Convert());
    RecordSpec a;
    WriteAndScan(CardBuilder(8).AddRecord(a));
    EXPECT_TRUE(Convert());
    EXPECT_TRUE(std::filesystem::is_empty(out_.Path()));
    EXPECT_FALSE(IsRecordConverted(0));
}

// Where the boxes of a fixture payload start, with their box flags and sample flags.
struct PayloadBox {
    size_t at;
    uint32_t boxFlags;
    uint32_t sampleFlags;
};
std::vector<PayloadBox> PayloadBoxes(const Bytes& p) {
    std::vector<PayloadBox> boxes;
    for (size_t at = 0;
         at + 20 <= p.size() && std::equal(p.begin() + at + 4, p.begin() + at + 8,
                                           reinterpret_cast<const uint8_t*>("qbox"));) {
        boxes.push_back({at, LoadBe32(&p[at + 8]), LoadBe32(&p[at + 16])});
        at += LoadBe32(&p[at]);
    }
    return boxes;
}

// A size field or tag damaged in each kind of box: the conversion fails at the damaged block and
// tells the data file and the offset where the damage begins; no frame of the parts is altered
// (a frame cut short, or two frames joined), and the record is not marked converted.
TEST_F(ConvertRecordsTest, DamagedBoxesFailTheConversionAtTheirPlaceWithoutAlteredFrames) {
    enum class Place { kFirstFragment, kContinuation, kWholeBox };
    struct Damage {
        const char* what;
        void (*apply)(uint8_t* box);
    };
    const Damage damages[] = {
        {"size 0", [](uint8_t* b) { StoreBe32(b, 0); }},
        {"size below the header", [](uint8_t* b) { StoreBe32(b, 12); }},
        {"size past the payload", [](uint8_t* b) { StoreBe32(b, 0x00100000); }},
        {"size with leading 0xFF bytes", [](uint8_t* b) { b[0] = b[1] = 0xFF; }},
        {"tag destroyed", [](uint8_t* b) { b[4] = 'x'; }},
    };
    const std::pair<Place, const char*> places[] = {{Place::kFirstFragment, "first fragment"},
                                                    {Place::kContinuation, "continuation"},
                                                    {Place::kWholeBox, "whole box"}};
    Media m = MakeMedia(60, 10, true, true);
    RecordSpec r = MediaRecord(m, 700);
    // The recorder's layout: the configurations open each block, so that no damaged box is the
    // block's first and the filler skip before it can take a size's 0xFF bytes for filler.
    r.pack.configBeforeContinuation = true;
    const std::vector<test::CardBlock> clean = CardBuilder::RecordBlocks(r);
    for (const auto& [place, placeName] : places) {
        // A box of the kind in a block after the first two, and not the block's first box.
        size_t blockIndex = 0, boxAt = 0;
        for (size_t i = 2; i < clean.size() && blockIndex == 0; ++i) {
            for (const PayloadBox& b : PayloadBoxes(clean[i].payload)) {
                const bool first = (b.boxFlags & kBoxFlagFirstFragment) != 0;
                const bool cont = (b.boxFlags & kBoxFlagContinuation) != 0;
                const bool config = (b.sampleFlags & kSampleFlagConfig) != 0;
                const bool want = place == Place::kFirstFragment  ? first
                                  : place == Place::kContinuation ? cont
                                                                  : !first && !cont && !config;
                if (want && b.at > 0) {
                    blockIndex = i;
                    boxAt = b.at;
                    break;
                }
            }
        }
        ASSERT_NE(blockIndex, 0u) << placeName;
        for (const Damage& d : damages) {
            SCOPED_TRACE(std::string(d.what) + " in a " + placeName);
            std::filesystem::remove_all(out_.Path());
            std::filesystem::create_directory(out_.Path());
            ResetRecordTable();
            std::vector<test::CardBlock> blocks = clean;
            d.apply(blocks[blockIndex].payload.data() + boxAt);
            CardBuilder card(64);
            for (const auto& b : blocks) card.AddBlock(b);
            WriteAndScan(card);
            SelectAll();
            platform::IoError error;
            EXPECT_FALSE(Convert(&error));
            const uint64_t offset = blockIndex * kBlockSize + kPayloadStart + boxAt;
            EXPECT_EQ(error.Message(), "cannot read " + DataFileName(card_.Path() + "/", 0) +
                                           " at offset " + std::to_string(offset) +
                                           ": the block is damaged");
            auto parts = Parts();
            ASSERT_FALSE(parts.empty());
            ExpectOnlyFramesOf(m, parts);
            EXPECT_FALSE(IsRecordConverted(0));
            EXPECT_EQ(GetRecordTable()[0].State, kRecordIdle);
        }
    }
}

// A block whose walk ends cleanly but holds no continuation of the frame that the block before
// began (the recorder lost it): that frame is left out, neither cut short nor joined to the piece
// of another frame that a later block begins with.
TEST_F(ConvertRecordsTest, SplitFrameWithoutItsContinuationIsLeftOut) {
    struct Case {
        const char* what;
        bool keepTheRest;  // the boxes after the lost continuation stay in the block
    };
    const Case cases[] = {
        {"block cut to its configurations", false},
        {"continuation gone, whole boxes follow", true},
    };
    Media m = MakeMedia(60, 10, true, true);
    RecordSpec r = MediaRecord(m, 700);
    r.pack.configBeforeContinuation = true;
    const std::vector<test::CardBlock> clean = CardBuilder::RecordBlocks(r);
    // A block after one that ends in a first fragment, and that itself opens with a continuation
    // and ends in a first fragment, so that the block after it opens with a continuation too.
    size_t cut = 0;
    for (size_t i = 2; i + 1 < clean.size() && cut == 0; ++i) {
        const auto before = PayloadBoxes(clean[i - 1].payload);
        const auto self = PayloadBoxes(clean[i].payload);
        if ((before.back().boxFlags & kBoxFlagFirstFragment) != 0 && self.size() > 4 &&
            (self[2].boxFlags & kBoxFlagContinuation) != 0 &&
            (self.back().boxFlags & kBoxFlagFirstFragment) != 0)
            cut = i;
    }
    ASSERT_NE(cut, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(out_.Path());
        std::filesystem::create_directory(out_.Path());
        ResetRecordTable();
        std::vector<test::CardBlock> blocks = clean;
        Bytes& payload = blocks[cut].payload;
        const auto boxes = PayloadBoxes(payload);
        const size_t from = boxes[2].at;
        const size_t to = c.keepTheRest ? boxes[3].at : payload.size();
        payload.erase(payload.begin() + static_cast<std::ptrdiff_t>(from),
                      payload.begin() + static_cast<std::ptrdiff_t>(to));
        CardBuilder card(64);
        for (const auto& b : blocks) card.AddBlock(b);
        WriteAndScan(card);
        SelectAll();
        EXPECT_TRUE(Convert());
        auto parts = Parts();
        ASSERT_EQ(parts.size(), 1u);
        ExpectOnlyFramesOf(m, parts);
        EXPECT_LT(AllVideo(parts).size() + AllAudio(parts).size(), m.video.size() + m.audio.size());
    }
}

// A continuation goes on only with the first fragment that ends the block before, and only as
// the first box after the block's configurations: a continuation later in the block, or a first
// fragment that another box follows in its own block, cannot be joined. The frame concerned is
// left out, never cut short nor spliced with the piece of another frame.
TEST_F(ConvertRecordsTest, ContinuationsJoinOnlyTheFragmentThatEndsTheBlockBefore) {
    Media m = MakeMedia(60, 10, true, true);
    RecordSpec r = MediaRecord(m, 700);
    r.pack.configBeforeContinuation = true;
    const std::vector<test::CardBlock> clean = CardBuilder::RecordBlocks(r);
    // Block |at|: the block before ends in a first fragment, and its own continuation, after the
    // two configurations, is followed by more boxes.
    size_t at = 0;
    for (size_t i = 2; i < clean.size() && at == 0; ++i) {
        const auto before = PayloadBoxes(clean[i - 1].payload);
        const auto self = PayloadBoxes(clean[i].payload);
        if ((before.back().boxFlags & kBoxFlagFirstFragment) != 0 && self.size() > 4 &&
            (self[2].boxFlags & kBoxFlagContinuation) != 0)
            at = i;
    }
    ASSERT_NE(at, 0u);
    // The continuation of another frame, from a later block, and a whole frame's box.
    Bytes stray, whole;
    for (size_t i = at + 2; i < clean.size() && stray.empty(); ++i) {
        const Bytes& p = clean[i].payload;
        for (const PayloadBox& b : PayloadBoxes(p)) {
            if ((b.boxFlags & kBoxFlagContinuation) == 0) continue;
            stray.assign(p.begin() + static_cast<std::ptrdiff_t>(b.at),
                         p.begin() + static_cast<std::ptrdiff_t>(b.at + LoadBe32(&p[b.at])));
            break;
        }
    }
    for (const PayloadBox& b : PayloadBoxes(clean[at].payload)) {
        if ((b.boxFlags & (kBoxFlagFirstFragment | kBoxFlagContinuation)) != 0 ||
            (b.sampleFlags & kSampleFlagConfig) != 0)
            continue;
        const Bytes& p = clean[at].payload;
        whole.assign(p.begin() + static_cast<std::ptrdiff_t>(b.at),
                     p.begin() + static_cast<std::ptrdiff_t>(b.at + LoadBe32(&p[b.at])));
        break;
    }
    ASSERT_FALSE(stray.empty());
    ASSERT_FALSE(whole.empty());
    struct Case {
        const char* what;
        size_t block;
        bool afterTheContinuation;  // else at the block's end
        const Bytes* box;
    };
    const Case cases[] = {
        {"another continuation after the one that joins", at, true, &stray},
        {"a whole box after the first fragment that ended the block", at - 1, false, &whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(out_.Path());
        std::filesystem::create_directory(out_.Path());
        ResetRecordTable();
        std::vector<test::CardBlock> blocks = clean;
        Bytes& payload = blocks[c.block].payload;
        const auto boxes = PayloadBoxes(payload);
        const size_t where = c.afterTheContinuation
                                 ? boxes[3].at
                                 : boxes.back().at + LoadBe32(&payload[boxes.back().at]);
        payload.insert(payload.begin() + static_cast<std::ptrdiff_t>(where), c.box->begin(),
                       c.box->end());
        CardBuilder card(64);
        for (const auto& b : blocks) card.AddBlock(b);
        WriteAndScan(card);
        SelectAll();
        EXPECT_TRUE(Convert());
        auto parts = Parts();
        ASSERT_EQ(parts.size(), 1u);
        ExpectOnlyFramesOf(m, parts);
    }
}

// A part that ends before the box that follows a lost continuation: the first fragment that the
// block before ended with is left out, not closed into the part cut short.
TEST_F(ConvertRecordsTest, APartEndingWhereAContinuationWasLostLeavesTheFragmentOut) {
    Media m = MakeMedia(40, 1, true, false);  // every frame a key frame: a part may end before each
    RecordSpec r = MediaRecord(m, 700, 1);
    r.pack.configBeforeContinuation = true;
    std::vector<test::CardBlock> blocks = CardBuilder::RecordBlocks(r);
    size_t lost = 0;
    for (size_t i = 2; i < blocks.size() && lost == 0; ++i) {
        const auto before = PayloadBoxes(blocks[i - 1].payload);
        const auto self = PayloadBoxes(blocks[i].payload);
        const Bytes& end = blocks[i - 1].payload;
        // A first piece long enough to pass for a frame.
        if ((before.back().boxFlags & kBoxFlagFirstFragment) != 0 &&
            LoadBe32(&end[before.back().at]) >= 64 && self.size() > 2 &&
            (self[1].boxFlags & kBoxFlagContinuation) != 0 &&
            (self[2].boxFlags & (kBoxFlagFirstFragment | kBoxFlagContinuation)) == 0)
            lost = i;
    }
    ASSERT_NE(lost, 0u);
    Bytes& payload = blocks[lost].payload;
    const auto boxes = PayloadBoxes(payload);
    payload.erase(payload.begin() + static_cast<std::ptrdiff_t>(boxes[1].at),
                  payload.begin() + static_cast<std::ptrdiff_t>(boxes[2].at));
    CardBuilder card(64);
    for (const auto& b : blocks) card.AddBlock(b);
    WriteAndScan(card);
    SelectAll();
    options_.sizeLimit = 0;
    EXPECT_TRUE(Convert());
    auto parts = Parts();
    ASSERT_GT(parts.size(), 2u);
    ExpectOnlyFramesOf(m, parts);
    EXPECT_EQ(AllVideo(parts).size(), m.video.size() - 1);
    // The part that the fragment opened takes the next frame instead of ending empty.
    for (size_t p = 0; p < parts.size(); ++p)
        EXPECT_FALSE(parts[p].video.samples.empty()) << "part " << p;
}

// A record whose last block ends in a first fragment (the recorder stopped, or the card lost the
// blocks after it): the frame is left out, not closed into the last part cut short.
TEST_F(ConvertRecordsTest, ARecordEndingInAFirstFragmentLeavesItOut) {
    Media m = MakeMedia(40, 10, true, true);
    RecordSpec r = MediaRecord(m, 700);
    r.pack.configBeforeContinuation = true;
    std::vector<test::CardBlock> blocks = CardBuilder::RecordBlocks(r);
    size_t last = 0;
    for (size_t i = 2; i + 2 < blocks.size(); ++i) {
        const auto boxes = PayloadBoxes(blocks[i].payload);
        if ((boxes.back().boxFlags & kBoxFlagFirstFragment) != 0 &&
            LoadBe32(&blocks[i].payload[boxes.back().at]) >= 64)
            last = i;
    }
    ASSERT_NE(last, 0u);
    blocks.resize(last + 1);
    CardBuilder card(64);
    for (const auto& b : blocks) card.AddBlock(b);
    WriteAndScan(card);
    SelectAll();
    EXPECT_TRUE(Convert());
    auto parts = Parts();
    ASSERT_EQ(parts.size(), 1u);
    ExpectOnlyFramesOf(m, parts);
}

// The card changed since the scan: the record's place holds other blocks. The record fails with
// the card's change told, and no frame of other content reaches its files.
TEST_F(ConvertRecordsTest, ACardChangedSinceTheScanFailsTheRecordWithoutOtherContent) {
    Media mine = MakeMedia(40, 10, true, true);
    Media other = MakeMedia(40, 10, true, true, 400);
    RecordSpec r = MediaRecord(mine, 700);
    const std::vector<test::CardBlock> blocks = CardBuilder::RecordBlocks(r);
    ASSERT_GT(blocks.size(), 6u);
    RecordSpec o = MediaRecord(other, 700);
    struct Case {
        const char* what;
        uint32_t otherId;
        uint32_t otherFirstSeq;
        size_t keptBlocks;  // blocks of the record still in place, before the other recording
        size_t changedAt;   // block where the change is found
    };
    const Case cases[] = {
        {"same ID, other sequence numbers", 5, 900, 0, 0},
        {"another recording where it started, its ID on other frames further on", 9, 100, 0, 0},
        {"its later blocks overwritten by the same ID", 5, 900, 3, 3},
        // Numbers the scan counted as the record's: only the start's own number may begin it.
        {"same ID, a later number of its own range at its start", 5, 101, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(out_.Path());
        std::filesystem::create_directory(out_.Path());
        ResetRecordTable();
        WriteAndScan(CardBuilder(64).AddRecord(r));
        ASSERT_EQ(GetRecordCount(), 1u);
        o.id = c.otherId;
        o.firstSeq = c.otherFirstSeq;
        CardBuilder changed(64);
        for (size_t i = 0; i < c.keptBlocks; ++i) changed.AddBlock(blocks[i]);
        changed.AddRecord(o);
        if (c.otherId != r.id) {
            RecordSpec sameId = o;
            sameId.id = r.id;
            changed.AddRecord(sameId);
        }
        ASSERT_TRUE(changed.Write(card_.Path()));
        SelectAll();
        platform::IoError error;
        EXPECT_FALSE(Convert(&error));
        EXPECT_EQ(error.Message(), "cannot read " + DataFileName(card_.Path() + "/", 0) +
                                       " at offset " + std::to_string(c.changedAt * kBlockSize) +
                                       ": the card changed since the scan");
        auto parts = Parts();
        ExpectOnlyFramesOf(mine, parts);
        EXPECT_FALSE(IsRecordConverted(0));
    }
}

TEST(BoxQueueTest, RingLimitsAndEntriesInPlace) {
    BoxQueue queue;
    EXPECT_FALSE(queue.BoxQueueInit(0));
    uint8_t box[3] = {1, 2, 3};
    uint8_t other[3] = {9, 8, 7};
    QueuedBox e{box, 3, true};
    EXPECT_FALSE(queue.BoxQueuePush(&e));
    ASSERT_TRUE(queue.BoxQueueInit(2));
    EXPECT_TRUE(queue.BoxQueuePush(&e));
    EXPECT_EQ(e.data, box);  // the box stays in the caller's buffer
    QueuedBox f{other, 3, false};
    EXPECT_TRUE(queue.BoxQueuePush(&f));
    EXPECT_FALSE(queue.BoxQueuePush(&f));
    ASSERT_EQ(queue.BoxQueueCount(), 2u);
    EXPECT_EQ(queue.BoxQueueFront()->data, box);
    EXPECT_TRUE(queue.BoxQueueFront()->gap);
    EXPECT_TRUE(queue.BoxQueuePop());
    EXPECT_EQ(queue.BoxQueueFront()->data[0], 9);
    EXPECT_TRUE(queue.BoxQueuePush(&f));  // wraps around the ring
    queue.BoxQueueFree();
    EXPECT_EQ(queue.BoxQueueCount(), 0u);
    EXPECT_EQ(queue.BoxQueueFront(), nullptr);
    EXPECT_FALSE(queue.BoxQueuePop());
}

}  // namespace
}  // namespace zopt

namespace zopt {
namespace {

// Every file operation of the converted mark made to fail in turn: the mark reports it with the
// data file's path and the system's reason, the record is not shown as converted, and the block
// header on the card is whole (old or marked, with its check word).
TEST_F(ConvertRecordsTest, EveryFailedStepOfTheMarkIsToldAndLeavesAWholeHeader) {
    RecordSpec a;
    a.id = 3;
    a.blocks = 2;
    const CardBuilder card = CardBuilder(8).AddRecord(a);
    WriteAndScan(card);
    const std::string file = DataFileName(card_.Path() + "/", 0);
    RecordInfo record{};
    test::FailEachOperation(
        [&] {
            ASSERT_TRUE(card.Write(card_.Path()));
            record = GetRecordTable()[0];
        },
        [&](platform::IoError* error) {
            platform::HeldFolder held;
            return held.Take(card_.Path(), error) == platform::HeldFolder::Result::kHeld &&
                   MarkRecordConverted(held, record, TheRecordTable().Identities[0].First, error);
        },
        [&](const test::FaultRun& run, uint64_t) {
            EXPECT_FALSE(run.ok);
            test::ExpectToldWithReason(run, file);
            EXPECT_EQ(record.Flags & kFlagConverted, 0);
            const std::string bytes = test::ReadFile(file);
            ASSERT_GE(bytes.size(), kBlockHeaderSize);
            EXPECT_TRUE(IsBlockHeaderValid(reinterpret_cast<const uint8_t*>(bytes.data())));
        });
}

// The operations of a conversion, in order, for finding the one to fail.
std::vector<std::pair<platform::IoOp, std::string>>* g_operations = nullptr;
void RecordOperation(platform::IoOp op, const std::string& path) {
    g_operations->emplace_back(op, path);
}

// A mark that does not reach the card leaves the conversion's result as it is, but is told.
TEST_F(ConvertRecordsTest, FailedMarkIsToldButDoesNotFailTheConversion) {
    RecordSpec a;
    a.id = 3;
    a.blocks = 2;
    WriteAndScan(CardBuilder(8).AddRecord(a));
    const std::string file = DataFileName(card_.Path() + "/", 0);
    std::vector<std::pair<platform::IoOp, std::string>> operations;
    g_operations = &operations;
    platform::ResetIoFault();
    platform::SetIoObserver(&RecordOperation);
    SetRecordSelected(0, true);
    ASSERT_TRUE(Convert());
    platform::SetIoObserver(nullptr);
    g_operations = nullptr;
    // The mark's write is the conversion's last write to the data file.
    uint64_t markWrite = 0;
    for (size_t i = 0; i < operations.size(); ++i) {
        if (operations[i] == std::make_pair(platform::IoOp::kWrite, file)) markWrite = i + 1;
    }
    ASSERT_NE(markWrite, 0u);

    WriteAndScan(CardBuilder(8).AddRecord(a));
    SetRecordSelected(0, true);
    platform::ResetIoFault();
    platform::SetIoFault(markWrite, platform::IoFaultMode::kFail, ENOSPC);
    ConvertOutcome outcome;
    EXPECT_TRUE(ConvertRecords(card_.Path() + "/", options_, job_, &outcome));
    platform::ResetIoFault();
    // Told apart from a failure of the files, which are complete.
    EXPECT_FALSE(outcome.failure.Failed()) << outcome.failure.Message();
    EXPECT_EQ(outcome.markFailure.Message(), "cannot write " + file + ": No space left on device");
    EXPECT_TRUE(outcome.partialPart.empty());
    EXPECT_TRUE(outcome.removedPart.empty());
    EXPECT_FALSE(IsRecordConverted(0));
}

// |m| with a GPS fix, altitude first, after every fifth of its boxes.
Media WithGpsFixes(Media m) {
    const std::vector<std::string> nmea = test::MakeNmeaDrive(8);
    std::vector<MediaSample> samples;
    size_t sentence = 0;
    for (size_t i = 0; i < m.stream.samples.size(); ++i) {
        samples.push_back(m.stream.samples[i]);
        for (int k = 0; i % 5 == 4 && k < 2 && sentence < nmea.size(); ++k, ++sentence) {
            const std::string& text = nmea[sentence];
            samples.push_back({test::kQboxNmea, Bytes(text.begin(), text.end()), 0, false});
        }
    }
    m.stream.samples = samples;
    return m;
}

// Each write and close of a part's MP4 or GPX file made to fail in turn, in a record of three
// parts whose chunks are written while the parts fill: the file is removed, not left cut short or
// with frames its index and check value do not hold, and named with the failure's path and
// reason. An MP4 file ends the conversion and leaves the parts before it complete; a GPX track
// leaves it going on, with every part complete.
TEST_F(ConvertRecordsTest, EveryFailedWriteOfAnOutputFileRemovesItAndTellsIt) {
    const Media m = WithGpsFixes(MakeMedia(40, 8, true, true));
    RecordSpec r = MediaRecord(m, 900);
    r.gps = true;
    const CardBuilder card = CardBuilder(64).AddRecord(r);
    options_.sizeLimit = 4000;
    const auto prepare = [&] {
        std::filesystem::remove_all(out_.Path());
        std::filesystem::create_directory(out_.Path());
        ResetRecordTable();
        WriteAndScan(card);
        SelectAll();
        platform::ResetIoFault();
    };
    prepare();
    std::vector<std::pair<platform::IoOp, std::string>> operations;
    g_operations = &operations;
    platform::SetIoObserver(&RecordOperation);
    ASSERT_TRUE(Convert());
    platform::SetIoObserver(nullptr);
    g_operations = nullptr;
    std::vector<std::string> parts;
    for (size_t p = 0; p < Parts().size(); ++p)
        parts.push_back(out_.Join("D090305_T140702_P" + std::to_string(p) + ".mp4"));
    ASSERT_EQ(parts.size(), 3u);

    for (size_t n = 1; n <= operations.size(); ++n) {
        const auto& [op, path] = operations[n - 1];
        const bool mp4 = path.ends_with(".mp4");
        if ((!mp4 && !path.ends_with(".gpx")) ||
            (op != platform::IoOp::kWrite && op != platform::IoOp::kClose))
            continue;
        SCOPED_TRACE("operation " + std::to_string(n) + " (" +
                     std::to_string(static_cast<int>(op)) + ") on " + path);
        prepare();
        platform::SetIoFault(n, platform::IoFaultMode::kFail, ENOSPC);
        ConvertOutcome outcome;
        const bool ok = ConvertRecords(card_.Path() + "/", options_, job_, &outcome);
        platform::ResetIoFault();
        EXPECT_EQ(ok, !mp4);
        EXPECT_EQ(outcome.failure.path, path);
        EXPECT_EQ(outcome.failure.code, ENOSPC);
        EXPECT_FALSE(std::filesystem::exists(path)) << "left under its name";
        EXPECT_TRUE(outcome.partialPart.empty()) << outcome.partialPart;
        const auto failed = std::find(parts.begin(), parts.end(), path);
        if (mp4) {
            EXPECT_EQ(outcome.removedPart, path);
            EXPECT_FALSE(outcome.removal.Failed()) << outcome.removal.Message();
            EXPECT_TRUE(outcome.removedTracks.empty());
            ASSERT_NE(failed, parts.end());
            const size_t index = static_cast<size_t>(failed - parts.begin());
            EXPECT_EQ(Parts().size(), index) << "the parts before it complete, none after it";
            EXPECT_FALSE(IsRecordConverted(0));
            continue;
        }
        EXPECT_TRUE(outcome.removedPart.empty()) << outcome.removedPart;
        ASSERT_EQ(outcome.removedTracks.size(), 1u);
        EXPECT_EQ(outcome.removedTracks[0].path, path);
        EXPECT_FALSE(outcome.removedTracks[0].removal.Failed())
            << outcome.removedTracks[0].removal.Message();
        const std::vector<test::ProbedMp4> whole = Parts();
        EXPECT_EQ(whole.size(), parts.size());
        EXPECT_EQ(AllVideo(whole), m.video);
        EXPECT_EQ(AllAudio(whole), m.audio);
    }
}

}  // namespace
}  // namespace zopt
