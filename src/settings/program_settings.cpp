/*
 * Loads the settings from an INI file when a TIni is made, and writes them back on Save() and
 * again on destruction. The two folders and the file mask are read and set under stringsMutex_ and
 * handed out as copies, so a caller never holds a reference into a string being replaced.
 * CardDrive and CardIsRoot are not stored in the file: they are worked out from the input folder
 * after loading and at each SetInPath().
 */
#include "settings/program_settings.h"

#include "platform/folders.h"
#include "platform/ini_file.h"
#include "settings/folder_helpers.h"

namespace zopt {

TIni* Ini = nullptr;

std::string DefaultSettingsPath() {
    return platform::JoinPath(platform::UserConfigFolder(), kSettingsFileName);
}

TIni::TIni(std::string path) : path_(path.empty() ? DefaultSettingsPath() : std::move(path)) {
    platform::IniFile file(path_);
    const char* s = kSettingsSection;
    Language = file.ReadInteger(s, "LANGUAGE", 0);
    // Folders from the file get their separator too, so that a file name appended to them lands
    // inside the folder and not beside it.
    inPath_ = platform::WithBackslash(file.ReadString(s, "IN_PATH", ""));
    outPath_ = platform::WithBackslash(file.ReadString(s, "OUT_PATH", ""));
    fileMask_ = file.ReadString(s, "FILE_MASK", "%D_%T");
    // A negative number in the file wraps to a large unsigned one, so -1 becomes 4294967295 and
    // ends up as the limit.
    uint32_t maxLen = static_cast<uint32_t>(
        file.ReadInteger(s, "MAX_FILE_LEN", static_cast<int32_t>(kMaxFileLenLimit)));
    MaxFileLen = maxLen > kMaxFileLenLimit ? kMaxFileLenLimit : maxLen;
    AutoScan = file.ReadBool(s, "AUTOSCAN", false);
    GpsExtract = file.ReadBool(s, "GPS_EXTRACT", true);
    ShowConverted = file.ReadBool(s, "SHOW_CONVERTED", true);
    UpdateCardDrive();
}

TIni::~TIni() {
    Save();
}

bool TIni::Save(platform::IoError* error) {
    // The configuration folder may not exist yet on a fresh account.
    auto slash = path_.find_last_of('/');
    // For "/a/b.ini" this makes "/a"; a bare name or a file directly under the root has no folder
    // to create.
    if (slash != std::string::npos && slash > 0) ForceFolder(path_.substr(0, slash));
    platform::IniFile file(path_);
    // A file that exists but could not be read would lose its other sections and keys.
    if (!file.ReadOk()) {
        platform::KeepFirstError(error, file.ReadError());
        return false;
    }
    const char* s = kSettingsSection;
    file.SetInteger(s, "LANGUAGE", Language);
    file.SetString(s, "IN_PATH", InPath());
    file.SetString(s, "OUT_PATH", OutPath());
    file.SetString(s, "FILE_MASK", FileMask());
    file.SetString(s, "MAX_FILE_LEN", std::to_string(MaxFileLen.load()));
    file.SetBool(s, "AUTOSCAN", AutoScan);
    file.SetBool(s, "GPS_EXTRACT", GpsExtract);
    file.SetBool(s, "SHOW_CONVERTED", ShowConverted);
    return file.Save(error);
}

std::string TIni::InPath() const {
    std::lock_guard lock(stringsMutex_);
    return inPath_;
}

std::string TIni::OutPath() const {
    std::lock_guard lock(stringsMutex_);
    return outPath_;
}

std::string TIni::FileMask() const {
    std::lock_guard lock(stringsMutex_);
    return fileMask_;
}

void TIni::SetInPath(const std::string& path) {
    {
        // The lock ends with this block because UpdateCardDrive() calls InPath(), which takes
        // stringsMutex_ itself.
        std::lock_guard lock(stringsMutex_);
        inPath_ = platform::WithBackslash(path);
    }
    UpdateCardDrive();
}

void TIni::SetOutPath(const std::string& path) {
    std::lock_guard lock(stringsMutex_);
    outPath_ = platform::WithBackslash(path);
}

void TIni::SetFileMask(const std::string& mask) {
    std::lock_guard lock(stringsMutex_);
    fileMask_ = mask;
}

void TIni::UpdateCardDrive() {
    std::string in = InPath();
    // An empty or relative input folder gives -1 and false, without asking whether it is a mount
    // point.
    bool absolute = !in.empty() && in.front() == '/';
    CardDrive = absolute ? 0 : -1;
    CardIsRoot = absolute && platform::IsMountPoint(in);
}

}  // namespace zopt
