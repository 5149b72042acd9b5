/*
 * Checks how languages are found, offered and read. LangScan fixes the list of names from the .lng
 * files of a folder, or offers built-in English and Russian when no file there has a name;
 * LangSelect then loads the texts of one entry, and LangText answers from them, falling back to
 * English. The order matters: a selection before the scan has no effect, and files added later are
 * not offered. All of this is module-wide state, which the fixture resets around each test.
 */
#include "texts/languages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "texts/builtin_texts.h"

namespace zopt {
namespace {

using test::ScopedCurrentFolder;
using test::TempDir;
using test::WriteFile;

// Each test scans a fresh, empty folder with the module as before its first scan.
class LanguagesTest : public ::testing::Test {
  protected:
    LanguagesTest() { LangResetForTests(); }
    ~LanguagesTest() override { LangResetForTests(); }

    // An empty name leaves out the NAME line altogether, which is not the same as "NAME=" with
    // nothing after it. The strings have to bring their own "\r\n", and a second call with the
    // same file name replaces the contents.
    void WriteLanguage(const std::string& file, const std::string& name,
                       const std::string& strings = "") {
        std::string text = "[LANGUAGE]\r\n";
        if (!name.empty()) text += "NAME=" + name + "\r\n";
        text += "[STRINGS]\r\n" + strings;
        WriteFile(dir_.Join(file), text);
    }

    TempDir dir_;
};

// Stops at LangCount(), because after a scan LangName answers an index outside the list with the
// first name rather than an empty one, so a loop waiting for "" would not end.
std::vector<std::string> AllNames() {
    std::vector<std::string> names;
    names.reserve(LangCount());
    for (int32_t i = 0; i < LangCount(); ++i) names.push_back(LangName(i));
    return names;
}

TEST_F(LanguagesTest, BeforeTheScanTextsAreEnglish) {
    EXPECT_EQ(LangCount(), 0);
    EXPECT_EQ(LangName(0), "");
    LangSelect(1);
    EXPECT_EQ(LangCurrentIndex(), 0);
    EXPECT_EQ(LangText(0), "Language");
}

TEST_F(LanguagesTest, WithoutLanguageFilesTheBuiltInLanguagesAreOffered) {
    // Neither another extension nor a folder named like a language file counts.
    WriteFile(dir_.Join("readme.txt"), "[LANGUAGE]\nNAME=Text\n");
    WriteFile(dir_.Join("de.lng.bak"), "[LANGUAGE]\nNAME=Backup\n");
    // Carries the right extension but is a folder, so the scan has to look at the type of an entry
    // and not just at its name.
    std::filesystem::create_directory(dir_.Join("folder.lng"));
    LangScan(dir_.Path());
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"English", "Русский"}));

    struct Case {
        int32_t select;
        int32_t current;
        const char* text0;
    };
    // The rows run in this order on purpose: -1 follows 1, so ending at 0 shows that an index
    // outside the list selects the first language instead of keeping the current one.
    const Case cases[] = {
        {1, 1, "Язык"}, {0, 0, "Language"}, {5, 0, "Language"}, {1, 1, "Язык"}, {-1, 0, "Language"},
    };
    for (const auto& c : cases) {
        LangSelect(c.select);
        EXPECT_EQ(LangCurrentIndex(), c.current) << "select " << c.select;
        EXPECT_EQ(LangText(0), c.text0) << "select " << c.select;
    }
    LangSelect(1);
    for (TextId id = 0; id < kTextCount; ++id) EXPECT_EQ(LangText(id), RussianTexts[id]);
}

// Covers three ways to have no name: no NAME line, an empty value and an empty file. The STR0 in
// b.lng must not leak into the built-in texts.
TEST_F(LanguagesTest, FilesThatAllLackANameLeaveTheBuiltInLanguages) {
    WriteLanguage("a.lng", "");
    WriteFile(dir_.Join("b.lng"), "[LANGUAGE]\nNAME=\n[STRINGS]\nSTR0=Sprache\n");
    WriteFile(dir_.Join("c.lng"), "");
    LangScan(dir_.Path());
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"English", "Русский"}));
    LangSelect(1);
    EXPECT_EQ(LangText(0), "Язык");
}

// One named file is enough to drop English and Russian from the list, even though another file in
// the folder is skipped.
TEST_F(LanguagesTest, AFileWithoutANameIsSkipped) {
    WriteLanguage("a.lng", "", "STR0=Unnamed\r\n");
    WriteLanguage("b.lng", "Deutsch", "STR0=Sprache\r\n");
    LangScan(dir_.Path());
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"Deutsch"}));
    // File texts exist only once the language has been selected.
    EXPECT_EQ(LangText(0), "Language");
    LangSelect(0);
    EXPECT_EQ(LangText(0), "Sprache");
}

