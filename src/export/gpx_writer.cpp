/*
 * Turns NMEA sentences into a GPX document as they arrive. A Scanner walks each sentence once from
 * front to back, so the handlers take its fields in their order and count commas to skip the rest.
 * GGA only leaves an altitude in the file state; an accepted RMC writes the point and uses that
 * altitude up, so a GGA has to come before the RMC it belongs to. Tracks open with the first valid
 * point and end with a void fix or the close. A failed write silences the later ones, and GpxClose
 * reports it.
 */
#include "export/gpx_writer.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/file.h"

namespace zopt {
namespace {

const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n"
    "<gpx\r\n"
    "xmlns=\"http://www.topografix.com/GPX/1/1\"\r\n"
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\r\n"
    "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
    "http://www.topografix.com/GPX/1/1/gpx.xsd\"\r\n"
    "version=\"1.1\"\r\n"
    "creator=\"ZOPT-H.264_V1 manager\">\r\n"
    "\r\n";
const char kTrackClose[] = "  </trkseg>\r\n</trk>\r\n\r\n";
const char kEnd[] = "</gpx>\r\n";

// After a failed write nothing more is written; the file keeps the failure for GpxClose to tell.
void Write(GpxFileState& st, std::string_view text) {
    if (st.writeFailed) return;
    if (!st.file.Write(text.data(), text.size())) st.writeFailed = true;
}

// One sentence, scanned from the front. Numbers are read within their own field.
class Scanner {
  public:
    explicit Scanner(std::string_view text) : s_(text) {}

    bool StartsWith(std::string_view prefix) const { return s_.substr(0, prefix.size()) == prefix; }

    bool SkipPast(char c) {
        while (pos_ < s_.size())
            if (s_[pos_++] == c) return true;
        return false;
    }

    // The zero stands for the end alone, as GpxPutSentence cuts the text at its first zero byte.
    char At() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    void Advance() {
        if (pos_ < s_.size()) ++pos_;
    }

    // Up to `most` decimal digits; count tells how many were taken.
    uint32_t Digits(int most, int* count) {
        uint32_t value = 0;
        *count = 0;
        while (*count < most && IsDigit(At())) {
            value = value * 10 + static_cast<uint32_t>(At() - '0');
            ++pos_;
            ++*count;
        }
        return value;
    }

    // Integer field: the digits that start the next field (at most seven).
    bool IntegerField(uint32_t* value) {
        // Digits stop at the first other character, so a time of 123519.00 gives 123519; what
        // follows is left for the next SkipPast.
        if (!SkipPast(',')) return false;
        int count;
        *value = Digits(7, &count);
        return count > 0;
    }

    // A decimal number that fills its field: up to seven digits, an optional point and fraction
    // digits, of which the first four count (in ten-thousandths). Anything else in the field, or
    // an empty field, fails the number.
    bool Number(uint32_t* whole, uint32_t* fraction) {
        int wholeDigits;
        *whole = Digits(7, &wholeDigits);
        *fraction = 0;
        int fractionDigits = 0;
        if (At() == '.') {
            ++pos_;
            *fraction = Digits(4, &fractionDigits);
            // Scales a short fraction to ten-thousandths: ".5" is read as 5 with one digit and
            // becomes 5000.
            for (int i = fractionDigits; i < 4; ++i) *fraction *= 10;
            while (IsDigit(At())) ++pos_;
        }
        if (wholeDigits + fractionDigits == 0) return false;
        char next = At();
        // An eighth whole digit was not taken by Digits and is still here, so it fails the field.
        return next == ',' || next == '*' || next == '\0' || next == '\r' || next == '\n';
    }

