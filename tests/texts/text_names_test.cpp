// Every text name must name the English text of its id: its words begin the text (a name may add
// the role "Hint", "Caption", "Option", "Button" or "Always" that tells two equal texts apart).
#include "texts/text_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "texts/builtin_texts.h"

namespace zopt {
namespace {

// "Select record mode on a memory card" -> "SelectRecordModeOnAMemoryCard".
std::string WordsOf(const std::string& text) {
    std::string out;
    bool start = true;
    for (char c : text.substr(0, text.find('\n'))) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            start = true;
            continue;
        }
        out += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        start = false;
    }
    return out;
}

std::string WithoutRole(std::string stem) {
    for (const char* role : {"Hint", "Caption", "Option", "Button", "Always"}) {
        const std::string r = role;
        if (stem.size() > r.size() && stem.ends_with(r))
            return stem.substr(0, stem.size() - r.size());
    }
    return stem;
}

TEST(TextNamesTest, EveryNameBeginsItsEnglishText) {
    struct Name {
        const char* name;
        int id;
    };
    const Name names[] = {
#define ZOPT_NAME(name, number) {#name, number},
        ZOPT_TEXT_NAMES(ZOPT_NAME)
#undef ZOPT_NAME
    };
    ASSERT_EQ(std::size(names), static_cast<size_t>(kTextCount));
    for (int id = 0; id < kTextCount; ++id) {
        const Name& n = names[id];
        ASSERT_EQ(n.id, id) << n.name;
        const std::string text = EnglishTexts[id];
        // Symbols and placeholders have no words to match.
        if (!std::isalpha(static_cast<unsigned char>(text[0]))) continue;
        const std::string stem = std::string(n.name).substr(1);
        const std::string words = WordsOf(text);
        EXPECT_TRUE(words.starts_with(stem) || words.starts_with(WithoutRole(stem)))
            << n.name << " names text " << id << " \"" << text << "\"";
    }
    EXPECT_EQ(Text::kNone, kNoText);
}

}  // namespace
}  // namespace zopt
