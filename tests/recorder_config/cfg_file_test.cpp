#include "recorder_config/cfg_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "recorder_config/cfg_params.h"
#include "support/child_process.h"
#include "support/fault_table.h"
#include "support/temp_dir.h"
#include "texts/languages.h"

namespace zopt {
namespace {

constexpr int kVsource = 0;
constexpr int kRtcCorr = 178;
constexpr int kTimeZone = 206;
constexpr int kTimer0On = 132;
constexpr int kFieldOrderPal = 214;

class CfgFileTest : public ::testing::Test {
  protected:
    void SetUp() override { CfgResetStoreForTests(); }
    void TearDown() override { CfgResetStoreForTests(); }

    std::string WriteInput(const std::string& text) {
        std::string path = dir_.Join("in.cfg");
        test::WriteFile(path, text);
        return path;
    }

    test::TempDir dir_;
};

std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

bool SameStore(const CfgStore& a, const CfgStore& b) {
    return std::memcmp(a.value, b.value, sizeof a.value) == 0 &&
           std::memcmp(a.osdText, b.osdText, sizeof a.osdText) == 0;
}

TEST_F(CfgFileTest, LineResultsAndEffects) {
    struct Case {
        std::string line;
        int code;
        int param;  // -1: no parameter is looked at
        int32_t value;
    };
    const std::string twoTo32Plus15 = "4294967311";
    const Case cases[] = {
        {"vsource=1", 0, kVsource, 1},
        {"VSOURCE = 1", 0, kVsource, 1},
        {"V SOURCE=1", 0, kVsource, 1},
        {"  VSOURCE  =   1 ; camera", 0, kVsource, 1},
        {"VSOURCE = 1 ;\tcomment may hold anything \x01\xff", 0, kVsource, 1},
        {"; a comment only", 0, kVsource, 0},
        {"", 0, kVsource, 0},
        {"     ", 0, kVsource, 0},
        {"VSOURCE = 2", 4, kVsource, 0},
        {"VSOURCE = -1", 4, kVsource, 0},
        {"VSOURCE", 1, kVsource, 0},
        {"VSOURCE =", 3, kVsource, 0},
        {"VSOURCE = \"1\"", 3, kVsource, 0},
        {"VSOURCE = \"1", 1, kVsource, 0},
        {"VSOURCE = \"1\"2", 1, kVsource, 0},
        {"FOO = 1", 2, -1, 0},
        {"= 1", 2, -1, 0},
        {"RTC_CORR = -5", 0, kRtcCorr, -5},
        {"RTC_CORR = - 5", 0, kRtcCorr, -5},
        {"RTC_CORR = +5", 0, kRtcCorr, 5},
        {"RTC_CORR = -0x5", 3, kRtcCorr, 0},
        {"RTC_CORR = +0x5", 3, kRtcCorr, 0},
        {"RTC_CORR = --5", 3, kRtcCorr, 0},
        {"RTC_CORR = -60", 4, kRtcCorr, 0},
        {"VSOURCE = 0x", 3, kVsource, 0},
        {"VSOURCE = 0b", 3, kVsource, 0},
        {"VSOURCE = +", 3, kVsource, 0},
        {"VSOURCE = 0b1", 0, kVsource, 1},
        {"VSOURCE = 0B2", 3, kVsource, 0},
        {"VSOURCE = 0x1", 0, kVsource, 1},
        {"VSOURCE = 01", 0, kVsource, 1},
        {"TIME_ZONE = 1A", 3, kTimeZone, 15},
        {"TIME_ZONE = 0x1A", 4, kTimeZone, 15},
        {"TIME_ZONE = 0x0a", 0, kTimeZone, 10},
        {"TIME_ZONE = 1.5", 3, kTimeZone, 15},
        {"TIME_ZONE = " + twoTo32Plus15, 0, kTimeZone, 15},
        {"TIME_ZONE = 99999999999999999999", 4, kTimeZone, 15},
        {"TIMER_0_ON = 0xffffffff", 0, kTimer0On, -1},
        {"TIMER_0_ON = 0x100000000", 0, kTimer0On, 0},
        {"TIMER_0_ON = -2147483648", 0, kTimer0On, std::numeric_limits<int32_t>::min()},
        {"TIME_ZONE\t= 3", 1, kTimeZone, 15},
        {"TIME_ZONE = 3\x80", 1, kTimeZone, 15},
        {std::string("TIME_ZONE = 3\0", 14), 1, kTimeZone, 15},
        {"FIELD_ORDER_PAL = 1", 0, kFieldOrderPal, 1},  // inactive rows are read too
    };
    for (const Case& c : cases) {
        CfgResetStoreForTests();
        EXPECT_EQ(CfgParseLine(c.line), c.code) << c.line;
        if (c.param >= 0) {
            EXPECT_EQ(CfgGetParam(c.param), c.value) << c.line;
            for (int i = 0; i < kCfgParamCount; ++i) {
                if (i != c.param) {
                    ASSERT_EQ(CfgGetParam(i), CfgParamDefault(i)) << c.line;
                }
            }
        }
    }
    EXPECT_FALSE(CfgParamActive(kFieldOrderPal, true));
}

TEST_F(CfgFileTest, TextLines) {
    struct Case {
        std::string line;
        int code;
        int slot;
        const char* text;  // expected text of the slot afterwards
    };
    const Case cases[] = {
        {"OSD_STR1 = \" Abc \"", 0, 0, " ABC "},
        {"osd_str2 = \" %d %t\"", 0, 1, " %D %T"},
        {"OSD_STR1 = \"a;b\"", 1, 0, " ZOPT H.264"},
        {"OSD_STR2 = x y", 0, 1, "XY"},
        {"OSD_STR2 = x\"y\"", 0, 1, "X'Y'"},
        {"OSD_STR2 = \"\"", 0, 1, ""},
        {"OSD_STR2 = \"a\"b\"", 1, 1, " %D %T"},
        {"OSD_STR2 = \"a=b\"", 0, 1, "A=B"},
        {"OSD_STR3 = \"x\"", 2, 1, " %D %T"},
        {"OSD_STR1 = \"" + std::string(60, 'x') + "\"", 0, 0,
         "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"},
    };
    for (const Case& c : cases) {
        CfgResetStoreForTests();
        EXPECT_EQ(CfgParseLine(c.line), c.code) << c.line;
        EXPECT_STREQ(CfgGetText(c.slot), c.text) << c.line;
    }
}

TEST_F(CfgFileTest, OnlyTheFirst79CharactersOfALineAreParsed) {
    // The digit at index 78 is read, the one at index 79 is not.
    std::string line = "TIME_ZONE =";
    line.resize(78, ' ');
    EXPECT_EQ(CfgParseLine(line + "12"), 0);
    EXPECT_EQ(CfgGetParam(kTimeZone), 1);
    // A tab beyond the first 79 characters does not spoil the line either.
    EXPECT_EQ(CfgParseLine(line + "2" + std::string(20, ' ') + "\t"), 0);
    EXPECT_EQ(CfgGetParam(kTimeZone), 2);
}

TEST_F(CfgFileTest, DefaultFileMatchesTheReferenceCopy) {
    const std::string golden =
        std::string(ZOPT_SOURCE_DIR) + "/tests/recorder_config/data/default.cfg";
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
    std::string path = dir_.Join("default.cfg");
    ASSERT_TRUE(CfgWritePath(path));
    EXPECT_EQ(test::ReadFile(path), test::ReadFile(golden));
}

TEST_F(CfgFileTest, DefaultFileLines) {
    std::vector<std::string> lines = SplitCrLf(CfgFileText());
    ASSERT_EQ(lines.size(), 137u);
    EXPECT_EQ(lines[0], "VSOURCE = 0");
    EXPECT_EQ(lines[4], "CROP_WIDTH_VS_C = 640");
    EXPECT_EQ(lines[134], "CAM_DENOISE = 6");
    EXPECT_EQ(lines[135], "OSD_STR1 = \" ZOPT H.264\"");
    EXPECT_EQ(lines[136], "OSD_STR2 = \" %D %T\"");
    auto has = [&](const std::string& want) {
        for (const auto& l : lines) {
            if (l == want) return true;
        }
        return false;
    };
    EXPECT_TRUE(has("TIMER_0_ON = 0x7F000000"));
    EXPECT_TRUE(has("TIMER_9_MODE = 0x00000000"));
    EXPECT_TRUE(has("MD_ROI_CFG1 = 0x8114000A"));
    EXPECT_TRUE(has("RTC_CORR = 0"));
    EXPECT_FALSE(has("FIELD_ORDER_PAL = 0"));

    ASSERT_TRUE(CfgOverrideParam(kFieldOrderPal, 1));
    CfgSetParam(kRtcCorr, -7);
    CfgSetParam(kTimer0On, -1);
    lines = SplitCrLf(CfgFileText());
    ASSERT_EQ(lines.size(), 138u);
    EXPECT_TRUE(has("FIELD_ORDER_PAL = 1"));
    EXPECT_TRUE(has("RTC_CORR = -7"));
    EXPECT_TRUE(has("TIMER_0_ON = 0xFFFFFFFF"));
}

TEST_F(CfgFileTest, RoundTripOfEveryRowGivesTheSameBytes) {
    // Every row made active and moved away from its default where its range allows.
    for (int i = 0; i < kCfgParamCount; ++i) {
        int32_t lo = CfgParamMin(i), hi = CfgParamMax(i), def = CfgParamDefault(i);
        int32_t want = def;
        if (lo == std::numeric_limits<int32_t>::min() &&
            hi == std::numeric_limits<int32_t>::max()) {
            want = static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(i * 7919));
        } else if (def < hi) {
            want = def + 1;
        } else if (def > lo) {
            want = def - 1;
        }
        ASSERT_TRUE(CfgOverrideParam(i, want)) << i;
    }
    CfgSetParam(kRtcCorr, -59);
    // The reader upper-cases texts, so upper-case texts come back unchanged.
    CfgSetText(0, " TRIP: 1 = 'A' ");
    CfgSetText(1, std::string(47, 'Z'));
    CfgStore wanted = CfgCurrentStore();
    std::string first = dir_.Join("first.cfg"), second = dir_.Join("second.cfg");
    ASSERT_TRUE(CfgWritePath(first));

