/*
 * Checks the parsing of integers on its own and IniFile on real files in a temporary folder.
 * Reading a value has no failure of its own: whatever is missing or malformed gives the caller's
 * default, and ReadOk tells whether the file could be read. A write reaches the disk before it
 * returns and reports failure by its result, so the tests check it in the file's bytes or through
 * a second IniFile on the same path.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace zopt::platform {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(ParseIniInteger, AcceptsDecimalAndHexadecimalForms) {
    struct Case {
        const char* text;
        bool ok;
        int32_t want;
    };
    // The sign comes before the prefix, so "-$10" is -16. Decimal numbers must fit a signed 32-bit
    // value, while hexadecimal ones may use all 32 bits: 0xFFFFFFFF is -1, but 4294967295 would be
    // too large.
    const Case cases[] = {
        {"0", true, 0},
        {"  42 ", true, 42},
        {"+7", true, 7},
        {"-15", true, -15},
        {"0x1F", true, 31},
        {"0X1f", true, 31},
        {"$ff", true, 255},
        {"-$10", true, -16},
        {"0xFFFFFFFF", true, -1},  // a hexadecimal value is a 32-bit pattern
        {"0x76C00000", true, 0x76C00000},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},  // does not fit 32 bits
        {"0x100000000", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"0x", false, 0},
        {"$", false, 0},
        {"12a", false, 0},
        {"1 2", false, 0},
        {"ten", false, 0},
    };
    for (const auto& c : cases) {
        // No row expects 12345, so a call that reports success without storing a value is noticed.
        int32_t v = 12345;
        EXPECT_EQ(ParseIniInteger(c.text, &v), c.ok) << c.text;
        // After a failure the value is not looked at, so callers should not rely on it.
        if (c.ok) {
            EXPECT_EQ(v, c.want) << c.text;
        }
    }
}

TEST(IniFile, ReadsCaseInsensitiveTrimmedValuesFromCrLfAndLf) {
    TempDir dir;
    // The first section ends its lines with CR LF, the second with LF alone. A CR left on a line
    // would become part of the value.
    WriteFile(dir.Join("a.ini"),
              "; comment\r\n[Main]\r\n  Name = some value  \r\nNUM=0x10\r\nbad=12x\r\n"
              "[other]\nname=second\n");
    IniFile ini(dir.Join("a.ini"));
    EXPECT_TRUE(ini.ReadOk());
    EXPECT_EQ(ini.ReadString("MAIN", "name", "-"), "some value");
    EXPECT_EQ(ini.ReadString("Other", "NAME", "-"), "second");
    EXPECT_EQ(ini.ReadString("main", "missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("main", "num", 0), 16);
    // "12x" is refused as a whole and not read as 12, so the default comes back.
    EXPECT_EQ(ini.ReadInteger("main", "bad", 99), 99);
    EXPECT_EQ(ini.ReadInteger("main", "name", -4), -4);
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_FALSE(ini.SectionExists("none"));
}

TEST(IniFile, OnePairOfEnclosingDoubleQuotesIsTakenOff) {
    struct Case {
        const char* line;
        const char* want;
    };
    // Quotes come off only when the value both starts and ends with one and these are two
    // characters: a lone quote stays. Blanks outside the quotes are trimmed first, those inside
    // are kept.
    const Case cases[] = {
        {"v=\"%D_%T\"", "%D_%T"},
        // Blanks inside the quotes stay.
        {"v = \" spaced \" ", " spaced "},
        {"v=\"\"", ""},
        // Only one pair is taken off.
        {"v=\"\"twice\"\"", "\"twice\""},
        {"v=\"open", "\"open"},
        {"v=close\"", "close\""},
        {"v=\"", "\""},
        {"v=a\"b\"c", "a\"b\"c"},
        {"v='single'", "'single'"},
        {"v=\"12\"", "12"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        WriteFile(dir.Join("q.ini"), std::string("[s]\r\n") + c.line + "\r\n");
        IniFile ini(dir.Join("q.ini"));
        EXPECT_EQ(ini.ReadString("s", "v", "-"), c.want) << c.line;
    }
    // The quotes are gone before the number is parsed, so "12" in quotes is still 12.
    WriteFile(dir.Join("q.ini"), "[s]\r\nv=\"12\"\r\n");
    EXPECT_EQ(IniFile(dir.Join("q.ini")).ReadInteger("s", "v", 0), 12);
}

TEST(IniFile, MissingFileReadsAsEmpty) {
    TempDir dir;
    IniFile ini(dir.Join("none.ini"));
    // A file that does not exist is a normal start with no settings, unlike one that cannot be
    // read.
    EXPECT_TRUE(ini.ReadOk());
    EXPECT_EQ(ini.ReadString("s", "k", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("s", "k", 5), 5);
}

TEST(IniFile, AFolderInPlaceOfTheFileIsAReadError) {
    TempDir dir;
    IniFile ini(dir.Path());
    EXPECT_FALSE(ini.ReadOk());
    EXPECT_EQ(ini.ReadString("s", "k", "d"), "d");
}

TEST(IniFile, WritingOneKeyKeepsEverythingElse) {
    TempDir dir;
    std::string path = dir.Join("layout.ini");
    WriteFile(path,
              "; keep me\r\n[Configuration]\r\nCfgString=old\r\nOther=1\r\n\r\n"
              "[RecSettings]\r\nVIDEO_BITRATE=$100\r\n");
    IniFile ini(path);
    // Section and key are found in any case. The line is replaced where it stands and takes the
    // caller's spelling of the key, while the section header keeps its own.
    ASSERT_TRUE(ini.WriteString("configuration", "cfgstring", "new"));
    // A new key goes to the end of its section.
    ASSERT_TRUE(ini.WriteString("RecSettings", "parameter", "value"));
    // A new section goes to the end of the file, after a blank line.
    ASSERT_TRUE(ini.WriteInteger("Fresh", "N", -3));
    EXPECT_EQ(ReadFile(path),
              "; keep me\r\n[Configuration]\r\ncfgstring=new\r\nOther=1\r\n\r\n"
              "[RecSettings]\r\nVIDEO_BITRATE=$100\r\nparameter=value\r\n\r\n[Fresh]\r\nN=-3\r\n");
    IniFile again(path);
    EXPECT_EQ(again.ReadInteger("recsettings", "video_bitrate", 0), 256);
    EXPECT_EQ(again.ReadString("Configuration", "CfgString", ""), "new");
}

TEST(IniFile, ALineBreakInAValueCannotStartANewKey) {
    TempDir dir;
    IniFile ini(dir.Join("x.ini"));
    // The line break is stored as a blank. Written as it is, it would make Injected=1 a line and
    // so a key of its own.
    ASSERT_TRUE(ini.WriteString("S", "K", "a\nInjected=1"));
    IniFile again(dir.Join("x.ini"));
    EXPECT_FALSE(again.ValueExists("S", "Injected"));
    EXPECT_EQ(again.ReadString("S", "K", ""), "a Injected=1");
}

TEST(IniFile, FailedSaveReportsAndKeepsTheOldFile) {
    // Root passes over the permission bits, so the save would succeed.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders";
    TempDir dir;
    std::string sub = dir.Join("ro");
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    WriteFile(sub + "/a.ini", "[S]\nK=1\n");
    // Only the folder becomes read-only, not the file. That the save then fails shows that it
    // needs to change the folder's entries and does not just write over the old file.
    ASSERT_EQ(::chmod(sub.c_str(), 0555), 0);
    IniFile ini(sub + "/a.ini");
    EXPECT_FALSE(ini.WriteString("S", "K", "2"));
    EXPECT_EQ(ReadFile(sub + "/a.ini"), "[S]\nK=1\n");
}

TEST(IniFile, SaveIntoAMissingFolderFails) {
    TempDir dir;
    // Saving does not make missing folders; the caller has to see to them first.
    IniFile ini(dir.Join("no/such/folder.ini"));
    EXPECT_FALSE(ini.WriteString("S", "K", "1"));
}

}  // namespace
}  // namespace zopt::platform
