/*
 * Feeds NMEA sentences to the GPX writer and compares the finished file with text built here, byte
 * for byte. A valid RMC fix opens a track if none is open and adds a point, a void one closes the
 * track, and a GGA altitude waits for the next point. Further tests validate files with xmllint,
 * check which opens are refused, and make each file operation fail in turn. The writer's calls run
 * from GpxOpen through GpxPutSentence to GpxClose, and errors are read from GpxLastError.
 */
#include "export/gpx_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mp4_test_support.h"
#include "support/fault_table.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

// BodyAfter compares this text exactly, so the CRLF line ends and the blank last line count as
// much as the elements do.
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
const char kEnd[] = "</gpx>\r\n";

std::string TrackOpen(int n) {
    return "<trk>\r\n  <name>Track " + std::to_string(n) + "</name>\r\n  <trkseg>\r\n";
}
const std::string kTrackClose = "  </trkseg>\r\n</trk>\r\n\r\n";

// The altitude stands before the time because the GPX schema fixes the order of a point's
// children. An empty ele leaves the element out altogether.
std::string Point(const std::string& lat, const std::string& lon, const std::string& time,
                  const std::string& ele = "") {
    return "  <trkpt lat=\"" + lat + "\" lon=\"" + lon + "\">\r\n" +
           (ele.empty() ? "" : "    <ele>" + ele + "</ele>\r\n") + "    <time>" + time +
           "</time>\r\n  </trkpt>\r\n";
}

// The time that Rmc's default fields give: 123519 is 12:35:19, and 230394 is day 23, month 03,
// year 94, which the writer places in 2094.
const char kTime[] = "2094-03-23T12:35:19Z";

// lat and lon each fill two fields, the number and its hemisphere, as in "4807.038,N". The ending
// *6A stays the same whatever the fields hold, so the cases do not depend on a matching checksum.
std::string Rmc(const std::string& status, const std::string& lat, const std::string& lon,
                const std::string& time = "123519", const std::string& date = "230394") {
    return "$GPRMC," + time + "," + status + "," + lat + "," + lon + ",022.4,084.4," + date +
           ",003.1,W*6A";
}
// altitude brings its unit along after a comma, as in "545.4,M"; the 46.9,M that follows is a
// separate pair of fields.
std::string Gga(const std::string& altitude) {
    return "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9," + altitude + ",46.9,M,,*47";
}

// The fixture is the writer under test, so that the cases call it as the demultiplexer does.
class GpxWriterTest : public ::testing::Test, protected GpxWriter {
  protected:
    // The file's text between the header and the end, after the sentences.
    std::string BodyAfter(const std::vector<std::string>& sentences) {
        // GpxOpen refuses a path that already exists, so without this removal only the first body
        // of a test could be written.
        std::filesystem::remove(path_);  // the file of the body before
        EXPECT_TRUE(GpxOpen(path_));
        for (const auto& s : sentences) GpxPutSentence(s.data(), uint32_t(s.size()));
        EXPECT_TRUE(GpxClose());
        std::string text = test::ReadFile(path_);
        // The length check has to come before the comparison of the end. In a text shorter than
        // the end, text.size() - end.size() would wrap to a huge position and compare would throw.
        // A malformed file is returned whole, so that the failed expectation shows its text.
        const std::string header = kHeader, end = kEnd;
        if (text.compare(0, header.size(), header) != 0 ||
            text.size() < header.size() + end.size() ||
            text.compare(text.size() - end.size(), end.size(), end) != 0)
            return "malformed file: " + text;
        return text.substr(header.size(), text.size() - header.size() - end.size());
    }

    test::TempDir dir_;
    std::string path_ = dir_.Join("track.gpx");
};