    CfgResetValues();
    ASSERT_TRUE(CfgReadPath(first));
    EXPECT_TRUE(SameStore(CfgCurrentStore(), wanted));
    ASSERT_TRUE(CfgWritePath(second));
    EXPECT_EQ(test::ReadFile(first), test::ReadFile(second));
    EXPECT_EQ(SplitCrLf(test::ReadFile(first)).size(), 281u);
}

TEST_F(CfgFileTest, TextsWithCharactersTheFileCannotCarryReadBack) {
    CfgSetText(0, "A \"B\"; C\tD\xc3\xa9");
    std::string stored = CfgGetText(0);
    std::string path = dir_.Join("texts.cfg");
    ASSERT_TRUE(CfgWritePath(path));
    CfgResetValues();
    ASSERT_TRUE(CfgReadPath(path));
    EXPECT_EQ(std::string(CfgGetText(0)), stored);
}

TEST_F(CfgFileTest, ReaderTakesAnyLineEndsCommentsAndLongLines) {
    std::string longLine = "OSD_STR1 = \"LONG\"" + std::string(240, ' ');
    longLine += "VSOURCE = 1";  // beyond the 255th character: must not become a line of its own
    ASSERT_GT(longLine.size(), 255u);
    longLine += std::string(300 - longLine.size(), ' ');
    const std::string text =
        "; recorder settings\r\n"
        "\r\n"
        "   \t TIME_ZONE = 3 ; comment\n"
        "RTC_CORR=-5\r"
        "KEYLOCK = 5\n\r"
        "\n\n  osd_str2 = unquoted text\r\n" +
        longLine + "\r\n" +
        "CAM_DENOISE = 99\n"  // out of range: ignored
        "BAD LINE\n"
        "DST = 1";  // no line end at the end of the file
    ASSERT_TRUE(CfgReadPath(WriteInput(text)));
    EXPECT_EQ(CfgGetParam(kTimeZone), 3);
    EXPECT_EQ(CfgGetParam(kRtcCorr), -5);
    EXPECT_EQ(CfgGetParam(212), 5);
    EXPECT_EQ(CfgGetParam(207), 1);
    EXPECT_EQ(CfgGetParam(213), 6);
    EXPECT_EQ(CfgGetParam(kVsource), 0);
    EXPECT_STREQ(CfgGetText(0), "LONG");
    EXPECT_STREQ(CfgGetText(1), "UNQUOTEDTEXT");
}

TEST_F(CfgFileTest, ReadingChangesOnlyWhatTheFileNames) {
    CfgSetParam(kTimeZone, 7);  // not a default: the read must not reset first
    ASSERT_TRUE(CfgReadPath(WriteInput("VSOURCE = 1\r\nVSOURCE = 5\r\n")));
    for (int i = 0; i < kCfgParamCount; ++i) {
        int32_t want = i == kVsource ? 1 : i == kTimeZone ? 7 : CfgParamDefault(i);
        EXPECT_EQ(CfgGetParam(i), want) << i;
    }
    EXPECT_STREQ(CfgGetText(0), " ZOPT H.264");
    EXPECT_FALSE(CfgParamActive(kFieldOrderPal, true));
}

TEST_F(CfgFileTest, FailedReadsLeaveTheStoreAsItWas) {
    CfgSetParam(kTimeZone, 7);
    CfgStore before = CfgCurrentStore();
    EXPECT_FALSE(CfgReadPath(dir_.Join("missing.cfg")));
    EXPECT_FALSE(CfgReadFolder(dir_.Path() + "/"));  // no file of that name there
    EXPECT_FALSE(CfgReadPath(dir_.Path()));          // a folder cannot be read as a file
    EXPECT_FALSE(CfgReadPath(""));
    EXPECT_TRUE(SameStore(CfgCurrentStore(), before));
}

TEST_F(CfgFileTest, FolderFormAppendsTheFileName) {
    CfgSetParam(kTimeZone, 9);
    const std::string folder = dir_.Path() + "/";
    ASSERT_TRUE(CfgWriteFolder(folder));
    EXPECT_TRUE(std::filesystem::exists(dir_.Join(kCfgFileName)));
    CfgResetValues();
    ASSERT_TRUE(CfgReadFolder(folder));
    EXPECT_EQ(CfgGetParam(kTimeZone), 9);
}

// A card mounted deep in the file system, or under folder names in another script, has a long
// path: the file is found, read and written there as anywhere else.
TEST_F(CfgFileTest, LongFolderPathsAreReadAndWritten) {
    struct Case {
        const char* what;
        std::string component;  // repeated as nested folders
        int depth;
    };
    std::string cyrillic;
    for (int i = 0; i < 65; ++i) cyrillic += "\xD0\xB6";  // 65 letters, 130 bytes
    const Case cases[] = {
        {"240 bytes", std::string(59, 'f'), 4},
        {"4000 bytes", std::string(199, 'f'), 20},
        {"130 Cyrillic letters", cyrillic, 2},
    };
    for (const Case& c : cases) {
        std::string folder = dir_.Path();
        for (int i = 0; i < c.depth; ++i) folder += "/" + c.component;
        std::filesystem::create_directories(folder);
        folder += "/";
        ASSERT_GE(folder.size(), 240u) << c.what;
        CfgResetStoreForTests();
        CfgSetParam(kTimeZone, 9);
        EXPECT_TRUE(CfgWriteFolder(folder)) << c.what;
        CfgResetValues();
        test::WriteFile(folder + "other.cfg", "VSOURCE = 1\r\n");
        EXPECT_TRUE(CfgReadFolder(folder)) << c.what;
        EXPECT_TRUE(CfgReadPath(folder + "other.cfg")) << c.what;
        EXPECT_EQ(CfgGetParam(kTimeZone), 9) << c.what;
        EXPECT_EQ(CfgGetParam(kVsource), 1) << c.what;
    }
}

// A settings file is a few KiB. A file far larger (a damaged card's file system, another file
// under that name) is refused with its reason before it is read, however large it is.
TEST_F(CfgFileTest, FilesFarLargerThanASettingsFileAreRefusedAtOnce) {
    struct Case {
        const char* what;
        uint64_t size;
        bool read;
    };
    const Case cases[] = {
        {"the largest taken", kCfgFileMaxSize, true},
        {"one byte more", kCfgFileMaxSize + 1, false},
        {"4 GiB", uint64_t{4} << 30, false},
    };
    const std::string path = dir_.Join(kCfgFileName);
    for (const Case& c : cases) {
        // The file begins with a valid line; the rest is a hole that reads as zero bytes.
        test::WriteFile(path, "VSOURCE = 1\r\n");
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.size)), 0) << c.what;
        CfgResetStoreForTests();
        platform::IoError error;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(CfgReadPath(path, &error), c.read) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << c.what;
        EXPECT_EQ(CfgGetParam(kVsource), c.read ? 1 : 0) << c.what;
        if (!c.read) {
            EXPECT_EQ(error.Message(), "cannot read " + path + ": File too large") << c.what;
        }
    }
}

