#pragma once
// Reads back the tracks of an MP4 file the converter wrote: each track's samples in chunk order
// (from stsz, stsc and stco) and the frames of each chunk, enough to compare a conversion's output
// with the frames that went onto the card.
#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zopt::test {

struct ProbedTrack {
    bool present = false;
    std::vector<std::string> samples;
    std::vector<uint32_t> chunkFrames;  // frames of each chunk, in order
};

struct ProbedMp4 {
    bool ok = false;  // ftyp, mdat and moov found and every table inside the file
    uint64_t size = 0;
    ProbedTrack video;
    ProbedTrack audio;
};

namespace probe_detail {

inline uint32_t Be32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

// The payload range of the first child box |type| inside [begin, end); false when absent.
inline bool FindChild(const std::string& s, size_t begin, size_t end, const char* type,
                      size_t* payload, size_t* payloadEnd) {
    size_t at = begin;
    while (at + 8 <= end) {
        uint32_t size = Be32(s, at);
        if (size < 8 || size > end - at) return false;
        if (s.compare(at + 4, 4, type) == 0) {
            *payload = at + 8;
            *payloadEnd = at + size;
            return true;
        }
        at += size;
    }
    return false;
}

inline bool ReadTrack(const std::string& s, size_t trak, size_t trakEnd, ProbedMp4* out) {
    size_t mdia, mdiaEnd, hdlr, hdlrEnd, minf, minfEnd, stbl, stblEnd, b, e;
    if (!FindChild(s, trak, trakEnd, "mdia", &mdia, &mdiaEnd)) return false;
    if (!FindChild(s, mdia, mdiaEnd, "hdlr", &hdlr, &hdlrEnd) || hdlrEnd - hdlr < 12) return false;
    ProbedTrack& track = s.compare(hdlr + 8, 4, "vide") == 0 ? out->video : out->audio;
    track.present = true;
    if (!FindChild(s, mdia, mdiaEnd, "minf", &minf, &minfEnd)) return false;
    if (!FindChild(s, minf, minfEnd, "stbl", &stbl, &stblEnd)) return false;
    std::vector<uint32_t> sizes, offsets, perChunk;
    if (!FindChild(s, stbl, stblEnd, "stsz", &b, &e) || e - b < 12) return false;
    uint32_t n = Be32(s, b + 8);
    if ((e - b - 12) / 4 < n) return false;
    for (uint32_t i = 0; i < n; ++i) sizes.push_back(Be32(s, b + 12 + 4 * i));
    if (!FindChild(s, stbl, stblEnd, "stco", &b, &e) || e - b < 8) return false;
    n = Be32(s, b + 4);
    if ((e - b - 8) / 4 < n) return false;
    for (uint32_t i = 0; i < n; ++i) offsets.push_back(Be32(s, b + 8 + 4 * i));
    if (!FindChild(s, stbl, stblEnd, "stsc", &b, &e) || e - b < 8) return false;
    n = Be32(s, b + 4);
    if ((e - b - 8) / 12 < n || n != offsets.size()) return false;
    for (uint32_t i = 0; i < n; ++i) perChunk.push_back(Be32(s, b + 8 + 12 * i + 4));
    size_t sample = 0;
    for (size_t c = 0; c < offsets.size(); ++c) {
        uint64_t at = offsets[c];
        for (uint32_t k = 0; k < perChunk[c]; ++k, ++sample) {
            if (sample >= sizes.size() || at + sizes[sample] > s.size()) return false;
            track.samples.push_back(s.substr(at, sizes[sample]));
            at += sizes[sample];
        }
    }
    track.chunkFrames = perChunk;
    return sample == sizes.size();
}

}  // namespace probe_detail

inline ProbedMp4 ProbeMp4(const std::string& path) {
    using namespace probe_detail;
    ProbedMp4 out;
    std::string s = ReadFile(path);
    out.size = s.size();
    size_t b, e, moov, moovEnd;
    if (!FindChild(s, 0, s.size(), "ftyp", &b, &e) || !FindChild(s, 0, s.size(), "mdat", &b, &e))
        return out;
    if (!FindChild(s, 0, s.size(), "moov", &moov, &moovEnd)) return out;
    size_t at = moov;
    while (at + 8 <= moovEnd) {
        uint32_t size = Be32(s, at);
        if (size < 8 || size > moovEnd - at) return out;
        if (s.compare(at + 4, 4, "trak") == 0 && !ReadTrack(s, at + 8, at + size, &out)) return out;
        at += size;
    }
    out.ok = true;
    return out;
}

}  // namespace zopt::test
