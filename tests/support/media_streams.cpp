/*
 * Has ffmpeg encode a test picture and a sine tone, cuts the encoded streams into frames and
 * merges them with generated NMEA text into one time-ordered MediaStream. MakeH264 and MakeAac
 * each build a cache file name and an argument string, get the bytes through CachedFfmpegOutput
 * and pass them to ParseAnnexB or ParseAdts. InterleaveMedia takes the parsed media,
 * PackRecorderPayloads cuts its result into block payloads, and MediaRecordBlocks puts those under
 * block headers. The cache folder is the only state kept between calls, and a file in it is found
 * by name alone.
 */
#include "support/media_streams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/media_tools.h"

namespace zopt::test {
namespace {

// An empty file counts as a failure, so an empty cache entry is encoded again instead of being
// parsed.
bool ReadAll(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    *out = text.str();
    return !out->empty();
}

// The bytes ffmpeg writes for |arguments| (the output file name is appended), from the cache
// folder when an earlier run made them.
bool CachedFfmpegOutput(const std::string& cacheFolder, const std::string& name,
                        const std::string& arguments, std::string* bytes, std::string* error) {
    ::mkdir(cacheFolder.c_str(), 0755);
    const std::string path = cacheFolder + "/" + name;
    // A hit needs no ffmpeg at all. Nothing but the name is compared, so the name must tell apart
    // all outputs that differ.
    if (ReadAll(path, bytes)) return true;
    if (!HaveTool("ffmpeg")) {
        *error = "ffmpeg is not installed; it is needed to make the test media";
        return false;
    }
    // A unique temporary name, so that test programs running side by side do not mix outputs.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    int status = 0;
    std::string output = RunCommandOutput(
        "ffmpeg -nostdin -v error -y " + arguments + " " + ShellQuote(temporary) + " 2>&1",
        &status);
    // The encoder writes to the temporary name and rename puts the finished file in place in one
    // step within the same folder, so another process reading |path| never meets a half-written
    // stream.
    if (status != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        *error = "ffmpeg failed: " + output;
        return false;
    }
    if (!ReadAll(path, bytes)) {
        *error = "ffmpeg made no output for " + name;
        return false;
    }
    return true;
}

void PutBe32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The checksum is the XOR of the characters between "$" and "*", neither of them included, written
// as two upper-case hex digits.
std::string NmeaWithChecksum(const std::string& body) {
    uint8_t sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// ddmm.mmmm for a coordinate given in millionths of a degree (positive).
std::string NmeaCoordinate(uint64_t micro, int degreeDigits) {
    uint64_t degrees = micro / 1000000;
    // Multiplying before dividing keeps the four decimals in integers. 55501234 leaves 501234,
    // times 60 / 100 gives 300740, which prints as 30.0740 after the 55 degrees: "5530.0740".
    uint64_t minutesTenThousandths = (micro % 1000000) * 60 / 100;  // minutes × 10000
    char text[32];
    std::snprintf(text, sizeof text, "%0*llu%02llu.%04llu", degreeDigits,
                  static_cast<unsigned long long>(degrees),
                  static_cast<unsigned long long>(minutesTenThousandths / 10000),
                  static_cast<unsigned long long>(minutesTenThousandths % 10000));
    return text;
}

}  // namespace

// Appends to |media| and keeps parameter sets it already holds, so callers pass a fresh object.
// NAL units collect in |unit| until a slice closes the picture; units after the last slice are
// dropped.
bool ParseAnnexB(const std::string& s, H264Media* media, std::string* error) {
    std::vector<size_t> starts;  // first byte after each start code
    for (size_t i = 0; i + 3 <= s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            starts.push_back(i + 3);
            // Together with the loop's own step this moves past the three bytes of the start code.
            i += 2;
        }
    }
    Bytes unit;
    bool key = false;
    for (size_t k = 0; k < starts.size(); ++k) {
        // A unit runs up to the next three-byte start code, or to the end of the stream for the
        // last one.
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : s.size();
        while (end > starts[k] && s[end - 1] == 0) --end;  // the zero of a 4-byte start code
        // Two start codes with nothing but zeros between them give no unit, and nal[0] below needs
        // at least one byte.
        if (end <= starts[k]) continue;
        Bytes nal(s.begin() + static_cast<long>(starts[k]), s.begin() + static_cast<long>(end));
        // The low five bits of the first byte are the NAL unit type: 1 and 5 are slices (5 of an
        // IDR picture), 7 and 8 the parameter sets, 9 a delimiter.
        const int type = nal[0] & 0x1F;
        if (type == 7) {
            // Encoders may repeat the parameter sets before key frames; the first one is kept and
            // the repeats are left out of the frames too.
            if (media->sps.empty()) media->sps = nal;
        } else if (type == 8) {
            if (media->pps.empty()) media->pps = nal;
        } else if (type == 9) {
            // access unit delimiters are not part of the recorder's frames
        } else {
            // Other units, such as SEI ahead of a slice, stay in the access unit of the picture
            // that follows them.
            PutBe32(unit, static_cast<uint32_t>(nal.size()));
            unit.insert(unit.end(), nal.begin(), nal.end());
            key = key || type == 5;
        }
        // One slice a picture (libx264 with its defaults at these sizes): a slice ends the unit.
        if (type == 1 || type == 5) {
            // |unit| is moved from here, so the clear() below is what makes it certainly empty for
            // the next picture.
            media->frames.push_back(std::move(unit));
            media->keyFrames.push_back(key);
            unit.clear();
            key = false;
        }
    }
    // Four bytes are the NAL header and the profile, constraint and level bytes of the sequence
    // parameter set.
    if (media->sps.size() < 4 || media->pps.empty() || media->frames.empty()) {
        *error = "the H.264 stream holds no parameter sets or no pictures";
        return false;
    }
    return true;
}

bool ParseAdts(const std::string& adts, AacMedia* media, std::string* error) {
    for (size_t at = 0; at < adts.size();) {
        // Seven bytes is the shortest ADTS header, and the fields read below all lie within it.
        if (at + 7 > adts.size()) {
            *error = "ADTS stream ends inside a header";
            return false;
        }
        const auto* h = reinterpret_cast<const uint8_t*>(adts.data() + at);
        if (h[0] != 0xFF || (h[1] & 0xF0) != 0xF0) {
            *error = "no ADTS sync word at " + std::to_string(at);
            return false;
        }
        // The lowest bit set means no CRC; when it is clear, two CRC bytes follow the seven.
        const size_t header = (h[1] & 1) ? 7 : 9;
        // The 13-bit length is spread over three bytes and counts the header too. With h[3] & 3 =
        // 0, h[4] = 0x2A and h[5] = 0x7F it is 336 + 3 = 339, so a 7-byte header leaves 332 bytes
        // of frame.
        const size_t length = (size_t(h[3] & 3) << 11) | (size_t(h[4]) << 3) | (h[5] >> 5);
        // A length no greater than the header would give an empty frame, and a length of 0 would
        // keep the loop in place for ever.
        if (length <= header || at + length > adts.size()) {
            *error = "ADTS frame length out of range at " + std::to_string(at);
            return false;
        }
        if (media->audioSpecificConfig.empty()) {
            static const uint32_t kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                              22050, 16000, 12000, 11025, 8000,  7350};
            // ADTS stores the audio object type less one, so AAC LC is 1 there and 2 here.
            const uint32_t object = (h[2] >> 6) + 1;
            const uint32_t rateIndex = (h[2] >> 2) & 0xF;
            const uint32_t channels = ((h[2] & 1) << 2) | (h[3] >> 6);
            if (rateIndex >= 13) {
                *error = "ADTS sample rate index out of range";
                return false;
            }
            media->sampleRate = kRates[rateIndex];
            media->channels = channels;
            // Five bits of object type, four of rate index and four of channels, then three zero
            // bits. AAC LC at 48000 Hz mono is 2, 3 and 1: 2 << 3 | 1 = 0x11 and 1 << 7 | 1 << 3 =
            // 0x88.
            media->audioSpecificConfig = {
                static_cast<uint8_t>(object << 3 | rateIndex >> 1),
                static_cast<uint8_t>((rateIndex & 1) << 7 | channels << 3)};
        }
        media->frames.emplace_back(adts.begin() + static_cast<long>(at + header),
                                   adts.begin() + static_cast<long>(at + length));
        at += length;
    }
    if (media->frames.empty()) {
        *error = "the ADTS stream holds no frames";
        return false;
    }
    return true;
}

