/*
 * Maps a whole file for reading and ties the view to one owner. open() has a Windows and a POSIX
 * form; both close their handles before returning, so the object holds just an address and a
 * length. A null data_ means nothing is owned: moves leave it behind and the destructors test for
 * it, so a view is unmapped once.
 */
#include "app/mapped_file.hpp"

#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tovira::ui {

#ifdef _WIN32

std::optional<MappedFile> MappedFile::open(const std::filesystem::path& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  LARGE_INTEGER size{};
  const void* view = nullptr;
  // An empty file cannot be mapped, so it leaves view null and ends as nullopt.
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    // The view keeps the mapping, and the mapping the file, open.
    if (const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr)) {
      view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      CloseHandle(mapping);
    }
  }
  CloseHandle(file);
  if (view == nullptr) return std::nullopt;
  return MappedFile(static_cast<const char*>(view), static_cast<std::size_t>(size.QuadPart));
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) UnmapViewOfFile(data_);
}

#else

std::optional<MappedFile> MappedFile::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  // mmap reports failure as MAP_FAILED, not null. Starting from that value lets a failed fstat, an
  // empty file and a failed mmap share one test below.
  void* data = MAP_FAILED;
  if (::fstat(fd, &info) == 0 && info.st_size > 0)
    data = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);  // the mapping stays
  if (data == MAP_FAILED) return std::nullopt;
  return MappedFile(static_cast<const char*>(data), static_cast<std::size_t>(info.st_size));
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
}

#endif

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  // Without this test a self-move would unmap the view and leave the object empty.
  if (this != &other) {
    // Takes over the current view and unmaps it when this block ends.
    MappedFile old(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace tovira::ui
