#pragma once
// Writes small MP4 files in the converter's exact layout (file type, media data, then the index
// with a video and an audio track and the check value in the user data), with made-up sample
// bytes, so the integrity test can be tried on intact files and on files damaged on purpose.
// Kept apart from the converter's own writer on purpose: it checks the test against the layout,
// not against that writer's code.
#include <cstdint>
#include <string>
#include <vector>

namespace zopt::test {

struct Mp4SampleSpec {
    bool videoTrack = true;
    bool audioTrack = true;
    std::vector<uint32_t> videoSamples;  // sample sizes in order; a track may have none
    std::vector<uint32_t> audioSamples;
    uint32_t videoSamplesPerChunk = 3;  // chunks alternate, video first, as the converter flushes
    uint32_t audioSamplesPerChunk = 4;
    uint32_t seed = 1;                // picks the sample bytes
    uint32_t sequenceSetLength = 16;  // stored parameter sets with their 4-byte prefixes
    uint32_t pictureSetLength = 8;
    uint32_t audioConfigLength = 2;
};

// Where things landed in the written file.
struct Mp4SampleLayout {
    uint64_t size = 0;
    uint64_t mdatOffset = 0;
    uint64_t moovOffset = 0;
    uint64_t kalbOffset = 0;  // the kalb box header
    uint32_t checkValue = 0;
    std::vector<uint64_t> videoOffsets;  // file offset of every sample
    std::vector<uint64_t> audioOffsets;
};

// A video track of a few samples and an audio track of a few more, in several chunks.
Mp4SampleSpec SmallMp4Sample();

// False when the file cannot be written (or the media would not fit the 32-bit box sizes).
bool WriteMp4SampleFile(const std::string& path, const Mp4SampleSpec& spec,
                        Mp4SampleLayout* layout = nullptr);

}  // namespace zopt::test
