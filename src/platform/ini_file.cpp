/*
 * Keeps an INI file in memory as a list of lines, each tagged with the section it falls under and,
 * for a key line, its key. Reload() fills the list through Parse(), the readers walk it from the
 * top and cut values out of the raw text when asked, and the setters edit it in place. Saving
 * joins the raw texts again, so comments and unknown lines come through. Nothing here locks the
 * list.
 */
#include "platform/ini_file.h"

#include <limits>

#include "platform/text_file_io.h"

namespace zopt::platform {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value after the '=', trimmed; one pair of double quotes around the whole value is taken
// off, as the platform whose INI files these are does (FILE_MASK="%D_%T" is the mask %D_%T).
std::string ValueOf(const std::string& raw) {
    // Needs a raw line with '=' in it: Parse() marks only such lines as keys, and SetString()
    // builds its own with one. The first '=' counts, so a=b=c has the value b=c.
    auto eq = raw.find('=');
    std::string_view value = Trim(std::string_view(raw).substr(eq + 1));
    // The length test keeps a lone quote as it is, since one character would otherwise serve as
    // both ends; two quotes give an empty value.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

}  // namespace

bool ParseIniInteger(std::string_view text, int32_t* value) {
    text = Trim(text);
    bool negative = false;
    // The sign comes before the prefix: -0x10 is -16, while 0x-10 fails at the minus.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    bool hex = false;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = true;
        text.remove_prefix(2);
    } else if (!text.empty() && text[0] == '$') {
        hex = true;
        text.remove_prefix(1);
    }
    // Catches blank text as well as a sign or prefix with no digits after it, such as + or 0x.
    if (text.empty()) return false;
    uint64_t magnitude = 0;
    for (char c : text) {
        int digit = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0) return false;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Checked after each digit, so the product cannot overflow: at most 0xFFFFFFFF goes into
        // the next step, and times 16 plus 15 that still fits in 64 bits.
        if (magnitude > 0xFFFFFFFFull) return false;
    }
    int64_t result;
    if (hex) {
        // A hexadecimal value is a 32-bit pattern.
        int64_t pattern = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
        result = negative ? -pattern : pattern;
        // Only -0x80000000 fails this: its pattern is -2147483648, and negated that is one above
        // the largest int32_t. By contrast -0xFFFFFFFF gives 1.
        if (result > std::numeric_limits<int32_t>::max()) return false;
    } else {
        result = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
        if (result < std::numeric_limits<int32_t>::min() ||
            result > std::numeric_limits<int32_t>::max())
            return false;
    }
    *value = static_cast<int32_t>(result);
    return true;
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    Reload();
}

bool IniFile::Reload() {
    std::string text;
    readError_ = IoError{};
    ReadResult r = ReadWholeFile(path_, &text, &readError_);
    readOk_ = r != ReadResult::kError;
    // A missing file counts as a good read, so whatever error the read left for it is dropped.
    if (readOk_) readError_ = IoError{};
    // Parsed even after a failed read, so that no lines of the earlier content stay behind.
    Parse(r == ReadResult::kOk ? text : std::string_view());
    return readOk_;
}

void IniFile::Parse(std::string_view text) {
    lines_.clear();
    crlf_ = false;
    bool first = true;
    // A leading UTF-8 byte order mark is not part of the first section name.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::string current;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
            // The first line decides the line end for the whole file; Text() writes a mixed file
            // back with that one.
            if (first) crlf_ = true;
        }
        first = false;
        Line line;
        line.raw = std::string(raw);
        std::string_view t = Trim(raw);
        if (!t.empty() && t.front() == '[') {
            auto close = t.find(']');
            if (close != std::string_view::npos) {
                line.isSection = true;
                line.section = std::string(Trim(t.substr(1, close - 1)));
                current = line.section;
            }
        } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
            auto eq = t.find('=');
            if (eq != std::string_view::npos) {
                line.isKey = true;
                line.key = std::string(Trim(t.substr(0, eq)));
                line.section = current;
                // A key line loses the blanks around it here, so saving writes it without its
                // indentation; other lines keep theirs.
                line.raw = std::string(t);
            }
        }
        if (!line.isSection) line.section = current;
        lines_.push_back(std::move(line));
    }
}

