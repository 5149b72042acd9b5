#include "export/mp4_test.h"

#include <algorithm>
#include <array>
#include <memory>

#include "export/file_access.h"
#include "platform/crc32.h"

namespace zopt {
namespace {

// A value no computed check is expected to equal, so that a file without a check value fails.
constexpr uint32_t kNoCheckValue = 0xDEADBEEFu;
constexpr uint32_t kStartTotal = 10000;
// The converter's samples stay below this; a larger one is taken for damage.
constexpr uint64_t kSampleLimit = 0x100000;
// The whole file is level 0, so at most 15 containers can nest inside it.
constexpr int kLevels = 16;

constexpr uint32_t FourCc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
           uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

enum class Action {
    kNone,
    kVideoTrack,
    kAudioTrack,
    kChunkSamples,
    kSampleSizes,
    kChunkOffsets,
    kCheckValue
};

struct BoxKind {
    uint32_t type;
    bool container;
    bool full;
    Action action;
};

// Only the boxes the converter writes; `dref` and `stsd` entries are passed over whole.
constexpr std::array<BoxKind, 22> kBoxTable = {{
    {FourCc("ftyp"), false, false, Action::kNone},
    {FourCc("mdat"), false, false, Action::kNone},
    {FourCc("moov"), true, false, Action::kNone},
    {FourCc("mvhd"), false, true, Action::kNone},
    {FourCc("trak"), true, false, Action::kNone},
    {FourCc("tkhd"), false, true, Action::kNone},
    {FourCc("mdia"), true, false, Action::kNone},
    {FourCc("mdhd"), false, true, Action::kNone},
    {FourCc("hdlr"), false, true, Action::kNone},
    {FourCc("minf"), true, false, Action::kNone},
    {FourCc("vmhd"), false, true, Action::kVideoTrack},
    {FourCc("smhd"), false, true, Action::kAudioTrack},
    {FourCc("dinf"), true, false, Action::kNone},
    {FourCc("dref"), false, true, Action::kNone},
    {FourCc("stbl"), true, false, Action::kNone},
    {FourCc("stsd"), false, true, Action::kNone},
    {FourCc("stts"), false, true, Action::kNone},
    {FourCc("stsc"), false, true, Action::kChunkSamples},
    {FourCc("stsz"), false, true, Action::kSampleSizes},
    {FourCc("stco"), false, true, Action::kChunkOffsets},
    {FourCc("udta"), true, false, Action::kNone},
    {FourCc("kalb"), false, false, Action::kCheckValue},
}};

const BoxKind* FindBox(uint32_t type) {
    for (const auto& kind : kBoxTable)
        if (kind.type == type) return &kind;
    return nullptr;
}

// A counted list of 32-bit numbers read from the file; missing until its box is met.
struct Table {
    bool present = false;
    uint32_t count = 0;
    std::unique_ptr<uint32_t[]> values;
};

struct Track {
    uint32_t sampleSize = 0;  // 0: every sample's size is in sampleSizes
    Table sampleSizes;        // count = sample count
    Table chunkSamples;       // samples per chunk, entry i for chunk i
    Table chunkOffsets;
    bool Complete() const {
        return sampleSizes.present && chunkSamples.present && chunkOffsets.present;
    }
};

std::function<void()> pollHook;

// Counts come from 32-bit fields checked against their box's size, so they fit in memory.
template <typename T>
std::unique_ptr<T[]> Allocate(uint32_t count) {
    return std::make_unique_for_overwrite<T[]>(count ? count : 1);
}

class Mp4Test {
  public:
    explicit Mp4Test(JobControl& job) : job_(job) {}

    Mp4TestResult Run(const std::string& fileName) {
        job_.SetProgress(0, kStartTotal);
        if (!FileAccessOpen(fileName)) return Mp4TestResult::kReadError;
        Mp4TestResult result = Walk();
        FileAccessClose();
        if (result != Mp4TestResult::kIntact) return result;
        if (!FileAccessOpen(fileName)) return Mp4TestResult::kReadError;
        result = CheckSamples();
        FileAccessClose();
        return result;
    }

  private:
    bool CancelRequested() {
        if (pollHook) pollHook();
        return job_.CancelRequested();
    }

    static Mp4TestResult ReadFailure() {
        return FileAccessNotPastEnd() ? Mp4TestResult::kReadError : Mp4TestResult::kDamaged;
    }

