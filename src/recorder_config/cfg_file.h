#pragma once
// The recorder's configuration file: one "KEY = value" line per active parameter, then the two
// on-screen texts as quoted values of OSD_STR1 and OSD_STR2. Lines are written with CR LF; the
// reader takes CR, LF or both, comments after ";", blanks anywhere and keys in any case.
#include <cstdint>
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

// The largest file the reader takes. The writer's file is about 4 KiB; a file this large is not
// a settings file, and reading it to its end would keep the window waiting.
inline constexpr uint64_t kCfgFileMaxSize = uint64_t{1} << 20;

// The lines of a file that the reader refused (codes 1..4 of CfgParseLine); the others were taken.
struct CfgLineFaults {
    std::string path;   // the file read
    int count = 0;      // lines refused
    int firstLine = 0;  // the first one's number in the file, from 1
    int firstCode = kCfgLineApplied;
    std::string firstText;  // its first characters, as the parser looked at them

    // "PATH: line 3: unknown key: FOO = 1 (2 lines refused)" in the current language (main
    // thread only); empty when no line was refused.
    std::string Message() const;
};

// Reads the file named by |text| (isFolder false) or kCfgFileName in the folder |text|, which
// ends with its separator (isFolder true). Lines the file does not hold leave their parameters
// as they are. False when the file cannot be opened, is larger than kCfgFileMaxSize, or reading
// it fails; then the store is as it was before the call and |*error| (when given) tells why.
// |*faults| (when given) tells the lines that were refused.
bool CfgReadFile(const std::string& text, bool isFolder, platform::IoError* error = nullptr,
                 CfgLineFaults* faults = nullptr);
bool CfgReadFolder(const std::string& folder, platform::IoError* error = nullptr,
                   CfgLineFaults* faults = nullptr);
bool CfgReadPath(const std::string& path, platform::IoError* error = nullptr,
                 CfgLineFaults* faults = nullptr);

// The file's whole text as the writer writes it, from the current store.
std::string CfgFileText();

// Writes the file; an existing file is replaced only once the new one is complete on disk, so a
// failed write leaves it as it was. False when the write fails; then |*error| (when given) tells
// why.
bool CfgWriteFile(const std::string& text, bool isFolder, platform::IoError* error = nullptr);
bool CfgWriteFolder(const std::string& folder, platform::IoError* error = nullptr);
bool CfgWritePath(const std::string& path, platform::IoError* error = nullptr);

}  // namespace zopt