// Eighteen files are written and sixteen offered. "UPPER.LNG" comes first, as 'U' sorts before 'l'
// by byte value, and it also shows that the extension matches in capitals. That leaves fifteen
// places, lang00 to lang14.
TEST_F(LanguagesTest, SixteenNamedFilesAreOfferedInNameOrder) {
    // Written in reverse, so the order offered cannot come from the order of creation.
    for (int i = 16; i >= 0; --i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        WriteLanguage("lang" + n + ".lng", "L" + n, "STR0=Text " + n + "\r\n");
    }
    WriteLanguage("UPPER.LNG", "Upper", "STR0=Text upper\r\n");  // sorts first
    LangScan(dir_.Path());
    std::vector<std::string> want = {"Upper"};
    for (int i = 0; i < 15; ++i) want.push_back((i < 10 ? "L0" : "L") + std::to_string(i));
    EXPECT_EQ(AllNames(), want);  // lang15 and lang16 are not offered

    struct Case {
        int32_t select;
        const char* text0;
    };
    // Index 15 is the last one offered; 16 is the first outside the list and gives the first
    // language again.
    const Case cases[] = {{0, "Text upper"}, {1, "Text 00"}, {15, "Text 14"}, {16, "Text upper"}};
    for (const auto& c : cases) {
        LangSelect(c.select);
        EXPECT_EQ(LangText(0), c.text0) << "select " << c.select;
    }
    EXPECT_EQ(LangName(16), "Upper");
    EXPECT_EQ(LangName(-1), "Upper");
}

// Each backslash becomes one line break, whatever follows it: the file's a\\b has two and gives
// two breaks, and \n gives a break and then the letter n. STR09 does not count as id 9, which
// therefore keeps its English text.
TEST_F(LanguagesTest, FileTextsFallBackToEnglishAndTurnBackslashesIntoLineBreaks) {
    WriteLanguage("test.lng", "Test",
                  "STR3=Suchen\r\n"
                  "STR4=\r\n"
                  "STR5=two\\words\r\n"
                  "STR6=a\\\\b\r\n"
                  "STR7=\\n\r\n"
                  "STR8=100% %s %n\r\n"
                  "STR296=beyond the table\r\n"
                  "STR09=leading zero\r\n");
    LangScan(dir_.Path());
    LangSelect(0);
    struct Case {
        TextId id;
        const char* want;
    };
    const Case cases[] = {
        {3, "Suchen"},       {4, "Scan"},  // empty in the file
        {5, "two\nwords"},   {6, "a\n\nb"},   {7, "\nn"},
        {8, "100% %s %n"},  // plain text, never a format
        {9, "Deselect all"}, {0, "Language"}, {199, EnglishTexts[199]},
        {kNoText, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LangText(c.id), c.want) << "id " << c.id;
}

// Names come from the scan and texts from the latest selection, so after the rewrite the text is
// new while the name is still "Test".
TEST_F(LanguagesTest, SelectingALanguageAgainRereadsItsFile) {
    WriteLanguage("test.lng", "Test", "STR0=First\r\n");
    LangScan(dir_.Path());
    LangSelect(0);
    EXPECT_EQ(LangText(0), "First");
    WriteLanguage("test.lng", "Renamed", "STR0=Second\r\n");
    LangSelect(0);
    EXPECT_EQ(LangText(0), "Second");
    EXPECT_EQ(LangName(0), "Test");  // the languages offered stay as scanned
    std::filesystem::remove(dir_.Join("test.lng"));
    LangSelect(0);
    EXPECT_EQ(LangText(0), "Language");  // an unreadable file gives the English texts
}

TEST_F(LanguagesTest, LanguagesAddedAfterTheScanAreNotSeen) {
    LangScan(dir_.Path());
    WriteLanguage("late.lng", "Late", "STR0=Late\r\n");
    EXPECT_EQ(LangCount(), 2);
    LangSelect(0);
    EXPECT_EQ(LangText(0), "Language");
}

// The manager keeps its language files beside it, in the folder it was started from.
TEST_F(LanguagesTest, ScanWithoutAFolderReadsTheCurrentFolder) {
    WriteLanguage("here.lng", "Here", "STR0=Hier\r\n");
    // Leaves scope at the end of the test body, before the fixture destroys dir_.
    ScopedCurrentFolder inside(dir_.Path());
    LangScan();
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"Here"}));
    LangSelect(0);
    EXPECT_EQ(LangText(0), "Hier");
}

TEST_F(LanguagesTest, IdsOutsideTheTablesGiveTheEmptyText) {
    LangScan(dir_.Path());
    for (int32_t language : {0, 1}) {
        LangSelect(language);
        // Takes the ids next to both ends of the table and the limits of a 16-bit number; 295
        // below is a row inside the table that must still answer.
        for (TextId id :
             {TextId{-1}, kNoText, TextId{kTextCount + 1}, TextId{-32768}, TextId{32767}})
            EXPECT_EQ(LangText(id), "") << "id " << id;
        EXPECT_FALSE(LangText(295).empty());
    }
}

}  // namespace
}  // namespace zopt
