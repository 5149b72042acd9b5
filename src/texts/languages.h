#pragma once
// The languages offered to the user and the lookup of every user-interface text by its TextId.
//
// LangScan decides once per run where the texts come from: the named language files "*.lng" of
// the manager's folder (the current folder at start-up), or, when there is none, the built-in
// English and Russian tables. A language file is an INI file: section "LANGUAGE" key "NAME" is the
// name offered, section "STRINGS" keys "STR0" to "STR302" hold the texts; a backslash stands for a
// line break, and a missing or empty text falls back to the built-in English one. Texts from a file
// are plain text: callers must never hand them to a printf-style format.
//
// All functions belong to the main thread; the module has no lock.
#include <cstdint>
#include <string>
#include <string_view>

#include "texts/text_ids.h"

namespace zopt {

// Languages held at most; further named files are not offered.
inline constexpr int32_t kMaxLanguages = 16;

// Finds the languages offered by the files of |folder| and makes language 0 current.
void LangScan(const std::string& folder);
// LangScan of the current folder, where the manager keeps its language files.
void LangScan();
// Number of languages offered (0 before LangScan).
int32_t LangCount();
// Display name of language `index`; an index out of range gives the name of language 0.
std::string LangName(int32_t index);
// Makes language `index` current (language 0 when out of range) and, for a language file,
// reads all its texts again.
void LangSelect(int32_t index);
// Index of the current language.
int32_t LangCurrentIndex();
// The text of `id` in the current language; the empty text for an id outside 0 to 302.
std::string LangText(TextId id);
// The template with every star reference ("*" and the character after it) replaced by the text
// its letter stands for (see LangLetterTable in languages.cpp); other characters are copied.
std::string LangExpand(std::string_view textTemplate);

// Back to the state before LangScan: no languages, built-in English.
void LangResetForTests();

}  // namespace zopt
