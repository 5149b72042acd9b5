#pragma once
// INI text files as the programs expect them: sections and keys matched without regard to ASCII
// case, values trimmed, CR LF and LF both read, comments and unknown lines kept. Changes are made
// in memory and reach the disk only through Save(), which replaces the file atomically, so a
// failed write never leaves a half-written file behind.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io_error.h"

namespace zopt::platform {

// Reads a 32-bit integer the way the settings and layout files hold them: an optional sign, then
// decimal digits, or hexadecimal digits after "0x", "0X" or "$". Hexadecimal takes up to 32 bits
// of pattern (so "0xFFFFFFFF" is -1); decimal must lie in the signed 32-bit range. Surrounding
// blanks are allowed; anything else fails.
bool ParseIniInteger(std::string_view text, int32_t* value);

class IniFile {
  public:
    // Binds the object to a path and reads the file. A missing file reads as an empty one.
    explicit IniFile(std::string path);

    const std::string& Path() const { return path_; }
    // False when the file exists but could not be read (it then reads as empty).
    bool ReadOk() const { return readOk_; }
    // Why the last read failed; Failed() is false after a good read or a missing file.
    const IoError& ReadError() const { return readError_; }
    // Reads the file again, dropping unsaved changes.
    bool Reload();

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const;
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
    // Keys of one section in file order.
    std::vector<std::string> ReadSectionKeys(std::string_view section) const;

    // Change the value in memory; the first key of a new section appends the section.
    void SetString(std::string_view section, std::string_view key, std::string_view value);
    void SetInteger(std::string_view section, std::string_view key, int32_t value);
    void SetBool(std::string_view section, std::string_view key, bool value);

    // Change one value and save at once, as a profile write does; false when saving failed.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, int32_t value);
    bool WriteBool(std::string_view section, std::string_view key, bool value);

    // Writes the whole text to a temporary file beside the target and renames it over the target.
    // |*error| (when given) tells why it failed.
    bool Save(IoError* error = nullptr);
    // The file's text as Save() would write it.
    std::string Text() const;

  private:
    struct Line {
        std::string raw;      // the line as read, without its line end
        std::string section;  // for a section header: its name
        std::string key;      // for a key line: its key
        bool isSection = false;
        bool isKey = false;
    };
    void Parse(std::string_view text);
    const Line* FindKey(std::string_view section, std::string_view key) const;

    std::string path_;
    std::vector<Line> lines_;
    bool crlf_ = false;
    bool readOk_ = true;
    IoError readError_;
};

}  // namespace zopt::platform