  private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    std::string_view s_;
    size_t pos_ = 0;
};

// The sign stands apart from the magnitude, so that a position between 0 and -1 degrees keeps it.
struct Coordinate {
    bool negative = false;
    uint32_t degrees = 0;
    uint32_t millionths = 0;
};

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// ddmm.mmmm or dddmm.mmmm, then the hemisphere. Minutes of 60 or more are not a coordinate.
bool CoordinateField(Scanner& scan, Coordinate* c) {
    uint32_t whole, fraction;
    if (!scan.SkipPast(',') || !scan.Number(&whole, &fraction)) return false;
    uint32_t minutes = whole % 100;
    if (minutes >= 60) return false;
    c->degrees = whole / 100;
    // Minutes in ten-thousandths become millionths of a degree, rounded down: 4807.038 gives 48
    // degrees and 70380, and 70380 * 100 / 60 = 117300, so 48.117300. The largest product,
    // 59999900, fits 32 bits and gives 999998, so the six printed digits always suffice.
    c->millionths = (minutes * 10000 + fraction) * 100 / 60;
    if (!scan.SkipPast(',')) return false;
    char hemisphere = Upper(scan.At());
    // Leaves the scanner at the comma after the hemisphere, where the next field's SkipPast
    // expects it.
    scan.Advance();
    if (hemisphere == 'N' || hemisphere == 'E')
        c->negative = false;
    else if (hemisphere == 'S' || hemisphere == 'W')
        c->negative = true;
    else
        return false;
    return true;
}

// The schema's ranges: latitude -90..90, longitude -180 up to but not including 180.
bool LatitudeInRange(const Coordinate& c) {
    return c.degrees < 90 || (c.degrees == 90 && c.millionths == 0);
}
bool LongitudeInRange(const Coordinate& c) {
    return c.degrees < 180 || (c.degrees == 180 && c.millionths == 0 && c.negative);
}

bool AltitudeField(Scanner& scan, int32_t* decimetres) {
    if (!scan.SkipPast(',')) return false;
    bool negative = scan.At() == '-';
    if (negative) scan.Advance();
    uint32_t whole, fraction;
    if (!scan.Number(&whole, &fraction)) return false;
    // Cut, not rounded, to tenths: 545.46 is 5454600 ten-thousandths and gives 5454. Seven whole
    // digits times 10000 need the 64 bits; the result, at most 99999999, fits int32_t again.
    auto dm = static_cast<int64_t>((uint64_t{whole} * 10000 + fraction) / 1000);
    if (!scan.SkipPast(',')) return false;
    char unit = Upper(scan.At());
    scan.Advance();
    if (unit != 'M') return false;
    *decimetres = static_cast<int32_t>(negative ? -dm : dm);
    return true;
}

bool IsLeapYear(uint32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool DateTimeInRange(uint32_t year, uint32_t month, uint32_t day, uint32_t h, uint32_t m,
                     uint32_t s) {
    static const uint32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    uint32_t days = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    return day <= days && h < 24 && m < 60 && s < 60;
}

void WritePoint(GpxFileState& st, const Coordinate& lat, const Coordinate& lon, uint32_t date,
                uint32_t time) {
    // The range checks and the field widths bound every number, so the text stays well under 256
    // bytes and n is its true length.
    char text[256];
    int n = std::snprintf(text, sizeof text, "  <trkpt lat=\"%s%u.%06u\" lon=\"%s%u.%06u\">\r\n",
                          lat.negative ? "-" : "", lat.degrees, lat.millionths,
                          lon.negative ? "-" : "", lon.degrees, lon.millionths);
    if (st.altitudePending) {
        // One altitude serves one point; without a new GGA the next point gets no ele element.
        st.altitudePending = false;
        int32_t dm = st.altitudeDm;
        uint32_t magnitude = dm < 0 ? 0u - static_cast<uint32_t>(dm) : static_cast<uint32_t>(dm);
        n += std::snprintf(text + n, sizeof text - n, "    <ele>%s%u.%u</ele>\r\n",
                           dm < 0 ? "-" : "", magnitude / 10, magnitude % 10);
    }
    n += std::snprintf(text + n, sizeof text - n,
                       "    <time>%04u-%02u-%02uT%02u:%02u:%02uZ</time>\r\n  </trkpt>\r\n",
                       2000 + date % 100, date / 100 % 100, date / 10000, time / 10000,
                       time / 100 % 100, time % 100);
    Write(st, std::string_view(text, static_cast<size_t>(n)));
}

void EndTrack(GpxFileState& st) {
    if (!st.inTrack) return;
    st.inTrack = false;
    Write(st, kTrackClose);
}

void HandleRmc(GpxFileState& st, Scanner& scan) {
    uint32_t time = 0, date = 0;
    // An empty time must not stop here: the status behind it can still be void and end the track.
    bool timeRead = scan.IntegerField(&time);
    if (!scan.SkipPast(',')) return;
    // A void fix ends the track whatever the other fields hold: receivers leave them empty.
    if (scan.At() != 'A') {
        EndTrack(st);
        return;
    }
    Coordinate lat, lon;
    if (!timeRead || !CoordinateField(scan, &lat) || !CoordinateField(scan, &lon)) return;
    // Passes the two fields between the longitude and the date; IntegerField then skips the date's
    // own comma.
    if (!scan.SkipPast(',') || !scan.SkipPast(',') || !scan.IntegerField(&date)) return;
    if (!LatitudeInRange(lat) || !LongitudeInRange(lon)) return;
    // The date is ddmmyy and the time hhmmss: 150624 gives day 15, month 6, year 2024.
    if (!DateTimeInRange(2000 + date % 100, date / 100 % 100, date / 10000, time / 10000,
                         time / 100 % 100, time % 100))
        return;
    // Opened only once every check has passed, so that no track is begun without a point to put in
    // it.
    if (!st.inTrack) {
        st.inTrack = true;
        char text[96];
        int n = std::snprintf(text, sizeof text,
                              "<trk>\r\n  <name>Track %u</name>\r\n  <trkseg>\r\n", st.trackNumber);
        ++st.trackNumber;
        Write(st, std::string_view(text, static_cast<size_t>(n)));
    }
    WritePoint(st, lat, lon, date, time);
}

void HandleGga(GpxFileState& st, Scanner& scan) {
    // Eight commas lead to the eighth field after the name; AltitudeField skips the ninth itself.
    for (int i = 0; i < 8; ++i)
        if (!scan.SkipPast(',')) return;
    int32_t dm;
    if (!AltitudeField(scan, &dm)) return;
    st.altitudeDm = dm;
    st.altitudePending = true;
}

}  // namespace

bool GpxWriter::GpxOpen(const std::string& path) {
    // The result of this close is dropped and Opened clears the error, so a caller that needs them
    // calls GpxClose first.
    if (state_.file.IsOpen()) GpxClose();
    platform::File file;
    file.CreateNew(path);
    return Opened(std::move(file));
}

bool GpxWriter::GpxOpen(const platform::HeldFolder& folder, const std::string& name) {
    if (state_.file.IsOpen()) GpxClose();
    platform::File file;
    file.CreateNewIn(folder, name);
    return Opened(std::move(file));
}

bool GpxWriter::Opened(platform::File&& file) {
    state_ = GpxFileState{};
    error_ = platform::IoError{};
    fileId_ = platform::FileId{};
    // Taken before the header is written, so that a file whose header fails can still be
    // identified.
    if (file.IsOpen() && !file.Identity(&fileId_)) fileId_ = platform::FileId{};
    if (!file.IsOpen() || !file.Write(kHeader, sizeof kHeader - 1)) {
        error_ = file.Error();
        return false;
    }
    state_.file = std::move(file);
    return true;
}

void GpxWriter::GpxPutSentence(const char* text, uint32_t length) {
    if (!state_.file.IsOpen() || !text) return;
    const void* zero = std::memchr(text, 0, length);
    size_t n = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : length;
    if (n > kGpxMaxSentence) return;
    Scanner scan(std::string_view(text, n));
    if (scan.StartsWith("$GPRMC")) {
        HandleRmc(state_, scan);
    } else if (scan.StartsWith("$GPGGA")) {
        HandleGga(state_, scan);
    }
}

bool GpxWriter::GpxClose() {
    if (!state_.file.IsOpen()) return true;
    EndTrack(state_);
    Write(state_, kEnd);
    // No flush is tried after a failed write, but the close runs in either case.
    bool ok = !state_.writeFailed && state_.file.Flush();
    if (!state_.file.Close()) ok = false;
    // The error has to be copied before the reset below discards the file that holds it.
    if (!ok) platform::KeepFirstError(&error_, state_.file.Error());
    state_ = GpxFileState{};
    return ok;
}

GpxWriter::~GpxWriter() {
    GpxClose();
}

}  // namespace zopt