// The first match wins when a key occurs twice, and SetString() changes that same line. The
// pointer is into lines_ and holds only until the list changes.
const IniFile::Line* IniFile::FindKey(std::string_view section, std::string_view key) const {
    for (const Line& line : lines_)
        if (line.isKey && SameName(line.section, section) && SameName(line.key, key)) return &line;
    return nullptr;
}

bool IniFile::SectionExists(std::string_view section) const {
    for (const Line& line : lines_)
        if (line.isSection && SameName(line.section, section)) return true;
    return false;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindKey(section, key) != nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    const Line* line = FindKey(section, key);
    return line ? ValueOf(line->raw) : std::string(fallback);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                             int32_t fallback) const {
    const Line* line = FindKey(section, key);
    int32_t value = 0;
    if (line && ParseIniInteger(ValueOf(line->raw), &value)) return value;
    return fallback;
}

// Any number but 0 is true, so -1 is; a word such as yes is no integer and gives the fallback.
bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::ReadSectionKeys(std::string_view section) const {
    std::vector<std::string> keys;
    for (const Line& line : lines_)
        if (line.isKey && SameName(line.section, section)) keys.push_back(line.key);
    return keys;
}

void IniFile::SetString(std::string_view section, std::string_view key, std::string_view value) {
    // A line break inside a value would split it into lines of its own.
    std::string clean(value);
    for (char& c : clean)
        if (c == '\r' || c == '\n') c = ' ';
    std::string raw = std::string(key) + "=" + clean;
    size_t lastOfSection = lines_.size();
    bool sectionFound = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        if (line.isKey && SameName(line.section, section) && SameName(line.key, key)) {
            line.raw = raw;
            return;
        }
        // Comments and blank lines do not count, so a new key goes in before those that trail the
        // section. With [A], x=1, a blank line and [B], the last index is 1 and y=2 lands at index
        // 2, above the blank line.
        if (SameName(line.section, section) && (line.isSection || line.isKey)) {
            sectionFound = true;
            lastOfSection = i;
        }
    }
    Line line;
    line.raw = raw;
    line.key = std::string(key);
    line.section = std::string(section);
    line.isKey = true;
    if (sectionFound) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastOfSection) + 1,
                      std::move(line));
        return;
    }
    // A blank line sets the new section off, unless the file is empty or already ends in one.
    if (!lines_.empty() && !Trim(lines_.back().raw).empty()) lines_.push_back(Line{});
    Line header;
    header.raw = "[" + std::string(section) + "]";
    header.section = std::string(section);
    header.isSection = true;
    lines_.push_back(std::move(header));
    lines_.push_back(std::move(line));
}

void IniFile::SetInteger(std::string_view section, std::string_view key, int32_t value) {
    SetString(section, key, std::to_string(value));
}

void IniFile::SetBool(std::string_view section, std::string_view key, bool value) {
    SetString(section, key, value ? "1" : "0");
}

// Saves the whole list, so earlier unsaved changes go to disk too. When saving fails the new value
// stays in memory.
bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    SetString(section, key, value);
    return Save();
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    SetInteger(section, key, value);
    return Save();
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    SetBool(section, key, value);
    return Save();
}

std::string IniFile::Text() const {
    std::string text;
    const char* eol = crlf_ ? "\r\n" : "\n";
    for (const Line& line : lines_) {
        text += line.raw;
        // Each line gets a line end, also a last one that was read without it.
        text += eol;
    }
    return text;
}

bool IniFile::Save(IoError* error) {
    return ReplaceFileAtomically(path_, Text(), error);
}

}  // namespace zopt::platform
