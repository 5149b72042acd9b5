#include "recorder_config/cfg_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/text_file_io.h"
#include "recorder_config/cfg_params.h"

namespace zopt {
namespace {

// The name built from a text must stay below this length, in folder and in path form alike.
constexpr size_t kMaxNameLength = 256;
// Longest line the reader keeps; the rest of a longer line is dropped up to its end.
constexpr size_t kMaxLineLength = 255;
// Characters of a line that the parser looks at.
constexpr size_t kParsedLength = 79;

constexpr const char* kTextKeys[kCfgTextCount] = {"OSD_STR1", "OSD_STR2"};

// The file's name, or false when the text is too long for either form.
bool BuildName(const std::string& text, bool isFolder, std::string* name) {
    if (text.size() + std::strlen(kCfgFileName) >= kMaxNameLength) return false;
    *name = isFolder ? text + kCfgFileName : text;
    return true;
}

bool IsLineEnd(int c) {
    return c == '\r' || c == '\n';
}
bool IsWhiteSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Value of a digit "0".."9" or "A".."F"; -1 for anything else.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A number as the recorder writes and reads it: an optional sign, or else a "0B" or "0X" prefix,
// then at least one digit of the base. The digits wrap around in 32 bits, as the recorder's own
// reader does, so "0XFFFFFFFF" is -1.
bool ParseNumber(std::string_view text, int32_t* out) {
    bool negative = false;
    uint32_t base = 10;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'B' || text[1] == 'X')) {
        base = text[1] == 'B' ? 2 : 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    uint32_t value = 0;
    for (char c : text) {
        int digit = DigitValue(c);
        if (digit < 0 || static_cast<uint32_t>(digit) >= base) return false;
        value = value * base + static_cast<uint32_t>(digit);
    }
    if (negative) value = 0u - value;
    *out = static_cast<int32_t>(value);
    return true;
}

// "KEY = value" with the row's number format and the CR LF the recorder expects.
void AppendParamLine(std::string* out, const CfgParam& row, int32_t value) {
    char line[80];
    int n = row.hex ? std::snprintf(line, sizeof line, "%s = 0x%08X\r\n", row.name,
                                    static_cast<unsigned>(static_cast<uint32_t>(value)))
                    : std::snprintf(line, sizeof line, "%s = %d\r\n", row.name, value);
    if (n > 0) out->append(line, std::min(static_cast<size_t>(n), sizeof line - 1));
}

}  // namespace

int CfgParseLine(std::string_view line) {
    line = line.substr(0, std::min(line.size(), kParsedLength));
    std::string kept;
    bool inQuotes = false;
    for (char c : line) {
        if (c == ';') break;
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) return kCfgLineSyntax;
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ' ' && !inQuotes) {
            continue;
        }
        kept.push_back(UpperAscii(c));
    }
    if (kept.empty()) return kCfgLineApplied;

    size_t equals = kept.find('=');
    if (equals == std::string::npos) return kCfgLineSyntax;
    std::string_view key(kept.data(), equals);
    std::string_view value(kept.data() + equals + 1, kept.size() - equals - 1);
    if (value.empty()) return kCfgLineBadValue;
    bool quoted = false;
    if (value[0] == '"') {
        size_t closing = value.find('"', 1);
        if (closing == std::string_view::npos || closing != value.size() - 1) return kCfgLineSyntax;
        value = value.substr(1, value.size() - 2);
        quoted = true;
    }

    int param = CfgFindParam(key);
    if (param >= 0) {
        int32_t number = 0;
        if (quoted || !ParseNumber(value, &number)) return kCfgLineBadValue;
        if (number < CfgParamMin(param) || number > CfgParamMax(param)) return kCfgLineOutOfRange;
        CfgSetParam(param, number);
        return kCfgLineApplied;
    }
    for (int k = 0; k < kCfgTextCount; ++k) {
        if (key == kTextKeys[k]) {
            CfgSetText(k, value);
            return kCfgLineApplied;
        }
    }
    return kCfgLineUnknownKey;
}

bool CfgReadFile(const std::string& text, bool isFolder, platform::IoError* error) {
    std::string name;
    if (!BuildName(text, isFolder, &name)) return false;
    platform::File file;
    if (!file.OpenRead(name)) {
        platform::KeepFirstError(error, file.Error());
        return false;
    }

    // A file that cannot be read to its end leaves the store as it was, rather than half read.
    CfgStore& store = CfgCurrentStore();
    CfgStore saved = store;

    std::string line;
    bool inLine = false;  // past the white space that begins a line
    std::vector<char> buffer(64 * 1024);
    uint64_t offset = 0;
    for (;;) {
        size_t got = 0;
        if (!file.ReadAt(offset, buffer.data(), buffer.size(), &got)) {
            platform::KeepFirstError(error, file.Error());
            std::memcpy(store.value, saved.value, sizeof store.value);
            std::memcpy(store.osdText, saved.osdText, sizeof store.osdText);
            return false;
        }
        if (got == 0) break;
        offset += got;
        for (size_t i = 0; i < got; ++i) {
            const int c = static_cast<unsigned char>(buffer[i]);
            if (IsLineEnd(c)) {
                if (inLine) CfgParseLine(line);
                line.clear();
                inLine = false;
                continue;
            }
            if (!inLine) {
                if (IsWhiteSpace(c)) continue;
                inLine = true;
            }
            if (line.size() < kMaxLineLength) line.push_back(static_cast<char>(c));
        }
    }
    if (inLine) CfgParseLine(line);
    return true;
}

bool CfgReadFolder(const std::string& folder, platform::IoError* error) {
    return CfgReadFile(folder, true, error);
}
bool CfgReadPath(const std::string& path, platform::IoError* error) {
    return CfgReadFile(path, false, error);
}

std::string CfgFileText() {
    std::string out;
    for (int i = 0; i < kCfgParamCount; ++i) {
        const CfgParam* row = CfgParamRow(i);
        if (!row->active) continue;
        AppendParamLine(&out, *row, CfgGetParam(i));
    }
    for (int k = 0; k < kCfgTextCount; ++k) {
        out += kTextKeys[k];
        out += " = \"";
        out += CfgGetText(k);
        out += "\"\r\n";
    }
    return out;
}

bool CfgWriteFile(const std::string& text, bool isFolder, platform::IoError* error) {
    std::string name;
    if (!BuildName(text, isFolder, &name)) return false;
    return platform::ReplaceFileAtomically(name, CfgFileText(), error);
}

bool CfgWriteFolder(const std::string& folder, platform::IoError* error) {
    return CfgWriteFile(folder, true, error);
}
bool CfgWritePath(const std::string& path, platform::IoError* error) {
    return CfgWriteFile(path, false, error);
}

}  // namespace zopt
