/*
 * Builds a card of data files from a list of records. The video and audio are made once and packed
 * into two payload lists, one with NMEA sentences and one without; each record then takes one of
 * the lists, and its own id, time and mode go into a RecordSpec. CardBuilder collects the blocks
 * of all records and is written out at the end.
 */
#include "support/sample_card.h"

#include "support/card_fixture.h"
#include "support/media_streams.h"

namespace zopt::test {
namespace {

constexpr uint32_t kMediaMs = 4000;
constexpr uint32_t kBlocksPerFile = 64;  // 8 MiB data files: a few records share one
constexpr uint8_t kModes = 3;

}  // namespace

std::vector<SampleRecord> SampleRecords(uint32_t count) {
    std::vector<SampleRecord> records;
    for (uint32_t i = 0; i < count; ++i) {
        SampleRecord r;
        r.id = i + 1;
        r.mode = static_cast<uint8_t>(i % kModes);
        r.gps = i % 2 == 0;
        // Only the minutes move, wrapping within the hour: starting from 7, index 53 gives 60 % 60
        // = 0.
        r.minutes = static_cast<uint8_t>((r.minutes + i) % 60);
        records.push_back(r);
    }
    return records;
}

bool WriteSampleCard(const std::string& folder, const std::vector<SampleRecord>& records,
                     const std::string& cacheFolder, std::string* error) {
    H264Media video;
    AacMedia audio;
    AacParams audioParams;
    audioParams.milliseconds = kMediaMs;
    if (!MakeH264({}, cacheFolder, &video, error) ||
        !MakeAac(audioParams, cacheFolder, &audio, error)) {
        return false;
    }
    const std::vector<std::string> nmea = MakeNmeaDrive(kMediaMs / 1000);
    const std::vector<Bytes> withGps = PackRecorderPayloads(InterleaveMedia(&video, &audio, &nmea));
    const std::vector<Bytes> withoutGps =
        PackRecorderPayloads(InterleaveMedia(&video, &audio, nullptr));

    CardBuilder card(kBlocksPerFile);
    uint32_t seq = 0;
    for (const SampleRecord& r : records) {
        const std::vector<Bytes>& payloads = r.gps ? withGps : withoutGps;
        RecordSpec spec;
        spec.id = r.id;
        spec.firstSeq = seq;
        spec.blocks = 1;
        spec.mode = r.mode;
        spec.gps = r.gps;
        // Splits the 4000 ms evenly, rounding down: 16 payloads get 250 ms each. The list must not
        // be empty.
        spec.durationMs = kMediaMs / static_cast<uint32_t>(payloads.size());
        spec.base.day = r.day;
        spec.base.month = r.month;
        spec.base.year = r.year;
        spec.base.hours = r.hours;
        spec.base.minutes = r.minutes;
        spec.base.seconds = r.seconds;
        spec.base.width = video.width;
        spec.base.height = video.height;
        spec.base.framePeriod = video.framePeriod;
        for (const CardBlock& block : MediaRecordBlocks(spec, payloads)) card.AddBlock(block);
        // Numbering runs on across records, so the next firstSeq follows this record's last
        // payload.
        seq += static_cast<uint32_t>(payloads.size());
    }
    if (!card.Write(folder)) {
        *error = "cannot write the data files into " + folder;
        return false;
    }
    return true;
}

}  // namespace zopt::test