bool MakeH264(const H264Params& p, const std::string& cacheFolder, H264Media* media,
              std::string* error) {
    char name[128];
    // Each parameter that changes the encoding is in the name. An added parameter must go in here
    // too, or a cached file made with another value would be returned.
    std::snprintf(name, sizeof name, "h264-%ux%u-%ufps-g%u-%uf-crf%d%s.h264", p.width, p.height,
                  p.framesPerSecond, p.gop, p.frames, p.crf, p.noise ? "-noise" : "");
    char arguments[512];
    // Without B frames the stream order is the display order, so a frame's index gives its time.
    // Equal -g and -keyint_min with scene cuts off put key frames exactly |gop| pictures apart.
    std::snprintf(arguments, sizeof arguments,
                  "-f lavfi -i testsrc=size=%ux%u:rate=%u%s -frames:v %u -c:v libx264 -preset "
                  "ultrafast -bf 0 -g %u -keyint_min %u -sc_threshold 0 -crf %d -pix_fmt yuv420p "
                  "-f h264",
                  p.width, p.height, p.framesPerSecond, p.noise ? ",noise=alls=20:allf=t" : "",
                  p.frames, p.gop, p.gop, p.crf);
    std::string stream;
    if (!CachedFfmpegOutput(cacheFolder, name, arguments, &stream, error)) return false;
    *media = H264Media{};
    media->width = p.width;
    media->height = p.height;
    // 25 frames a second give 3600 ticks. The division is whole, so a rate that does not divide
    // 90000 gets a slightly short period.
    media->framePeriod = 90000 / p.framesPerSecond;
    if (!ParseAnnexB(stream, media, error)) return false;
    // A wrong count would mean that pictures were split or joined by the one-slice rule of
    // ParseAnnexB.
    if (media->frames.size() != p.frames) {
        *error = "ffmpeg made " + std::to_string(media->frames.size()) + " pictures, not " +
                 std::to_string(p.frames);
        return false;
    }
    return true;
}