    Mp4TestResult Walk() {
        struct Level {
            uint64_t current;
            uint64_t end;
        };
        Level levels[kLevels];
        int level = 0;
        levels[0] = {0, FileAccessSize()};
        while (level >= 0) {
            if (CancelRequested()) return Mp4TestResult::kCancelled;
            Level& at = levels[level];
            if (at.current >= at.end) {
                --level;
                continue;
            }
            uint64_t b = at.current;
            uint32_t size = 0;
            uint32_t type = 0;
            if (!FileAccessReadU32(b, size)) return ReadFailure();
            if (size > at.end - b || size < 8) return Mp4TestResult::kDamaged;
            at.current += size;
            uint64_t payload = size - 8;
            if (!FileAccessReadU32(b + 4, type)) return ReadFailure();
            const BoxKind* kind = FindBox(type);
            if (!kind) return Mp4TestResult::kDamaged;
            uint64_t p = b + 8;
            if (kind->full) {
                // A full box too short for its version and flags word.
                if (payload < 4) return Mp4TestResult::kDamaged;
                uint32_t versionAndFlags = 0;
                if (!FileAccessReadU32(p, versionAndFlags)) return ReadFailure();
                p += 4;
                payload -= 4;
            }
            if (kind->container) {
                if (level + 1 >= kLevels) return Mp4TestResult::kDamaged;
                levels[++level] = {p, p + payload};
                continue;
            }
            Mp4TestResult result = RunAction(kind->action, p, payload);
            if (result != Mp4TestResult::kIntact) return result;
        }
        return Mp4TestResult::kIntact;
    }

    Track* CurrentTrack() { return currentTrack_ ? &tracks_[currentTrack_ - 1] : nullptr; }

    Mp4TestResult RunAction(Action action, uint64_t p, uint64_t payload) {
        switch (action) {
            case Action::kNone:
                return Mp4TestResult::kIntact;
            case Action::kVideoTrack:
                currentTrack_ = 1;
                return Mp4TestResult::kIntact;
            case Action::kAudioTrack:
                currentTrack_ = 2;
                return Mp4TestResult::kIntact;
            case Action::kCheckValue:
                if (payload != 4) return Mp4TestResult::kDamaged;
                if (!FileAccessReadU32(p, storedCheck_)) return ReadFailure();
                return Mp4TestResult::kIntact;
            case Action::kSampleSizes:
                return KeepSampleSizes(p, payload);
            case Action::kChunkSamples:
                return KeepChunkSamples(p, payload);
            case Action::kChunkOffsets:
                return KeepChunkOffsets(p, payload);
        }
        return Mp4TestResult::kDamaged;
    }

    // Reads |count| big-endian numbers |stride| bytes apart; the payload size has been checked
    // against the count already, so the allocation never exceeds the box and thus the file.
    Mp4TestResult ReadTable(uint64_t at, uint32_t count, uint64_t stride, Table& table,
                            uint64_t* sum) {
        auto values = Allocate<uint32_t>(count);
        for (uint32_t i = 0; i < count; ++i) {
            if (!FileAccessReadU32(at + i * stride, values[i])) return ReadFailure();
            if (sum) *sum += values[i];
        }
        table.present = true;
        table.count = count;
        table.values = std::move(values);
        return Mp4TestResult::kIntact;
    }

    Mp4TestResult KeepSampleSizes(uint64_t p, uint64_t payload) {
        if (payload < 8) return Mp4TestResult::kDamaged;
        uint32_t sampleSize = 0;
        uint32_t count = 0;
        if (!FileAccessReadU32(p, sampleSize) || !FileAccessReadU32(p + 4, count))
            return ReadFailure();
        Track* track = CurrentTrack();
        if (!track) return Mp4TestResult::kDamaged;
        uint64_t expected = sampleSize == 0 ? 8 + 4 * uint64_t{count} : 8;
        if (payload != expected) return Mp4TestResult::kDamaged;
        track->sampleSize = sampleSize;
        if (sampleSize != 0) {
            track->sampleSizes = Table{true, count, nullptr};
            return Mp4TestResult::kIntact;
        }
        return ReadTable(p + 8, count, 4, track->sampleSizes, &byteTotal_);
    }

    Mp4TestResult KeepChunkSamples(uint64_t p, uint64_t payload) {
        if (payload < 4) return Mp4TestResult::kDamaged;
        uint32_t count = 0;
        if (!FileAccessReadU32(p, count)) return ReadFailure();
        Track* track = CurrentTrack();
        if (!track) return Mp4TestResult::kDamaged;
        if (payload != 4 + 12 * uint64_t{count}) return Mp4TestResult::kDamaged;
        // Only the samples per chunk matter: the converter writes one entry for every chunk.
        Mp4TestResult result = ReadTable(p + 8, count, 12, track->chunkSamples, nullptr);
        if (result != Mp4TestResult::kIntact) return result;
        // The converter never writes an empty chunk; one would throw the sample count off.
        for (uint32_t i = 0; i < count; ++i)
            if (track->chunkSamples.values[i] == 0) return Mp4TestResult::kDamaged;
        return Mp4TestResult::kIntact;
    }

