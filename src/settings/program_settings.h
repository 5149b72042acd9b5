#pragma once
// The manager's own settings, read once from the settings file in the user's configuration folder
// and written back as a whole when the object goes away.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/io_error.h"

namespace zopt {

inline constexpr uint32_t kMaxFileLenLimit = 0x76C00000u;  // 1900 MiB
inline constexpr const char* kSettingsFileName = "zopt_h264_v1.ini";
inline constexpr const char* kSettingsSection = "ZOPT-H264_V1";

// The settings file's path: the user configuration folder and kSettingsFileName.
std::string DefaultSettingsPath();

// The string fields are read by worker threads while the main thread may replace them, so they
// are reached through accessors that copy under a lock; the scalar fields are atomics.
class TIni {
  public:
    // Reads the settings from |path| (DefaultSettingsPath() when empty).
    explicit TIni(std::string path = std::string());
    // Writes the settings back; the result of that write is lost here, so callers that want to
    // report it call Save() first.
    ~TIni();
    TIni(const TIni&) = delete;
    TIni& operator=(const TIni&) = delete;

    // Writes all eight keys in one atomic replacement of the file (other sections and keys are
    // kept). False when the file could not be written; |*error| (when given) then tells why.
    bool Save(platform::IoError* error = nullptr);
    const std::string& FilePath() const { return path_; }

    std::string InPath() const;
    std::string OutPath() const;
    std::string FileMask() const;
    void SetInPath(const std::string& path);
    void SetOutPath(const std::string& path);
    void SetFileMask(const std::string& mask);
    void UpdateCardDrive();

    // 0 when InPath is an absolute path, -1 when it is empty or relative.
    std::atomic<int8_t> CardDrive{-1};
    // InPath (without its trailing separator) is the mount point of its file system.
    std::atomic<bool> CardIsRoot{false};
    std::atomic<uint32_t> MaxFileLen{kMaxFileLenLimit};
    std::atomic<bool> AutoScan{false};
    std::atomic<int32_t> Language{0};
    std::atomic<bool> GpsExtract{true};
    std::atomic<bool> ShowConverted{true};

  private:
    std::string path_;
    mutable std::mutex stringsMutex_;
    std::string inPath_;
    std::string outPath_;
    std::string fileMask_{"%D_%T"};
};

// The one instance of the run, created first and destroyed last by the manager's entry.
extern TIni* Ini;

}  // namespace zopt