bool MakeAac(const AacParams& p, const std::string& cacheFolder, AacMedia* media,
             std::string* error) {
    char name[128];
    std::snprintf(name, sizeof name, "aac-%uhz-%uch-%ums.adts", p.sampleRate, p.channels,
                  p.milliseconds);
    char arguments[512];
    // The duration is passed in seconds with three decimals: 4000 ms becomes "4.000" and 1050 ms
    // "1.050".
    std::snprintf(arguments, sizeof arguments,
                  "-f lavfi -i sine=frequency=440:sample_rate=%u -t %u.%03u -ac %u -c:a aac "
                  "-b:a 96k -f adts",
                  p.sampleRate, p.milliseconds / 1000, p.milliseconds % 1000, p.channels);
    std::string stream;
    if (!CachedFfmpegOutput(cacheFolder, name, arguments, &stream, error)) return false;
    *media = AacMedia{};
    return ParseAdts(stream, media, error);
}

std::vector<std::string> MakeNmeaDrive(uint32_t seconds, const std::vector<uint32_t>& noFix) {
    std::vector<std::string> sentences;
    for (uint32_t s = 0; s < seconds; ++s) {
        // Seconds since midnight; the hour is taken modulo 24 below, so a long drive passes
        // midnight, while the date in the sentence stays the same.
        const uint32_t clock = 14 * 3600 + 7 * 60 + 2 + s;
        char time[16];
        std::snprintf(time, sizeof time, "%02u%02u%02u", clock / 3600 % 24, clock / 60 % 60,
                      clock % 60);
        const uint64_t lat = 55500000 + uint64_t{s} * 1234;  // millionths of a degree
        const uint64_t lon = 37500000 + uint64_t{s} * 2345;
        // Altitude in decimetres: 9.5 m falling by 5 m a second, below sea level from the third.
        const int32_t altitude = 95 - static_cast<int32_t>(s) * 50;
        char gga[160];
        // The sign is printed apart from the digits because whole division would lose it: in
        // second 2 the altitude is 95 - 100 = -5, and -5 / 10 is 0, yet the text must be "-0.5".
        std::snprintf(gga, sizeof gga, "GPGGA,%s.000,%s,N,%s,E,1,08,0.9,%s%d.%d,M,14.2,M,,", time,
                      NmeaCoordinate(lat, 2).c_str(), NmeaCoordinate(lon, 3).c_str(),
                      altitude < 0 ? "-" : "", std::abs(altitude) / 10, std::abs(altitude) % 10);
        sentences.push_back(NmeaWithChecksum(gga));
        const bool fix = std::find(noFix.begin(), noFix.end(), s) == noFix.end();
        char rmc[160];
        std::snprintf(rmc, sizeof rmc, "GPRMC,%s.000,%c,%s,N,%s,E,12.4,45.0,050309,,,A", time,
                      fix ? 'A' : 'V', NmeaCoordinate(lat, 2).c_str(),
                      NmeaCoordinate(lon, 3).c_str());
        sentences.push_back(NmeaWithChecksum(rmc));
    }
    return sentences;
}

