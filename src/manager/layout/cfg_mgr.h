#pragma once
// The manager's layout object: at start-up it reads the layout file that the configuration
// utility writes, decodes the 65 show/hide flags from it and applies the recorder parameter
// overrides the file holds. The manager never writes this file.
#include <memory>
#include <string>

namespace zopt {

namespace platform {
class IniFile;
}

// The layout file: "zopt_h264_v1.ini" in the current folder (the program settings file of the
// same name lies in the user's configuration folder).
inline constexpr const char* kLayoutFilePath = "./zopt_h264_v1.ini";
inline constexpr const char* kLayoutSectionName = "Configuration";
inline constexpr const char* kLayoutKeyName = "CfgString";
inline constexpr const char* kOverrideSectionName = "RecSettings";

class TCfgMgr {
  public:
    // Clears the flags, then decodes them from `path` and applies its overrides to the
    // recorder parameters. A missing file, key or valid text leaves every flag clear; an
    // override that is not an integer, or equals the default, changes nothing.
    explicit TCfgMgr(const std::string& path = kLayoutFilePath);
    ~TCfgMgr();
    TCfgMgr(const TCfgMgr&) = delete;
    TCfgMgr& operator=(const TCfgMgr&) = delete;

  private:
    std::unique_ptr<platform::IniFile> ini_;
};

// The one instance of the run, created by the manager's entry after the program settings.
extern TCfgMgr* CfgMgr;

}  // namespace zopt
