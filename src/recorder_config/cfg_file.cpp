#include "recorder_config/cfg_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/file.h"
#include "platform/text_file_io.h"
#include "recorder_config/cfg_params.h"
#include "texts/languages.h"
#include "texts/text_names.h"

namespace zopt {
namespace {

// Longest line the reader keeps; the rest of a longer line is dropped up to its end.
constexpr size_t kMaxLineLength = 255;
// Characters of a line that the parser looks at.
constexpr size_t kParsedLength = 79;
// The reader takes the file in pieces of this size.
constexpr size_t kReadPiece = 64 * 1024;

constexpr const char* kTextKeys[kCfgTextCount] = {"OSD_STR1", "OSD_STR2"};

std::string NameOf(const std::string& text, bool isFolder) {
    return isFolder ? text + kCfgFileName : text;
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

namespace {

TextId FaultReason(int code) {
    switch (code) {
        case kCfgLineSyntax:
            return Text::kSyntaxError;
        case kCfgLineUnknownKey:
            return Text::kUnknownKey;
        case kCfgLineBadValue:
            return Text::kBadValue;
        case kCfgLineOutOfRange:
            return Text::kValueOutOfRange;
        default:
            return Text::kRefused;
    }
}

// The line as the parser looks at it, with "?" for every byte that is not printable ASCII, so
// that a message box can show it whatever the file holds.
std::string Shown(std::string_view line) {
    std::string shown(line.substr(0, std::min(line.size(), kParsedLength)));
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) c = '?';
    }
    return shown;
}

// Reads the whole file, refusing one larger than kCfgFileMaxSize before it has read more than
// that: a file that grows while it is read is refused too.
bool ReadBounded(platform::File& file, std::string* data, platform::IoError* error) {
    const auto tooLarge = [&] {
        platform::KeepFirstError(error, {platform::IoOp::kRead, EFBIG, file.Path()});
        return false;
    };
    uint64_t size = 0;
    if (file.Size(&size) && size > kCfgFileMaxSize) return tooLarge();
    data->clear();
    for (;;) {
        const size_t at = data->size();
        data->resize(at + kReadPiece);
        size_t got = 0;
        if (!file.ReadAt(at, data->data() + at, kReadPiece, &got)) {
            platform::KeepFirstError(error, file.Error());
            return false;
        }
        data->resize(at + got);
        if (data->size() > kCfgFileMaxSize) return tooLarge();
        if (got == 0) return true;
    }
}

// Hands each line of |data| to the parser and notes the ones it refuses. Lines are numbered as
// an editor numbers them: CR LF, CR and LF each end one.
void ParseLines(std::string_view data, CfgLineFaults* faults) {
    std::string line;
    bool inLine = false;  // past the white space that begins a line
    int lineNumber = 1;
    int lineStart = 0;
    const auto finishLine = [&] {
        if (!inLine) return;
        const int code = CfgParseLine(line);
        if (code != kCfgLineApplied && ++faults->count == 1) {
            faults->firstLine = lineStart;
            faults->firstCode = code;
            faults->firstText = Shown(line);
        }
        line.clear();
        inLine = false;
    };
    for (size_t i = 0; i < data.size(); ++i) {
        const int c = static_cast<unsigned char>(data[i]);
        if (IsLineEnd(c)) {
            finishLine();
            if (!(c == '\n' && i > 0 && data[i - 1] == '\r')) ++lineNumber;
            continue;
        }
        if (!inLine) {
            if (IsWhiteSpace(c)) continue;
            inLine = true;
            lineStart = lineNumber;
        }
        if (line.size() < kMaxLineLength) line.push_back(static_cast<char>(c));
    }
    finishLine();
}

}  // namespace

std::string CfgLineFaults::Message() const {
    if (count == 0) return std::string();
    std::string text = path + ": " + LangFill(Text::kLine, {std::to_string(firstLine)}) + ": " +
                       LangText(FaultReason(firstCode)) + ": " + firstText;
    if (count > 1) text += " " + LangFill(Text::kLinesRefused, {std::to_string(count)});
    return text;
}

bool CfgReadFile(const std::string& text, bool isFolder, platform::IoError* error,
                 CfgLineFaults* faults) {
    CfgLineFaults found;
    found.path = NameOf(text, isFolder);
    if (faults != nullptr) *faults = found;
    platform::File file;
    if (!file.OpenRead(found.path)) {
        platform::KeepFirstError(error, file.Error());
        return false;
    }
    // The whole file is read before a line is applied: a file that cannot be read to its end
    // leaves the store as it was, rather than half read.
    std::string data;
    if (!ReadBounded(file, &data, error)) return false;
    ParseLines(data, &found);
    if (faults != nullptr) *faults = std::move(found);
    return true;
}

bool CfgReadFolder(const std::string& folder, platform::IoError* error, CfgLineFaults* faults) {
    return CfgReadFile(folder, true, error, faults);
}
bool CfgReadPath(const std::string& path, platform::IoError* error, CfgLineFaults* faults) {
    return CfgReadFile(path, false, error, faults);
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
    return platform::ReplaceFileAtomically(NameOf(text, isFolder), CfgFileText(), error);
}

bool CfgWriteFolder(const std::string& folder, platform::IoError* error) {
    return CfgWriteFile(folder, true, error);
}
bool CfgWritePath(const std::string& path, platform::IoError* error) {
    return CfgWriteFile(path, false, error);
}

}  // namespace zopt
