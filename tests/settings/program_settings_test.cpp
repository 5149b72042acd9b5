/*
 * Follows a settings object through its life: construction reads the file or falls back to
 * defaults, setters normalise folders and derive the card fields, and Save or the destructor
 * writes the section back. Tests that inspect the saved file therefore either call Save or let the
 * object's scope end first. The remaining cases cover the default path, a reader thread running
 * against a setter, and saves that fail.
 */
#include "settings/program_settings.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/ini_file.h"
#include "support/fault_table.h"
#include "support/temp_dir.h"

namespace zopt {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(ProgramSettings, NoFileGivesDefaultsAndShutDownWritesAllKeys) {
    TempDir dir;
    std::string path = dir.Join("cfg/zopt_h264_v1.ini");  // the folder does not exist yet
    {
        // Nothing in this scope calls Save, so the file compared below can only come from the
        // destructor, which must also create the cfg folder.
        TIni ini(path);
        EXPECT_EQ(ini.Language, 0);
        EXPECT_EQ(ini.InPath(), "");
        EXPECT_EQ(ini.OutPath(), "");
        EXPECT_EQ(ini.FileMask(), "%D_%T");
        EXPECT_EQ(ini.MaxFileLen, 1992294400u);
        EXPECT_FALSE(ini.AutoScan);
        EXPECT_TRUE(ini.GpsExtract);
        EXPECT_TRUE(ini.ShowConverted);
        EXPECT_EQ(ini.CardDrive, -1);
        EXPECT_FALSE(ini.CardIsRoot);
    }
    EXPECT_EQ(ReadFile(path),
              "[ZOPT-H264_V1]\nLANGUAGE=0\nIN_PATH=\nOUT_PATH=\nFILE_MASK=%D_%T\n"
              "MAX_FILE_LEN=1992294400\nAUTOSCAN=0\nGPS_EXTRACT=1\nSHOW_CONVERTED=1\n");
}

TEST(ProgramSettings, SizeLimitIsClampedAndBadValuesGiveDefaults) {
    struct Case {
        const char* value;
        uint32_t want;
    };
    // The ceiling and the default are the same number, so oversized, negative and unreadable
    // values all end at 1992294400. Hexadecimal is accepted in two spellings: 0x1000 gives 4096
    // and $20 gives 32.
    const Case cases[] = {
        {"1992294401", 1992294400u},
        {"2147483647", 1992294400u},
        {"-1", 1992294400u},
        {"0", 0u},  // kept: the conversion guards a limit too small for one box
        {"1000", 1000u},
        {"0x1000", 4096u},
        {"$20", 32u},
        {"lots", 1992294400u},
        {"99999999999", 1992294400u},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // Section and key are in lower case although they are saved in upper case, so the rows
        // expecting something other than the default also show that lookup ignores case.
        WriteFile(dir.Join("s.ini"), std::string("[zopt-h264_v1]\nmax_file_len=") + c.value + "\n");
        TIni ini(dir.Join("s.ini"));
        EXPECT_EQ(ini.MaxFileLen, c.want) << c.value;
    }
}

TEST(ProgramSettings, ReadsEveryKeyAndKeepsOtherSectionsOnSave) {
    TempDir dir;
    std::string path = dir.Join("s.ini");
    WriteFile(path,
              "[Mine]\nx=1\n[ZOPT-H264_V1]\nLANGUAGE=1\nIN_PATH=/media/card\n"
              "OUT_PATH=/home/u/video/\nFILE_MASK=rec_%R\nAUTOSCAN=7\nGPS_EXTRACT=0\n"
              "SHOW_CONVERTED=0\n");
    {
        TIni ini(path);
        EXPECT_EQ(ini.Language, 1);
        // Folders from the file get their separator, so names appended to them land inside.
        EXPECT_EQ(ini.InPath(), "/media/card/");
        EXPECT_EQ(ini.OutPath(), "/home/u/video/");
        EXPECT_EQ(ini.FileMask(), "rec_%R");
        // The file holds 7; a non-zero number reads as true and is written back as 1, which the
        // last check confirms.
        EXPECT_TRUE(ini.AutoScan);
        EXPECT_FALSE(ini.GpsExtract);
        EXPECT_FALSE(ini.ShowConverted);
        ini.SetFileMask("");
        ini.Language = 3;
        EXPECT_TRUE(ini.Save());
    }
    platform::IniFile file(path);
    EXPECT_EQ(file.ReadInteger("Mine", "x", 0), 1);
    EXPECT_EQ(file.ReadInteger("ZOPT-H264_V1", "LANGUAGE", 0), 3);
    // The "?" default would appear if the key were absent, so this tells a stored empty mask from
    // a missing one.
    EXPECT_EQ(file.ReadString("ZOPT-H264_V1", "FILE_MASK", "?"), "");
    EXPECT_EQ(file.ReadString("ZOPT-H264_V1", "AUTOSCAN", "?"), "1");
}

TEST(ProgramSettings, SettersAppendTheSeparatorAndDeriveTheCardDrive) {
    TempDir dir;
    TIni ini(dir.Join("s.ini"));
    struct Case {
        std::string in;
        std::string stored;
        int drive;
        bool root;
    };
    // An absolute path gives drive 0, a relative or empty one gives -1. The root flag needs a
    // mount point itself, so a folder below one leaves it false. Empty input stays empty, since
    // adding a separator would turn it into "/".
    const Case cases[] = {
        {"/", "/", 0, true},
        {dir.Path(), dir.Path() + "/", 0, false},
        {dir.Path() + "/", dir.Path() + "/", 0, false},
        {"relative/card", "relative/card/", -1, false},
        {"", "", -1, false},
    };
    for (const auto& c : cases) {
        ini.SetInPath(c.in);
        EXPECT_EQ(ini.InPath(), c.stored) << c.in;
        EXPECT_EQ(ini.CardDrive, c.drive) << c.in;
        EXPECT_EQ(ini.CardIsRoot, c.root) << c.in;
    }
    ini.SetOutPath("/out/");
    EXPECT_EQ(ini.OutPath(), "/out/");
    ini.SetOutPath("");
    EXPECT_EQ(ini.OutPath(), "");
}

TEST(ProgramSettings, ProcFileSystemRootIsAMountPoint) {
    TempDir dir;
    TIni ini(dir.Join("s.ini"));
    // On Linux /proc is normally a mount of its own, which allows a root other than "/" to be
    // tested without mounting anything.
    ini.SetInPath("/proc");
    EXPECT_EQ(ini.CardDrive, 0);
    EXPECT_TRUE(ini.CardIsRoot);
}

TEST(ProgramSettings, SettingsPathFollowsXdgConfigHome) {
    ::setenv("XDG_CONFIG_HOME", "/x/cfg", 1);
    EXPECT_EQ(DefaultSettingsPath(), "/x/cfg/zopt_h264_v1.ini");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(DefaultSettingsPath(), "/home/someone/.config/zopt_h264_v1.ini");
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(ProgramSettings, StringsCanBeReadWhileAnotherThreadReplacesThem) {
    TempDir dir;
    TIni ini(dir.Join("s.ini"));
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) {
            std::string p = ini.InPath();
            // Only complete values pass: the initial empty string or one of the two set below with
            // its separator. A mix of old and new text fails.
            ASSERT_TRUE(p == "" || p == "/a/long/folder/name/one/" || p == "/b/");
        }
    });
    // Even rounds set the short path and odd rounds the long one, so the length changes with every
    // replacement.
    for (int i = 0; i < 20000; ++i) ini.SetInPath(i % 2 ? "/a/long/folder/name/one" : "/b");
    // Must come before join, because the reader loops until it sees the flag.
    stop = true;
    reader.join();
}

