/*
 * Recognises firmware files by name, reads a version out of a name and lists a folder's firmware
 * in display order. A scan passes each directory entry through the name test, then drops folders,
 * then sorts what is left. The version is read separately, from the name alone: it does not check
 * the pattern first, so a caller may pass any name. Names are walked as UTF-8, and a damaged name
 * is still processed to its end. Nothing is kept between calls.
 */
#include "manager/jobs/firmware_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/folders.h"

namespace zopt {
namespace {

// Where the mask's two free characters sit, and what follows them.
constexpr size_t kMaskFixedLength = 12;  // "zopt-h264_v1"
constexpr size_t kMaskFreeCharacters = 2;
constexpr std::string_view kMaskSuffix = ".fw";

// The version digits start at this character of the name; the name counts at most
// kVersionNameUnits UTF-16 units, as the recorder's tools read it.
constexpr size_t kVersionStartUnit = 11;
constexpr size_t kVersionNameUnits = 31;
constexpr size_t kVersionMinimumDigits = 2;

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte characters pass
// through unaltered.
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// Bytes of the UTF-8 character that starts with |lead|; a byte that starts no character counts
// as a character of its own, so that a damaged name still walks forward.
size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC0 && lead < 0xE0) return 2;
    if (lead >= 0xE0 && lead < 0xF0) return 3;
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    return 1;
}

// UTF-16 units of that character: characters outside the basic plane take two.
size_t Utf16Units(size_t utf8Length) {
    return utf8Length == 4 ? 2 : 1;
}

size_t CountCharacters(std::string_view text) {
    size_t count = 0;
    // The step is at least 1, so the loop ends; a character cut off by the end of |text| still
    // counts as one.
    for (size_t at = 0; at < text.size(); ++count)
        at += Utf8Length(static_cast<unsigned char>(text[at]));
    return count;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

bool FirmwareNameMatches(std::string_view name) {
    // At least 17 bytes (12 + 2 + 3): the prefix and suffix cannot overlap, and the length
    // subtraction below cannot wrap around.
    if (name.size() < kMaskFixedLength + kMaskFreeCharacters + kMaskSuffix.size()) return false;
    if (!SameIgnoringCase(name.substr(0, kMaskFixedLength),
                          kFirmwareFileMask.substr(0, kMaskFixedLength)))
        return false;
    if (!SameIgnoringCase(name.substr(name.size() - kMaskSuffix.size()), kMaskSuffix)) return false;
    const std::string_view freePart =
        name.substr(kMaskFixedLength, name.size() - kMaskFixedLength - kMaskSuffix.size());
    // Counted in characters, not bytes: two accented letters take four bytes and still match.
    return CountCharacters(freePart) == kMaskFreeCharacters;
}

std::string FirmwareVersion(std::string_view name) {
    std::string digits;
    size_t unit = 0;
    for (size_t at = 0; at < name.size() && unit < kVersionNameUnits;) {
        const size_t length = Utf8Length(static_cast<unsigned char>(name[at]));
        if (unit >= kVersionStartUnit) {
            const char c = name[at];
            // For "zopt-h264_v15x.fw" the run stops at "x" with "15", which gives "1.5".
            if (length != 1 || c < '0' || c > '9') break;
            digits.push_back(c);
        }
        unit += Utf16Units(length);
        at += length;
    }
    // A matching name can still end here: "zopt-h264_v1ab.fw" yields only "1". Two digits also
    // ensure that one follows the dot.
    if (digits.size() < kVersionMinimumDigits) return std::string(kUnknownFirmwareVersion);
    return digits.substr(0, 1) + "." + digits.substr(1);
}

std::vector<std::string> FirmwareVersionList(const std::vector<std::string>& names) {
    std::vector<std::string> versions;
    versions.reserve(names.size());
    for (const std::string& name : names) versions.push_back(FirmwareVersion(name));
    return versions;
}

bool FirmwareNameLess(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const char x = AsciiLower(a[i]);
        const char y = AsciiLower(b[i]);
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // Reached only by names that differ at most in case; "A" then comes before "a", and only
    // identical names compare equal, which keeps the sorted order definite.
    return a < b;
}

std::vector<std::string> ScanFirmware(const std::string& folder) {
    std::vector<std::string> names;
    if (folder.empty()) return names;
    const std::string prefix = platform::WithBackslash(folder);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(prefix.c_str()));
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        // Copied, since the next readdir may overwrite the entry.
        const std::string name = entry->d_name;
        if (!FirmwareNameMatches(name)) continue;
        // Tested after the name, so only matching entries cost a stat. An entry whose stat fails
        // does not count as a folder and stays listed.
        if (IsFolder(prefix + name)) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return FirmwareNameLess(a, b); });
    return names;
}

}  // namespace zopt
