/*
 * Runs ffmpeg, ffprobe and shell lookups as child processes and turns what they print into records
 * or a pass or fail result. RunCommandOutput is the one place a process is started; the tool
 * functions build a command line, pass names through ShellQuote and use the captured text or
 * status. ReadFramePackets and Md5Hex both yield MD5 text, so a test can match stored packets
 * against the bytes it fed in.
 */
#include "support/media_tools.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace zopt::test {
namespace {

// MD5 (RFC 1321).
class Md5 {
  public:
    void Update(const uint8_t* data, size_t length) {
        for (size_t i = 0; i < length; ++i) {
            buffer_[used_++] = data[i];
            if (used_ == 64) {
                Block(buffer_);
                used_ = 0;
            }
        }
        bits_ += uint64_t{length} * 8;
    }
    // Pads and finishes in place, so it can run just once per object and no Update may follow. The
    // bit count is copied first because the padding goes through Update too and would raise bits_.
    std::string HexDigest() {
        const uint64_t bits = bits_;
        const uint8_t one = 0x80;
        Update(&one, 1);
        // Zeros run until 8 bytes are left for the length. A 3-byte message has used_ at 4 after
        // the 0x80 byte and gets 52 zeros; a 60-byte one gets 3 zeros to finish its block and 56
        // more in the next.
        const uint8_t zero = 0;
        while (used_ != 56) Update(&zero, 1);
        uint8_t length[8];
        for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (8 * i));
        Update(length, 8);
        std::string hex;
        char digits[3];
        for (uint32_t word : state_) {
            for (int i = 0; i < 4; ++i) {
                std::snprintf(digits, sizeof digits, "%02x", (word >> (8 * i)) & 0xFF);
                hex += digits;
            }
        }
        return hex;
    }

  private:
    static uint32_t Rotate(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }
    void Block(const uint8_t* p) {
        static const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                       5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                       4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                       6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
        // Built on the first call and shared by every object. Entry i is the whole part of |sin(i
        // + 1)| times 2^32, with the angle in radians.
        static const std::array<uint32_t, 64> table = [] {
            std::array<uint32_t, 64> t{};
            for (int i = 0; i < 64; ++i)
                t[i] = static_cast<uint32_t>(std::fabs(std::sin(i + 1.0)) * 4294967296.0);
            return t;
        }();
        uint32_t m[16];
        for (int i = 0; i < 16; ++i)
            m[i] = p[4 * i] | p[4 * i + 1] << 8 | p[4 * i + 2] << 16 | uint32_t(p[4 * i + 3]) << 24;
        uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            // Holds the old d, which becomes a once b has been worked out from the old a.
            const uint32_t next = d;
            d = c;
            c = b;
            b = b + Rotate(a + f + table[i] + m[g], kShift[i]);
            a = next;
        }
        state_[0] += a;
        state_[1] += b;
        state_[2] += c;
        state_[3] += d;
    }

    uint32_t state_[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    uint8_t buffer_[64] = {};
    size_t used_ = 0;
    uint64_t bits_ = 0;
};

// The bar and equals sign around the key keep width from matching inside a longer name such as
// coded_width. A missing key and a value that is not a number, such as N/A, both give -1.
double NumberAfter(const std::string& line, const std::string& key) {
    const size_t at = line.find("|" + key + "=");
    if (at == std::string::npos) return -1;
    const char* text = line.c_str() + at + key.size() + 2;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end == text ? -1 : value;
}

std::string TextAfter(const std::string& line, const std::string& key) {
    const size_t at = line.find("|" + key + "=");
    if (at == std::string::npos) return "";
    const size_t from = at + key.size() + 2;
    return line.substr(from, line.find('|', from) - from);
}

// Reads |text| as a decimal number, all of it.
template <typename Number>
bool WholeNumber(const std::string& text, Number* value) {
    // from_chars skips no spaces, so the caller has to trim leading ones, and anything left after
    // the digits fails the stop test.
    const char* end = text.c_str() + text.size();
    const auto [stop, ec] = std::from_chars(text.c_str(), end, *value);
    return ec == std::errc() && stop == end;
}

}  // namespace

