/*
 * Checks the two built-in text tables, EnglishTexts and RussianTexts, which share one set of ids
 * running from 0 up to kTextCount. The first tests walk the full id range and compare form only:
 * valid encoding, line counts and placeholders. The later ones pin the exact wording of chosen
 * rows and of the two help texts, ids 126 and 199. Lines and Placeholders reduce a text to the
 * part that both languages must share.
 */
#include "texts/builtin_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zopt {
namespace {

// Splits at each '\n' and keeps empty pieces, so n line breaks give n + 1 lines: "a\n" gives "a"
// and "", and an empty text gives one empty line. The result therefore has at least one entry.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

// The "%X" placeholders of a text, in order.
std::string Placeholders(std::string_view text) {
    std::string found;
    // Stopping one character early leaves out a '%' that ends the text, as it has no letter after
    // it. The index moves by one even after a match, so "%%D" yields "%%" and then "%D".
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%') found += text.substr(i, 2);
    return found;
}

// Tests the byte structure: the lead byte fixes the length, and each byte after it must have the
// form 10xxxxxx. For "Я", the bytes D0 AF, D0 & E0 is C0, so the length is 2, and AF & C0 is 80,
// so the character passes.
bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80             ? 1
                        : (lead & 0xE0) == 0xC0 ? 2
                        : (lead & 0xF0) == 0xE0 ? 3
                        : (lead & 0xF8) == 0xF0 ? 4
                                                : 0;
        // Length 0 marks a byte that cannot start a character, and it would also keep i from
        // advancing. The size test must come before the loop below, which reads up to text[i +
        // length - 1].
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

TEST(BuiltinTexts, EveryIdHasAWellFormedTextInBothLanguages) {
    for (TextId id = 0; id < kTextCount; ++id) {
        for (const char* const* table : {EnglishTexts, RussianTexts}) {
            const char* text = table[id];
            // ASSERT rather than EXPECT: the checks below read through the pointer, so a null
            // entry has to end the test here.
            ASSERT_NE(text, nullptr) << "id " << id;
            EXPECT_STRNE(text, "") << "id " << id;
            // A backslash would turn into a line break when the text stands in for a file's text.
            EXPECT_EQ(std::string_view(text).find('\\'), std::string_view::npos) << "id " << id;
            EXPECT_TRUE(IsValidUtf8(text)) << "id " << id;
        }
    }
}

// Placeholders are compared as one joined string, so a translation that swaps two of them fails
// just as one that drops one does.
TEST(BuiltinTexts, TranslationsKeepLineBreaksAndPlaceholdersInOrder) {
    for (TextId id = 0; id < kTextCount; ++id) {
        EXPECT_EQ(Lines(EnglishTexts[id]).size(), Lines(RussianTexts[id]).size()) << "id " << id;
        EXPECT_EQ(Placeholders(EnglishTexts[id]), Placeholders(RussianTexts[id])) << "id " << id;
    }
}

TEST(BuiltinTexts, OnlyTheTwoHelpTextsSpanLines) {
    for (TextId id = 0; id < kTextCount; ++id) {
        // Counting the English lines is enough, since the test above holds the Russian texts to
        // the same counts.
        const size_t lines = Lines(EnglishTexts[id]).size();
        if (id == 126)
            EXPECT_EQ(lines, 12u);
        else if (id == 199)
            EXPECT_EQ(lines, 7u);
        else
            EXPECT_EQ(lines, 1u) << "id " << id;
    }
}

// Pins the spelling exactly as the tables have it, "succesfully" and "Immediatelly" included, so a
// change to one of these rows has to be made here as well.
TEST(BuiltinTexts, FixedRowsReadLetterForLetter) {
    struct Case {
        const char* const* table;
        TextId id;
        const char* want;
    };
    const Case cases[] = {
        {EnglishTexts, 0, "Language"},
        {EnglishTexts, 29, "Records found:"},
        {EnglishTexts, 30, "Conversion completed succesfully"},
        {EnglishTexts, 35, "Card formatted succesfully"},
        {EnglishTexts, 43, "AGC must be switched-on for voice activation, continue?"},
        {EnglishTexts, 181, "Immediatelly"},
        {EnglishTexts, 182, "Off"},
        {EnglishTexts, 204, "Folder was created succesfully"},
        {EnglishTexts, 209, "Off"},
        {EnglishTexts, 240, "Card was cleaned succesfully"},
        {EnglishTexts, 274, "File was tested succesfully"},
        {EnglishTexts, 295, "Rotated"},
        {RussianTexts, 0, "Язык"},
        {RussianTexts, 182, "Всегда выключен"},
        {RussianTexts, 209, "Выкл."},
        {RussianTexts, 210, "В"},
        {RussianTexts, 211, "сек"},
        {RussianTexts, 212, "мин"},
        {RussianTexts, 213, "ч"},
        {RussianTexts, 214, "кбит/с"},
        {RussianTexts, 215, "Авто"},
        {RussianTexts, 265, "> > >"},
        {RussianTexts, 267, "< < <"},
        {RussianTexts, 283, "Уровень подавления шумов камеры (только для ZOPT-D264A)"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.table[c.id], c.want)
            << (c.table == EnglishTexts ? "English " : "Russian ") << c.id;
}

TEST(BuiltinTexts, FileNameMaskHelpListsSevenPlaceholders) {
    const std::vector<std::string> english = Lines(EnglishTexts[199]);
    ASSERT_EQ(english.size(), 7u);
    EXPECT_EQ(english.front(), "%D: date");
    EXPECT_EQ(english.back(), "%R: record type");
    const std::vector<std::string> russian = Lines(RussianTexts[199]);
    ASSERT_EQ(russian.size(), 7u);
    EXPECT_EQ(russian.front(), "%D: дата");
    EXPECT_EQ(russian.back(), "%R: тип записи");
}

TEST(BuiltinTexts, OnScreenTextHelpListsElevenPlaceholders) {
    const std::vector<std::string> english = Lines(EnglishTexts[126]);
    // Twelve lines for eleven placeholders: the first line is a heading, unlike in text 199, where
    // the first line is already a placeholder.
    ASSERT_EQ(english.size(), 12u);
    EXPECT_EQ(english.front(), "Format of the Text string for insertion");
    EXPECT_EQ(english.back(), "%a: accumulator voltage (mV)");
    const std::vector<std::string> russian = Lines(RussianTexts[126]);
    ASSERT_EQ(russian.size(), 12u);
    EXPECT_EQ(russian.front(), "Текстовая строка, 'впечатываемая' в видеосигнал");
    EXPECT_EQ(russian.back(), "%a: напряжение на аккумуляторе (мВ)");
}

TEST(BuiltinTexts, LanguageNeutralTextsAreTheSameInBoth) {
    for (TextId id : {17, 21, 22, 92, 93, 217, 218, 265, 267})
        EXPECT_STREQ(EnglishTexts[id], RussianTexts[id]) << "id " << id;
    // The two "Off" texts are one word in English but two different ones in Russian.
    EXPECT_STRNE(RussianTexts[182], RussianTexts[209]);
}

}  // namespace
}  // namespace zopt