TEST_F(GpxWriterTest, SentencesGiveTracksAndPoints) {
    // Degrees and minutes become decimal degrees: 4807.038 is 48 + 7.038 / 60 = 48.117300, and
    // 01131.000 is 11 + 31 / 60 = 11.5166667, which is cut, not rounded, to 11.516666.
    const std::string p1 = Point("48.117300", "11.516666", kTime);
    struct Case {
        const char* what;
        std::vector<std::string> sentences;
        std::string body;
    };
    // Several rows sit right on a limit. Minutes 7.03812 are cut to 7.0381 and give 48.117301,
    // where the uncut value would give 48.117302. An altitude of -0.4 has a whole part of zero, so
    // its sign cannot come from that part. Latitude 90 is allowed, but longitude 180 only as west,
    // since the schema excludes +180. The fix followed by 300 blanks is 368 bytes and is dropped,
    // while the same text with a zero byte after the fix counts only up to that byte.
    const Case cases[] = {
        {"no sentences", {}, ""},
        {"one fix", {Rmc("A", "4807.038,N", "01131.000,E")}, TrackOpen(1) + p1 + kTrackClose},
        {"south and west",
         {Rmc("A", "3345.600,S", "0030.000,W")},
         TrackOpen(1) + Point("-33.760000", "-0.500000", kTime) + kTrackClose},
        {"fraction cut to four digits",
         {Rmc("A", "4807.03812,N", "01131.000,e")},
         TrackOpen(1) + Point("48.117301", "11.516666", kTime) + kTrackClose},
        {"altitude attached once",
         {Gga("545.4,M"), Rmc("A", "4807.038,N", "01131.000,E"),
          Rmc("A", "4807.038,N", "01131.000,E")},
         TrackOpen(1) + Point("48.117300", "11.516666", kTime, "545.4") + p1 + kTrackClose},
        {"altitude cut to decimetres",
         {Gga("12.34,m"), Rmc("A", "4807.038,N", "01131.000,E")},
         TrackOpen(1) + Point("48.117300", "11.516666", kTime, "12.3") + kTrackClose},
        {"negative altitude keeps its sign",
         {Gga("-0.4,M"), Rmc("A", "4807.038,N", "01131.000,E")},
         TrackOpen(1) + Point("48.117300", "11.516666", kTime, "-0.4") + kTrackClose},
        {"later altitude replaces pending",
         {Gga("1.0,M"), Gga("-21.5,M"), Rmc("A", "4807.038,N", "01131.000,E")},
         TrackOpen(1) + Point("48.117300", "11.516666", kTime, "-21.5") + kTrackClose},
        {"altitude in feet ignored",
         {Gga("545.4,F"), Rmc("A", "4807.038,N", "01131.000,E")},
         TrackOpen(1) + p1 + kTrackClose},
        {"empty altitude ignored",
         {Gga(",M"), Rmc("A", "4807.038,N", "01131.000,E")},
         TrackOpen(1) + p1 + kTrackClose},
        {"void fix closes, next valid opens track 2",
         {Rmc("A", "4807.038,N", "01131.000,E"), Rmc("V", "4807.038,N", "01131.000,E"),
          Rmc("A", "4807.038,N", "01131.000,E")},
         TrackOpen(1) + p1 + kTrackClose + TrackOpen(2) + p1 + kTrackClose},
        {"void fix with empty fields closes",
         {Rmc("A", "4807.038,N", "01131.000,E"), "$GPRMC,,V,,,,,,,,,,N*53"},
         TrackOpen(1) + p1 + kTrackClose},
        {"void fixes outside a track write nothing",
         {Rmc("V", "4807.038,N", "01131.000,E"), "$GPRMC,,V,,,,,,,,,,N"},
         ""},
        {"time with fraction",
         {Rmc("A", "4807.038,N", "01131.000,E", "123519.00")},
         TrackOpen(1) + p1 + kTrackClose},
        {"other sentences ignored",
         {"$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39", "$GNRMC,123519,A,4807.038,N"},
         ""},
        // Sentences that do not parse add no point (never one at 0,0) and open no track.
        {"empty latitude", {Rmc("A", ",N", "01131.000,E")}, ""},
        {"missing hemisphere", {Rmc("A", "4807.038,X", "01131.000,E")}, ""},
        {"missing date", {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4"}, ""},
        {"empty time", {Rmc("A", "4807.038,N", "01131.000,E", "")}, ""},
        {"point of a later field not borrowed",
         {Rmc("A", "4807,N", "01131.000,E")},
         TrackOpen(1) + Point("48.116666", "11.516666", kTime) + kTrackClose},
        {"garbage in a number", {Rmc("A", "48x7.038,N", "01131.000,E")}, ""},
        // Values outside the schema's ranges are not written.
        {"minutes of 60", {Rmc("A", "4860.000,N", "01131.000,E")}, ""},
        {"latitude over 90", {Rmc("A", "9000.001,N", "01131.000,E")}, ""},
        {"latitude of 90",
         {Rmc("A", "9000.000,S", "01131.000,E")},
         TrackOpen(1) + Point("-90.000000", "11.516666", kTime) + kTrackClose},
        {"longitude of 180 east", {Rmc("A", "4807.038,N", "18000.000,E")}, ""},
        {"longitude of 180 west",
         {Rmc("A", "4807.038,N", "18000.000,W")},
         TrackOpen(1) + Point("48.117300", "-180.000000", kTime) + kTrackClose},
        {"hour 24", {Rmc("A", "4807.038,N", "01131.000,E", "240000")}, ""},
        {"31st of February", {Rmc("A", "4807.038,N", "01131.000,E", "123519", "310294")}, ""},
        {"29th of February of a leap year",
         {Rmc("A", "4807.038,N", "01131.000,E", "000000", "290296")},
         TrackOpen(1) + Point("48.117300", "11.516666", "2096-02-29T00:00:00Z") + kTrackClose},
        {"month 13", {Rmc("A", "4807.038,N", "01131.000,E", "123519", "011394")}, ""},
        {"sentence over 255 bytes",
         {Rmc("A", "4807.038,N", "01131.000,E") + std::string(300, ' ')},
         ""},
        {"text ends at a zero byte",
         {Rmc("A", "4807.038,N", "01131.000,E") + std::string(1, '\0') + std::string(300, ' ')},
         TrackOpen(1) + p1 + kTrackClose},
    };
    // All cases run on the fixture's one writer, so a track or altitude left over from one case
    // would show up in the next.
    for (const auto& c : cases) EXPECT_EQ(BodyAfter(c.sentences), c.body) << c.what;
}

TEST_F(GpxWriterTest, WrittenFilesValidateAgainstTheSchema) {
    ASSERT_TRUE(test::ToolAvailable("xmllint")) << "xmllint is needed";
    const std::string schema = std::string(ZOPT_SOURCE_DIR) + "/tests/export/data/gpx-1.1.xsd";
    // The last file gathers extremes: a latitude that shrinks to -0.000016, a zero longitude
    // marked west, the pole, and 17959.999 east, which becomes 179.999983 and stays just below the
    // limit. Latitude 91 and second 60 are there to check that bad input does not lead to text the
    // schema rejects.
    const std::vector<std::vector<std::string>> files = {
        {},
        {Rmc("V", "4807.038,N", "01131.000,E")},
        {Gga("-12.5,M"), Rmc("A", "0000.001,S", "00000.000,W"), Rmc("V", "", ""),
         Rmc("A", "9000.000,N", "17959.999,E"), Gga("545.4,M"),
         Rmc("A", "4807.038,N", "18000.000,W", "235959", "291200"), Rmc("A", "9100.000,N", "0,E"),
         Rmc("A", "4807.038,N", "01131.000,E", "000060")},
    };
    for (size_t i = 0; i < files.size(); ++i) {
        // Only the file left at path_ matters here, so the returned body is dropped. The file
        // stays until the next call removes it.
        BodyAfter(files[i]);
        int status;
        // RunCommand captures standard output only; 2>&1 brings the validator's messages into the
        // failure text.
        std::string out = test::RunCommand(
            "xmllint --noout --schema '" + schema + "' '" + path_ + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << "file " << i << ": " << out;
    }
}

TEST_F(GpxWriterTest, ClosedWriterIgnoresSentencesAndMissingFolderFails) {
    const std::string s = Rmc("A", "4807.038,N", "01131.000,E");
    // With no file open, a sentence is ignored and closing succeeds, because there is nothing that
    // could have failed.
    GpxPutSentence(s.data(), uint32_t(s.size()));
    EXPECT_TRUE(GpxClose());
    EXPECT_FALSE(GpxOpen(dir_.Join("missing/track.gpx")));
    EXPECT_FALSE(GpxIsOpen());
    // A file that is there is never written, whatever it holds.
    test::WriteFile(path_, "complete");
    EXPECT_FALSE(GpxOpen(path_));
    // The code tells this refusal apart from other failed opens, and the file's content must
    // survive both the refusal and the sentence that follows it.
    EXPECT_EQ(GpxLastError().code, EEXIST);
    EXPECT_FALSE(GpxIsOpen());
    EXPECT_EQ(test::ReadFile(path_), "complete");
    GpxPutSentence(s.data(), uint32_t(s.size()));
    EXPECT_TRUE(GpxClose());
}

TEST_F(GpxWriterTest, TrackNumbersStartAfreshInEachFile) {
    const std::string fix = Rmc("A", "4807.038,N", "01131.000,E");
    const std::string p1 = Point("48.117300", "11.516666", kTime);
    // This file ends in its second track, so a counter that was not reset would number the next
    // file's track 3.
    BodyAfter({fix, Rmc("V", "", ""), fix});
    // The altitude is still waiting when this file closes. The next expected point has no ele, so
    // closing or reopening must discard it.
    EXPECT_EQ(BodyAfter({Gga("1.0,M")}), "");
    EXPECT_EQ(BodyAfter({fix}), TrackOpen(1) + p1 + kTrackClose);
}

}  // namespace
}  // namespace zopt

namespace zopt {
namespace {

// Every file operation of a track made to fail in turn: opening or closing reports it, with the
// file's path and the system's reason. Each run has a writer of its own, as each conversion has.
TEST_F(GpxWriterTest, EveryFailedStepIsToldWithItsReason) {
    const std::vector<std::string> sentences = {Gga("545.4"), Rmc("A", "4807.038,N", "01131.000,E"),
                                                Rmc("V", "4807.038,N", "01131.000,E"),
                                                Rmc("A", "4807.038,N", "01131.000,E")};
    std::optional<GpxWriter> writer;
    test::FailEachOperation(
        [&] {
            // Replacing the writer destroys the one before, so no error or open file carries over.
            // The track is removed afterwards, since a leftover would make GpxOpen fail for its
            // existence and hide the planned fault.
            writer.emplace();
            std::filesystem::remove(path_);
        },
        [&](platform::IoError* error) {
            GpxWriter& w = *writer;
            bool opened = w.GpxOpen(path_);
            // The run goes on after a failed open, which also shows that sentences are harmless
            // then. A write that fails here returns nothing to the caller, so GpxClose has to
            // report it.
            for (const auto& s : sentences) w.GpxPutSentence(s.data(), uint32_t(s.size()));
            // The result is kept in a variable so that closing happens even when opening failed;
            // opened && w.GpxClose() would skip it.
            bool closed = w.GpxClose();
            *error = w.GpxLastError();
            return opened && closed;
        },
        [&](const test::FaultRun& run, uint64_t) {
            EXPECT_FALSE(run.ok);
            test::ExpectToldWithReason(run, path_);
            // A failed run must not leave the writer holding a file, whichever operation failed.
            EXPECT_FALSE(writer->GpxIsOpen());
        });
}

}  // namespace
}  // namespace zopt