// A three-way merge: each turn takes the earliest next sample of the streams given. The lambdas
// for video and audio times use their pointers, and they are called only while the count is above
// 0, which a null stream never has.
MediaStream InterleaveMedia(const H264Media* video, const AacMedia* audio,
                            const std::vector<std::string>* nmea, const InterleaveOptions& o) {
    MediaStream stream;
    if (video) {
        VideoConfig config;
        config.width = video->width;
        config.height = video->height;
        config.framePeriod = video->framePeriod;
        config.sps = video->sps;
        config.pps = video->pps;
        stream.video = config;
    }
    if (audio) {
        AudioConfig config;
        config.sampleRate = audio->sampleRate;
        config.sampleBits = 16;
        config.channels = audio->channels;
        config.audioSpecificConfig = audio->audioSpecificConfig;
        stream.audio = config;
    }
    const size_t videoCount = video ? std::min<size_t>(video->frames.size(), o.videoFrames) : 0;
    const size_t audioCount = audio ? std::min<size_t>(audio->frames.size(), o.audioFrames) : 0;
    const size_t nmeaCount = nmea ? nmea->size() : 0;
    // Times in 90 kHz ticks from the record's start.
    auto videoTime = [&](size_t i) { return uint64_t{i} * video->framePeriod; };
    // Computed from the record's start, not by adding a rounded frame length, so rounding does not
    // build up. A frame at 48000 Hz lasts 1920 ticks; at 44100 Hz frames 1 and 2 start at 2089 and
    // 4179.
    auto audioTime = [&](size_t k) { return uint64_t{k} * 1024 * 90000 / audio->sampleRate; };
    auto nmeaTime = [&](size_t k) { return uint64_t{k / 2} * 90000; };  // a pair a second
    size_t v = 0, a = 0, g = 0;
    while (v < videoCount || a < audioCount || g < nmeaCount) {
        // A finished stream gets the greatest time, so it loses to a stream that still has
        // samples.
        const uint64_t tv = v < videoCount ? videoTime(v) : ~uint64_t{0};
        const uint64_t ta = a < audioCount ? audioTime(a) : ~uint64_t{0};
        const uint64_t tg = g < nmeaCount ? nmeaTime(g) : ~uint64_t{0};
        MediaSample sample;
        // On equal times NMEA goes first, then video, then audio; at time 0 the first pair of
        // sentences comes before the first picture.
        if (tg <= tv && tg <= ta) {
            const std::string& text = (*nmea)[g++];
            sample.stream = kQboxNmea;
            sample.data.assign(text.begin(), text.end());
            sample.timestamp = static_cast<uint32_t>(o.firstTimestamp + tg);
            sample.hasTimestamp = false;  // NMEA boxes carry their data from 0x14
        } else if (tv <= ta) {
            sample.stream = kQboxVideo;
            sample.data = video->frames[v];
            sample.keyFrame = video->keyFrames[v];
            sample.timestamp = static_cast<uint32_t>(o.firstTimestamp + tv);
            ++v;
        } else {
            sample.stream = kQboxAudio;
            sample.data = audio->frames[a++];
            sample.timestamp = static_cast<uint32_t>(o.firstTimestamp + ta);
        }
        stream.samples.push_back(std::move(sample));
    }
    return stream;
}

std::vector<Bytes> PackRecorderPayloads(const MediaStream& media, const PackOptions& options) {
    PackOptions recorder = options;
    recorder.configBeforeContinuation = true;
    recorder.configTimeFollowsSamples = true;
    return PackPayloads(media, recorder);
}

std::vector<CardBlock> MediaRecordBlocks(RecordSpec record, const std::vector<Bytes>& payloads) {
    record.media.reset();
    record.placeholders = false;
    // The record grows to hold all payloads but does not shrink: with 5 blocks asked for and 3
    // payloads, the last 2 blocks keep the empty payload that RecordBlocks gives without
    // placeholders.
    record.blocks = std::max<uint32_t>(record.blocks, static_cast<uint32_t>(payloads.size()));
    std::vector<CardBlock> blocks = CardBuilder::RecordBlocks(record);
    for (size_t i = 0; i < payloads.size() && i < blocks.size(); ++i)
        blocks[i].payload = payloads[i];
    return blocks;
}

}  // namespace zopt::test