TEST(ProgramSettings, UnwritableFileDoesNotThrowFromTheDestructor) {
    TempDir dir;
    WriteFile(dir.Join("file"), "x");
    {
        TIni ini(dir.Join("file/s.ini"));  // a file stands where the folder should be
        // Save reports the failure by its result. The destructor meets the same obstacle at the
        // closing brace, where an escaping exception would end the program.
        EXPECT_FALSE(ini.Save());
    }
    SUCCEED();
}

}  // namespace
}  // namespace zopt

namespace zopt {
namespace {

// Every file operation of a save made to fail in turn: told with its reason, the old file whole.
TEST(ProgramSettings, EveryFailedStepOfASaveIsToldAndKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.Join("zopt_h264_v1.ini");
    const std::string before = "[ZOPT-H264_V1]\nLANGUAGE=1\n";
    WriteFile(path, before);
    std::string after;
    {
        TIni ini(path);
        ini.SetOutPath("/out/");
        // One undisturbed save supplies the exact new content that the failing runs are compared
        // with.
        ASSERT_TRUE(ini.Save());
        after = ReadFile(path);
        // The three arguments put the old file back, attempt the save, and judge the folder by the
        // old text, the new text and the one file name expected in it.
        test::FailEachOperation(
            [&] { WriteFile(path, before); },
            [&](platform::IoError* error) { return ini.Save(error); },
            test::ReplacedInOneStep(dir.Path(), path, before, after, {"zopt_h264_v1.ini"}));
    }
}

}  // namespace
}  // namespace zopt