// Lines the reader refuses are counted and the first is told, by its number in the file (blank
// and comment lines count, whatever the line ends), so that a user can find it.
TEST_F(CfgFileTest, RefusedLinesAreToldByTheFirstAndTheirCount) {
    struct Case {
        const char* what;
        std::string text;
        int count;
        int firstLine;
        int firstCode;
        std::string detail;  // after "PATH: "
    };
    const Case cases[] = {
        {"all taken", "; settings\r\n\r\nVSOURCE = 1\r\n", 0, 0, kCfgLineApplied, ""},
        {"unknown key", "VSOURCE = 1\r\nFOO = 1\r\n", 1, 2, kCfgLineUnknownKey,
         "line 2: unknown key: FOO = 1"},
        {"several, CR LF", "\r\n; x\r\n  VSOURCE = 7\r\nBAR\r\nFOO = 1\r\n", 3, 3,
         kCfgLineOutOfRange, "line 3: value out of range: VSOURCE = 7 (3 lines refused)"},
        {"CR only", "VSOURCE = 1\rTIME_ZONE = x\r", 1, 2, kCfgLineBadValue,
         "line 2: bad value: TIME_ZONE = x"},
        {"LF only, no end", "\n\n\nVSOURCE", 1, 4, kCfgLineSyntax, "line 4: syntax error: VSOURCE"},
        {"characters the box cannot show", "VSOURCE\t= \x01\xD0\xB6", 1, 1, kCfgLineSyntax,
         "line 1: syntax error: VSOURCE?= ???"},
        // Its "=" lies past the 79 characters the parser looks at.
        {"a long line, cut", "FOO" + std::string(100, 'x') + " = 1", 1, 1, kCfgLineSyntax,
         "line 1: syntax error: FOO" + std::string(76, 'x')},
    };
    const std::string path = WriteInput("");
    for (const Case& c : cases) {
        test::WriteFile(path, c.text);
        CfgResetStoreForTests();
        CfgLineFaults faults;
        EXPECT_TRUE(CfgReadPath(path, nullptr, &faults)) << c.what;
        EXPECT_EQ(faults.count, c.count) << c.what;
        EXPECT_EQ(faults.firstLine, c.firstLine) << c.what;
        EXPECT_EQ(faults.firstCode, c.firstCode) << c.what;
        EXPECT_EQ(faults.Message(), c.detail.empty() ? "" : path + ": " + c.detail) << c.what;
    }
    // The good lines of a file with faults are taken all the same.
    test::WriteFile(path, "FOO = 1\r\nVSOURCE = 1\r\n");
    CfgResetStoreForTests();
    CfgLineFaults faults;
    EXPECT_TRUE(CfgReadPath(path, nullptr, &faults));
    EXPECT_EQ(CfgGetParam(kVsource), 1);
}

