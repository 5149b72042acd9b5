/*
 * Checks how a mask, a record's figures and a part number become an output file name. The first
 * two tests run tables of masks and changed records through MakeOutputNameIn with an explicit
 * folder, each starting from the same sample record. The last test takes the folder from the
 * global Ini instead, so it sets that pointer itself before each group of calls.
 */
#include "recordings/output_names.h"

#include <gtest/gtest.h>

#include "settings/program_settings.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

// A Loop 1 record of 05.03.09, 14:07:02.
RecordInfo SampleRecord() {
    RecordInfo r;
    // Day, month, year, while the time below runs seconds, minutes, hours: %D gives 090305 and %T
    // gives 140702.
    r.Date = {5, 3, 9, 0};
    r.Time = {2, 7, 14, 0};
    // The 999 ms are cut off, not rounded up to 1:02:04; likewise 512999 below gives 512K.
    r.LengthMs = 3723999;  // 1:02:03
    r.Width = 1280;
    r.Height = 720;
    r.FramePeriod = 3600;
    r.VideoBitrate = 512999;
    r.AudioBitrate = 64000;
    r.Flags = 1;
    r.Content = 2;  // audio only: %F and %B still give the stored figures
    return r;
}

TEST(OutputNamesTest, MaskLetters) {
    struct Case {
        const char* mask;
        uint32_t part;
        const char* want;
    };
    // The byte escapes stand in literals of their own because a hex escape takes every hex digit
    // that follows: the b or D behind it would otherwise become part of the escape.
    const Case cases[] = {
        {"%D_%T", 0, "/out/D090305_T140702_P0.mp4"},
        {"%D_%T", 1, "/out/D090305_T140702_P1.mp4"},
        {"rec%X%%-%R", 0, "/out/rec-C1_P0.mp4"},  // unknown letters and %% add nothing
        {"", 0, "/out/_P0.mp4"},
        {"abc%", 0, "/out/abc_P0.mp4"},  // a trailing % ends the mask
        // A % takes the whole character after it, however many bytes it has.
        {"a%\xD0\x96"
         "b",
         0, "/out/ab_P0.mp4"},
        {"a%\xE2\x82\xAC%\xF0\x9F\x93\xB7"
         "b",
         0, "/out/ab_P0.mp4"},
        {"\xD0\x96%D", 0,
         "/out/\xD0\x96"
         "D090305_P0.mp4"},
        {"a%\xD0", 0, "/out/a_P0.mp4"},  // a lead byte cut off at the end
        {"%L", 0, "/out/L010203_P0.mp4"},
        {"%S-%F-%B", 0, "/out/S1280x720-F25-B512K-64K_P0.mp4"},
        {"%d%t%1x", 12, "/out/x_P12.mp4"},  // lower case letters and digits add nothing
        {"%D%D", 4294967295u, "/out/D090305D090305_P4294967295.mp4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeOutputNameIn("/out/", c.mask, SampleRecord(), c.part, "mp4"), c.want)
            << c.mask;
    }
}

TEST(OutputNamesTest, FiguresOfTheRecord) {
    struct Case {
        const char* name;
        void (*change)(RecordInfo&);
        const char* mask;
        const char* want;
    };
    // 90000 / 3003 is 29.97, so F30 shows that the frame rate is rounded to the nearest whole
    // number. In 0x92 only the low bits choose C2; the 0x90 does not count.
    const Case cases[] = {
        {"100 hours and more", [](RecordInfo& r) { r.LengthMs = 360000000; }, "%L", "L1000000"},
        {"period 3003", [](RecordInfo& r) { r.FramePeriod = 3003; }, "%F", "F30"},
        {"period 3000", [](RecordInfo& r) { r.FramePeriod = 3000; }, "%F", "F30"},
        {"period 0", [](RecordInfo& r) { r.FramePeriod = 0; }, "%F", "F0"},
        {"Linear", [](RecordInfo& r) { r.Flags = 0x08; }, "%R", "LIN"},
        {"Loop 2", [](RecordInfo& r) { r.Flags = 0x92; }, "%R", "C2"},
        {"mode 3", [](RecordInfo& r) { r.Flags = 3; }, "%R", ""},
        {"mode 7", [](RecordInfo& r) { r.Flags = 7; }, "%R", ""},
    };
    for (const Case& c : cases) {
        RecordInfo r = SampleRecord();
        c.change(r);
        EXPECT_EQ(MakeOutputNameIn("", c.mask, r, 0, "gpx"), std::string(c.want) + "_P0.gpx")
            << c.name;
    }
}

TEST(OutputNamesTest, OutputFolderOfTheSettings) {
    test::TempDir dir;
    Ini = nullptr;
    EXPECT_EQ(MakeMp4Name("%T", SampleRecord(), 0), "T140702_P0.mp4");
    {
        TIni settings(dir.Join("settings.ini"));
        // Set without a trailing slash, yet the names below have one between folder and file.
        settings.SetOutPath("/media/out");
        Ini = &settings;
        EXPECT_EQ(MakeMp4Name("%T", SampleRecord(), 2), "/media/out/T140702_P2.mp4");
        EXPECT_EQ(MakeGpxName("%T", SampleRecord(), 2), "/media/out/T140702_P2.gpx");
        // Cleared while settings still exists, since the global would otherwise point to a
        // destroyed object.
        Ini = nullptr;
    }
}

}  // namespace
}  // namespace zopt
