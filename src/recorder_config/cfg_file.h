#pragma once
// The recorder's configuration file: one "KEY = value" line per active parameter, then the two
// on-screen texts as quoted values of OSD_STR1 and OSD_STR2. Lines are written with CR LF; the
// reader takes CR, LF or both, comments after ";", blanks anywhere and keys in any case.
#include <string>
#include <string_view>

#include "platform/io_error.h"

namespace zopt {

// The file's name on the card.
inline constexpr const char* kCfgFileName = "zopt-h264_v1.cfg";

// Result codes of CfgParseLine.
enum CfgLineResult : int {
    kCfgLineApplied = 0,     // applied, or nothing but blanks and a comment
    kCfgLineSyntax = 1,      // not printable ASCII, no "=", or a badly closed quote
    kCfgLineUnknownKey = 2,  // neither a parameter key nor OSD_STR1 / OSD_STR2
    kCfgLineBadValue = 3,    // empty, quoted for a parameter, or not a number
    kCfgLineOutOfRange = 4,  // the number lies outside the parameter's range
};

// Parses one line (without its line end) and applies it to the store.
int CfgParseLine(std::string_view line);

// Reads the file named by |text| (isFolder false) or kCfgFileName in the folder |text|, which
// ends with its separator (isFolder true). Lines the file does not hold leave their parameters
// as they are. False when the name is too long, the file cannot be opened, or reading it fails;
// then the store is as it was before the call and |*error| (when given) tells why, unless the name
// was too long.
bool CfgReadFile(const std::string& text, bool isFolder, platform::IoError* error = nullptr);
bool CfgReadFolder(const std::string& folder, platform::IoError* error = nullptr);
bool CfgReadPath(const std::string& path, platform::IoError* error = nullptr);

// The file's whole text as the writer writes it, from the current store.
std::string CfgFileText();

// Writes the file; an existing file is replaced only once the new one is complete on disk, so a
// failed write leaves it as it was. False when the name is too long or the write fails; then
// |*error| (when given) tells why, unless the name was too long.
bool CfgWriteFile(const std::string& text, bool isFolder, platform::IoError* error = nullptr);
bool CfgWriteFolder(const std::string& folder, platform::IoError* error = nullptr);
bool CfgWritePath(const std::string& path, platform::IoError* error = nullptr);

}  // namespace zopt