// |status| gets what pclose returns, a wait status and not the bare exit code, so callers just
// compare it with 0; -1 is also set when the pipe could not be opened.
std::string RunCommandOutput(const std::string& command, int* status) {
    std::string out;
    // NOLINTNEXTLINE(bugprone-command-processor): the tests' own ffmpeg and ffprobe command lines.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        *status = -1;
        return out;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    *status = ::pclose(pipe);
    return out;
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    // A quote cannot be escaped inside single quotes, so each one closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool HaveTool(const std::string& tool) {
    int status = 0;
    RunCommandOutput("command -v " + ShellQuote(tool) + " >/dev/null 2>&1", &status);
    return status == 0;
}

std::string Md5Hex(const void* data, size_t length) {
    Md5 md5;
    md5.Update(static_cast<const uint8_t*>(data), length);
    return md5.HexDigest();
}

bool ReadFramePackets(const std::string& file, std::vector<FramePacket>* packets,
                      std::string* error) {
    int status = 0;
    // Messages go to a second stream of their own, so that they cannot mix with the hashes.
    const std::string messages = file + ".framemd5-messages";
    std::string out =
        RunCommandOutput("ffmpeg -nostdin -v error -i " + ShellQuote(file) +
                             " -map 0 -c copy -f framemd5 - 2>" + ShellQuote(messages),
                         &status);
    std::string complaints;
    if (FILE* f = std::fopen(messages.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) complaints.append(buffer, n);
        std::fclose(f);
    }
    std::remove(messages.c_str());
    // ffmpeg can exit with 0 after printing an error, so any message counts as a failure.
    // |packets| is left as it was in that case.
    if (status != 0 || !complaints.empty()) {
        *error = "ffmpeg framemd5 of " + file + ": " + complaints;
        return false;
    }
    packets->clear();
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        // stream, dts, pts, duration, size, hash
        std::vector<std::string> fields;
        std::stringstream parts(line);
        std::string field;
        while (std::getline(parts, field, ',')) {
            const size_t first = field.find_first_not_of(' ');
            fields.push_back(first == std::string::npos ? "" : field.substr(first));
        }
        FramePacket packet;
        // The count is tested first so that fields[4] and fields[5] exist. A bad line ends the
        // read with the earlier packets still in |packets|.
        if (fields.size() < 6 || !WholeNumber(fields[0], &packet.stream) ||
            !WholeNumber(fields[4], &packet.size)) {
            *error = "unexpected framemd5 line: " + line;
            return false;
        }
        packet.md5 = fields[5];
        packets->push_back(packet);
    }
    return true;
}

bool ProbeStreams(const std::string& file, std::vector<ProbedStream>* streams, std::string* error) {
    int status = 0;
    std::string out = RunCommandOutput(
        "ffprobe -v error -show_entries "
        "stream=codec_type,codec_name,duration,nb_frames,width,sample_rate -of compact " +
            ShellQuote(file) + " 2>&1",
        &status);
    streams->clear();
    std::istringstream lines(out);
    std::string line;
    bool clean = status == 0;
    while (std::getline(lines, line)) {
        // Error text shares the output here, so a line of another kind marks the run as failed,
        // yet the loop goes on and still collects the streams.
        if (line.rfind("stream|", 0) != 0) {
            clean = false;
            continue;
        }
        line += "|";
        ProbedStream s;
        s.codecType = TextAfter(line, "codec_type");
        s.codecName = TextAfter(line, "codec_name");
        s.duration = NumberAfter(line, "duration");
        s.frames = static_cast<long>(NumberAfter(line, "nb_frames"));
        s.width = static_cast<long>(NumberAfter(line, "width"));
        s.sampleRate = static_cast<long>(NumberAfter(line, "sample_rate"));
        streams->push_back(s);
    }
    if (!clean) *error = "ffprobe of " + file + ": " + out;
    return clean;
}

// Both results matter: ffmpeg may print decode errors and still exit with 0, which gives true with
// a non-empty |messages|.
bool DecodeErrors(const std::string& file, std::string* messages) {
    int status = 0;
    *messages = RunCommandOutput(
        "ffmpeg -nostdin -v error -i " + ShellQuote(file) + " -f null - 2>&1", &status);
    return status == 0;
}

}  // namespace zopt::test