    Mp4TestResult KeepChunkOffsets(uint64_t p, uint64_t payload) {
        if (payload < 4) return Mp4TestResult::kDamaged;
        uint32_t count = 0;
        if (!FileAccessReadU32(p, count)) return ReadFailure();
        Track* track = CurrentTrack();
        if (!track) return Mp4TestResult::kDamaged;
        if (payload != 4 + 4 * uint64_t{count}) return Mp4TestResult::kDamaged;
        return ReadTable(p + 4, count, 4, track->chunkOffsets, nullptr);
    }

    // Both tracks are read side by side, the sample at the lower offset first, so that the file
    // is read once and in its own order; each track's check value still takes that track's
    // samples in its chunk order. The first track's failure counts before the second's, as if
    // the tracks were read one after the other.
    Mp4TestResult CheckSamples() {
        Crc32Init();
        uint64_t done = 0;
        job_.SetProgress(0, byteTotal_);
        TrackCursor cursors[2];
        for (int i = 0; i < 2; ++i) {
            const Track& track = tracks_[i];
            TrackCursor& c = cursors[i];
            c.crc = Crc32Start();
            if (!track.Complete()) continue;  // contributes nothing
            if (track.chunkSamples.count != track.chunkOffsets.count)
                c.result = Mp4TestResult::kDamaged;
            else
                c.track = &track;
        }
        if (cursors[0].result != Mp4TestResult::kIntact) return cursors[0].result;
        while (TrackCursor* next = NextSample(cursors)) {
            if (CancelRequested()) return Mp4TestResult::kCancelled;
            Mp4TestResult result = ReadSample(*next, done);
            if (result == Mp4TestResult::kIntact) continue;
            if (next == &cursors[0]) return result;
            next->result = result;
            next->track = nullptr;
        }
        if (cursors[1].result != Mp4TestResult::kIntact) return cursors[1].result;
        uint32_t combined = Crc32Final(cursors[0].crc) ^ Crc32Final(cursors[1].crc);
        return combined == storedCheck_ ? Mp4TestResult::kIntact : Mp4TestResult::kDamaged;
    }

    // Where the sample pass stands in one track; no track once it has ended.
    struct TrackCursor {
        const Track* track = nullptr;
        uint32_t sample = 0;
        uint32_t nextChunk = 0;
        uint32_t left = 0;  // samples of the current chunk not yet read
        uint64_t position = 0;
        uint32_t crc = 0;
        Mp4TestResult result = Mp4TestResult::kIntact;

        // Steps into the next chunk when the current one is used up; false once the track has
        // ended: all its samples read, or no chunk left for the rest.
        bool HasSample() {
            if (!track || sample >= track->sampleSizes.count) return false;
            if (left == 0) {
                if (nextChunk >= track->chunkSamples.count) return false;
                position = track->chunkOffsets.values[nextChunk];
                left = track->chunkSamples.values[nextChunk];
                ++nextChunk;
            }
            return true;
        }
    };

    static TrackCursor* NextSample(TrackCursor (&cursors)[2]) {
        TrackCursor* next = nullptr;
        for (TrackCursor& c : cursors) {
            if (!c.HasSample()) {
                c.track = nullptr;
                continue;
            }
            if (!next || c.position < next->position) next = &c;
        }
        return next;
    }

    // Feeds the cursor's next sample to its check value straight from the reader's window.
    Mp4TestResult ReadSample(TrackCursor& c, uint64_t& done) {
        const Track& track = *c.track;
        const uint64_t n = track.sampleSize ? track.sampleSize : track.sampleSizes.values[c.sample];
        if (n >= kSampleLimit) return Mp4TestResult::kDamaged;
        uint64_t at = c.position;
        for (uint64_t left = n; left > 0;) {
            const unsigned char* bytes = nullptr;
            uint64_t got = FileAccessView(at, &bytes);
            if (got == 0) return ReadFailure();
            got = std::min(got, left);
            c.crc = Crc32Update(bytes, static_cast<size_t>(got), c.crc);
            at += got;
            left -= got;
        }
        c.position += n;
        --c.left;
        ++c.sample;
        done += n;
        job_.SetDone(done);
        return Mp4TestResult::kIntact;
    }

    JobControl& job_;
    uint32_t storedCheck_ = kNoCheckValue;
    int currentTrack_ = 0;
    Track tracks_[2];
    uint64_t byteTotal_ = 0;
};

}  // namespace

Mp4TestResult Mp4TestFile(const std::string& fileName, JobControl& job) {
    Mp4Test test(job);
    return test.Run(fileName);
}

namespace mp4_test_testing {
void SetPollHook(std::function<void()> hook) {
    pollHook = std::move(hook);
}
void Reset() {
    pollHook = nullptr;
}
}  // namespace mp4_test_testing

}  // namespace zopt
