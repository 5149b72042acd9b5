#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#include <string>

namespace zopt::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    // path() + "/" + name
    std::string Join(const std::string& name) const;

  private:
    std::string path_;
};

// Whole-file helpers for tests.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);

// Runs a test body with the process's current folder changed, restoring it afterwards.
class ScopedCurrentFolder {
  public:
    explicit ScopedCurrentFolder(const std::string& path);
    ~ScopedCurrentFolder();

  private:
    std::string saved_;
};

}  // namespace zopt::test