// The window shows the faults in its language; the file's own text stays as it is.
TEST_F(CfgFileTest, RefusedLinesAreToldInTheCurrentLanguage) {
    struct Case {
        std::string text;
        std::string detail;  // after "PATH: "
    };
    const Case cases[] = {
        {"FOO = 1\r\n", "строка 1: неизвестный ключ: FOO = 1"},
        {"\r\nVSOURCE = 7\r\nBAR\r\n",
         "строка 2: значение вне допустимого диапазона: VSOURCE = 7 (отклонено строк: 2)"},
        {"TIME_ZONE = x", "строка 1: неверное значение: TIME_ZONE = x"},
        {"VSOURCE", "строка 1: синтаксическая ошибка: VSOURCE"},
    };
    test::TempDir noLanguageFiles;
    LangResetForTests();
    LangScan(noLanguageFiles.Path());
    LangSelect(1);
    const std::string path = WriteInput("");
    for (const Case& c : cases) {
        test::WriteFile(path, c.text);
        CfgLineFaults faults;
        EXPECT_TRUE(CfgReadPath(path, nullptr, &faults)) << c.detail;
        EXPECT_EQ(faults.Message(), path + ": " + c.detail);
    }
    LangResetForTests();
}

TEST_F(CfgFileTest, FailedSavesKeepTheOldFile) {
    const std::string path = dir_.Join(kCfgFileName);
    test::WriteFile(path, "OLD\r\n");
    EXPECT_FALSE(CfgWritePath(dir_.Join("missing/") + kCfgFileName));
    EXPECT_FALSE(CfgWriteFolder(dir_.Join("missing/")));
    EXPECT_FALSE(CfgWritePath(""));

    // A folder where the file should be: refused, and the folder and its content stay.
    const std::string blocked = dir_.Join("blocked");
    std::filesystem::create_directory(blocked);
    test::WriteFile(blocked + "/keep", "x");
    EXPECT_FALSE(CfgWritePath(blocked));
    EXPECT_EQ(test::ReadFile(blocked + "/keep"), "x");

    EXPECT_EQ(test::ReadFile(path), "OLD\r\n");
    // Only the old file and the folder are left: no temporary file stays behind.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2);

    // A save that works replaces the file and keeps its permissions.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(CfgWritePath(path));
    EXPECT_EQ(test::ReadFile(path), CfgFileText());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace zopt

namespace zopt {
namespace {

// Every file operation of a save made to fail in turn: the failure is told with its reason and
// the old file stays whole; reading fails with its reason and changes nothing.
TEST_F(CfgFileTest, EveryFailedStepIsToldAndKeepsTheOldFile) {
    const std::string path = dir_.Join(kCfgFileName);
    CfgSetParam(kTimeZone, 5);
    test::FailEachOperation(
        [&] { test::WriteFile(path, "OLD\r\n"); },
        [&](platform::IoError* error) { return CfgWritePath(path, error); },
        test::ReplacedInOneStep(dir_.Path(), path, "OLD\r\n", CfgFileText(), {kCfgFileName}));

    test::WriteFile(path, "TIME_ZONE = 3\r\n");
    const CfgStore before = CfgCurrentStore();
    test::FailEachOperation([] {},
                            [&](platform::IoError* error) {
                                CfgSetParam(kTimeZone, 5);
                                return CfgReadPath(path, error);
                            },
                            [&](const test::FaultRun& run, uint64_t) {
                                EXPECT_FALSE(run.ok);
                                EXPECT_EQ(run.error.path, path);
                                EXPECT_EQ(run.error.code, EIO);
                                EXPECT_TRUE(SameStore(CfgCurrentStore(), before));
                            });
}

// A named pipe in place of the file is refused at once: neither read nor replaced.
TEST_F(CfgFileTest, NamedPipeIsNeitherReadNorReplaced) {
    const std::string pipe = dir_.Join(kCfgFileName);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const int result = test::RunInChildWithin(20, [&] {
        platform::IoError readError, writeError;
        bool read = CfgReadPath(pipe, &readError);
        bool written = CfgWritePath(pipe, &writeError);
        return (read ? 1 : 0) | (written ? 2 : 0) |
               (readError.code == platform::kErrorNotRegularFile ? 4 : 0) |
               (writeError.code == platform::kErrorNotRegularFile ? 8 : 0);
    });
    EXPECT_EQ(result, 4 | 8);
    struct stat st {};
    ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace zopt
