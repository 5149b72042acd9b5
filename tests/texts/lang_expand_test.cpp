#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "texts/languages.h"

namespace zopt {
namespace {

using test::TempDir;
using test::WriteFile;

struct ExpandCase {
    const char* textTemplate;
    const char* want;
};

class LangExpandTest : public ::testing::Test {
  protected:
    LangExpandTest() { LangResetForTests(); }
    ~LangExpandTest() override { LangResetForTests(); }

    static void ExpectAll(const std::vector<ExpandCase>& cases) {
        for (const auto& c : cases)
            EXPECT_EQ(LangExpand(c.textTemplate), c.want)
                << "template \"" << c.textTemplate << "\"";
    }

    TempDir dir_;
};

TEST_F(LangExpandTest, EnglishStarReferences) {
    LangScan(dir_.Path());
    LangSelect(0);
    ExpectAll({
        {"", ""},
        {"10 *s", "10 s"},
        {"*L", "Linear"},
        {"*B", ""},   // a letter without a text
        {"x*", "x"},  // a star at the end adds nothing
        {"*", ""},
        {"*1x", "x"},  // a star drops the digit after it
        {"* x", "x"},
        {"**s", "s"},  // the second star is the character consumed
        {"*F/*o", "Off/Off"},
        {"*A *Z *a *z", "Auto  Audio only After selected date"},
        {"100%% *k", "100%% kbps"},
    });
}

TEST_F(LangExpandTest, StarConsumesAWholeUtf8Character) {
    LangScan(dir_.Path());
    LangSelect(0);
    ExpectAll({
        {"*Жx", "x"},
        {"*€x", "x"},
        {"*\xF0\x9F\x98\x80x", "x"},
        {"Кадр *s", "Кадр s"},  // Cyrillic is copied unchanged
        {"*\xD0", ""},          // a lead byte cut off by the end
        {"*\xD0x", "x"},        // a lead byte without its continuation takes only itself
        {"*\x80x", "x"},        // a stray continuation byte is one character
    });
}

TEST_F(LangExpandTest, RussianStarReferences) {
    LangScan(dir_.Path());
    LangSelect(1);
    ExpectAll({
        {"10 *s", "10 сек"},
        {"*F", "Выкл."},
        {"*o", "Всегда выключен"},
        {"128 *k", "128 кбит/с"},
        {"*Я*A", "Авто"},
    });
}

TEST_F(LangExpandTest, FileTextsAreInsertedButNotExpandedAgain) {
    WriteFile(dir_.Join("test.lng"),
              "[LANGUAGE]\nNAME=Test\n[STRINGS]\nSTR211=secs\nSTR163=*s\nSTR215=\n");
    LangScan(dir_.Path());
    LangSelect(0);
    ExpectAll({
        {"10 *s", "10 secs"}, {"*L", "*s"}, {"*A", "Auto"},  // empty in the file: English
    });
}

}  // namespace
}  // namespace zopt
