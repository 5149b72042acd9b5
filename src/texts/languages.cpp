#include "texts/languages.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/utf8.h"
#include "texts/builtin_texts.h"

namespace zopt {
namespace {

constexpr std::string_view kLanguageSection = "LANGUAGE";
constexpr std::string_view kNameKey = "NAME";
constexpr std::string_view kStringsSection = "STRINGS";
constexpr std::string_view kLanguageFileExtension = ".lng";
constexpr int32_t kRussianIndex = 1;

// The texts that a star and a letter stand for in an option template: "A" to "Z", then "a" to
// "z". "F" and "o" both read "Off" in English but differ in Russian (a setting that is off, a
// power mode that is always off), so they must stay two ids.
constexpr TextId kNone = kNoText;
// clang-format off
constexpr std::array<TextId, 52> LangLetterTable = {
    //  A      B      C      D      E      F      G      H      I      J      K      L      M
       215, kNone,   165,   176,   177,   209,   172,   173,   174,   175, kNone,   163,   293,
    //  N      O      P      Q      R      S      T      U      V      W      X      Y      Z
       285,   184, kNone, kNone,   208,   169,   170,   171,   210,   178,   179,   180, kNone,
    //  a      b      c      d      e      f      g      h      i      j      k      l      m
       168,   166,   164, kNone,   183,   294,   295,   213,   181, kNone,   214, kNone,   212,
    //  n      o      p      q      r      s      t      u      v      w      x      y      z
       292,   182,   234,   235,   236,   211, kNone, kNone,   167,   185,   186,   187,   188,
};
// clang-format on

struct Language {
    std::string name;
    std::string path;  // the folder scanned and the file name; empty for a built-in language
};

struct LanguageState {
    bool fromFiles = false;
    int32_t current = 0;
    std::vector<Language> languages;  // at most kMaxLanguages
    // The texts of the current language file, kTextCount of them once a file language has been
    // selected; an empty entry means "use the English text".
    std::vector<std::string> fileTexts;
};

LanguageState g_state;

bool IsValidId(TextId id) {
    return id >= 0 && id < kTextCount;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Matched without regard to case, so that "RU.LNG" is found as well as "ru.lng".
bool HasLanguageFileExtension(const std::string& name) {
    if (name.size() < kLanguageFileExtension.size()) return false;
    std::string_view tail =
        std::string_view(name).substr(name.size() - kLanguageFileExtension.size());
    for (size_t i = 0; i < tail.size(); ++i)
        if (LowerAscii(tail[i]) != kLanguageFileExtension[i]) return false;
    return true;
}

// Regular files of |folder| named "*.lng", sorted by name so that the stored language index keeps
// naming the same file from one run to the next.
std::vector<std::string> FindLanguageFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        std::string name = it->path().filename().string();
        if (HasLanguageFileExtension(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

void UseBuiltInLanguages() {
    g_state.fromFiles = false;
    g_state.languages = {{"English", ""}, {"Русский", ""}};
    g_state.fileTexts.clear();
}

std::string_view BuiltInText(TextId id) {
    const bool russian = !g_state.fromFiles && g_state.current == kRussianIndex;
    return russian ? RussianTexts[id] : EnglishTexts[id];
}

// The text of a valid id in the current language, without a copy.
std::string_view TextOf(TextId id) {
    if (g_state.fromFiles) {
        const auto index = static_cast<size_t>(id);
        if (index < g_state.fileTexts.size() && !g_state.fileTexts[index].empty())
            return g_state.fileTexts[index];
        return EnglishTexts[id];
    }
    return BuiltInText(id);
}

// A value cannot span lines in the file, so a backslash stands for a line break.
std::string WithLineBreaks(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '\n');
    return text;
}

void LoadFileTexts(const std::string& path) {
    // A file that cannot be read reads as empty, so every text falls back to English.
    const platform::IniFile ini(path);
    std::vector<std::string> texts;
    texts.reserve(kTextCount);
    for (TextId id = 0; id < kTextCount; ++id) {
        const std::string key = "STR" + std::to_string(id);
        texts.push_back(WithLineBreaks(ini.ReadString(kStringsSection, key, EnglishTexts[id])));
    }
    g_state.fileTexts = std::move(texts);
}

TextId LetterText(char letter) {
    if (letter >= 'A' && letter <= 'Z') return LangLetterTable[static_cast<size_t>(letter - 'A')];
    if (letter >= 'a' && letter <= 'z')
        return LangLetterTable[26 + static_cast<size_t>(letter - 'a')];
    return kNoText;
}

}  // namespace

void LangScan() {
    LangScan(".");
}

void LangScan(const std::string& folder) {
    g_state.current = 0;
    g_state.languages.clear();
    g_state.fileTexts.clear();
    for (const std::string& name : FindLanguageFiles(folder.empty() ? "." : folder)) {
        if (static_cast<int32_t>(g_state.languages.size()) >= kMaxLanguages) break;
        std::string path = platform::JoinPath(folder, name);
        const platform::IniFile ini(path);
        std::string display = ini.ReadString(kLanguageSection, kNameKey, "");
        if (display.empty()) continue;  // a file without a name is not offered
        g_state.languages.push_back({std::move(display), std::move(path)});
    }
    // Language files that all lack a name would leave nothing to choose from; the built-in
    // languages are offered instead.
    if (g_state.languages.empty())
        UseBuiltInLanguages();
    else
        g_state.fromFiles = true;
}

int32_t LangCount() {
    return static_cast<int32_t>(g_state.languages.size());
}

std::string LangName(int32_t index) {
    if (index < 0 || index >= LangCount()) index = 0;
    if (g_state.languages.empty()) return {};
    return g_state.languages[static_cast<size_t>(index)].name;
}

void LangSelect(int32_t index) {
    g_state.current = index >= 0 && index < LangCount() ? index : 0;
    if (g_state.fromFiles)
        LoadFileTexts(g_state.languages[static_cast<size_t>(g_state.current)].path);
}

int32_t LangCurrentIndex() {
    return g_state.current;
}

std::string LangText(TextId id) {
    if (!IsValidId(id)) return {};
    return std::string(TextOf(id));
}

std::string LangFill(TextId id, std::initializer_list<std::string_view> values) {
    const std::string text = LangText(id);
    std::string result;
    result.reserve(text.size());
    for (size_t pos = 0; pos < text.size(); ++pos) {
        const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
        const auto index = static_cast<size_t>(next - '1');
        if (text[pos] == '%' && next >= '1' && next <= '9' && index < values.size()) {
            result.append(*(values.begin() + index));
            ++pos;
        } else {
            result.push_back(text[pos]);
        }
    }
    return result;
}

std::string LangExpand(std::string_view textTemplate) {
    std::string result;
    result.reserve(textTemplate.size());
    size_t pos = 0;
    while (pos < textTemplate.size()) {
        const char c = textTemplate[pos];
        if (c != '*') {
            result.push_back(c);
            ++pos;
            continue;
        }
        ++pos;
        if (pos >= textTemplate.size()) break;  // a star at the end stands for nothing
        const TextId id = LetterText(textTemplate[pos]);
        if (IsValidId(id)) result.append(TextOf(id));
        pos += Utf8CharacterLength(textTemplate, pos);
    }
    return result;
}

void LangResetForTests() {
    g_state = LanguageState{};
}

}  // namespace zopt
