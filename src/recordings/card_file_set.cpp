#include "recordings/card_file_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "recordings/card_format.h"

namespace zopt {

DataFile::~DataFile() {
    Close();
}

DataFile::DataFile(DataFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataFile& DataFile::operator=(DataFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool DataFile::Open(const std::string& path) {
    Close();
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st;
    // A folder opens for reading too, but is no data file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Readers jump from block to block; readahead would pull in whole files.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    fd_ = fd;
    return true;
}

void DataFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool DataFile::Size(uint64_t* size) const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size < 0) return false;
    *size = static_cast<uint64_t>(st.st_size);
    return true;
}

ReadStatus DataFile::ReadAt(uint64_t offset, void* buffer, size_t length, size_t* got) const {
    *got = 0;
    if (fd_ < 0) return ReadStatus::kError;
    auto* out = static_cast<uint8_t*>(buffer);
    while (*got < length) {
        ssize_t n = ::pread(fd_, out + *got, length - *got, static_cast<off_t>(offset + *got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return ReadStatus::kError;
        }
        if (n == 0) return ReadStatus::kShort;
        *got += static_cast<size_t>(n);
    }
    return ReadStatus::kOk;
}

std::string CardFileSet::FileName(unsigned index) const {
    return DataFileName(folder_, index);
}

bool CardFileSet::OpenFile(unsigned index) {
    CloseFile();
    if (!file_.Open(FileName(index))) return false;
    open_index_ = index;
    return true;
}

void CardFileSet::CloseFile() {
    file_.Close();
    open_index_ = ~0u;
}

ReadStatus CardFileSet::ReadBlockEnds(uint64_t offset, uint8_t* header, uint32_t* trailer) {
    size_t got = 0;
    ReadStatus status = file_.ReadAt(offset, header, kBlockHeaderSize, &got);
    if (status != ReadStatus::kOk) return status;
    uint8_t bytes[kTrailerSize];
    status = file_.ReadAt(offset + kTrailerOffset, bytes, sizeof bytes, &got);
    if (status != ReadStatus::kOk) return status;
    *trailer = LoadLe32(bytes);
    return ReadStatus::kOk;
}

ReadStatus CardFileSet::ReadBlock(uint64_t offset, uint8_t* block) {
    size_t got = 0;
    return file_.ReadAt(offset, block, kBlockSize, &got);
}

}  // namespace zopt
