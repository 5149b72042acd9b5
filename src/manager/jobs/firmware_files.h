#pragma once
// The recorder's firmware files: which names are firmware, the version a name stands for, and the
// sorted listing of a folder. The card's file system ignores the case of names, so the pattern
// and the sort do too.
#include <string>
#include <string_view>
#include <vector>

namespace zopt {

// The firmware name pattern: the fixed part, then two characters of any kind, then ".fw".
inline constexpr std::string_view kFirmwareFileMask = "zopt-h264_v1??.fw";

// Shown for a name whose version digits cannot be told.
inline constexpr std::string_view kUnknownFirmwareVersion = "UNKNOWN";

// True when |name| (a file name without a folder, UTF-8) matches kFirmwareFileMask, ignoring case.
bool FirmwareNameMatches(std::string_view name);

// The version of a firmware file name: the run of decimal digits that starts at the twelfth
// character, with "." after its first digit ("zopt-h264_v116.fw" gives "1.16"), or
// kUnknownFirmwareVersion when that run has fewer than two digits.
std::string FirmwareVersion(std::string_view name);

// The version of each name, in the same order.
std::vector<std::string> FirmwareVersionList(const std::vector<std::string>& names);

// Orders names as the firmware lists show them: ignoring case, ties broken by the exact bytes.
bool FirmwareNameLess(std::string_view a, std::string_view b);

// The names of the firmware files in |folder| (with or without its trailing separator), sorted
// with FirmwareNameLess. Folders of a firmware name are left out. A folder that cannot be read
// gives an empty list.
std::vector<std::string> ScanFirmware(const std::string& folder);

}  // namespace zopt
