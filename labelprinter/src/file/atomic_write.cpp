// Replacing a file's content all at once, and durably.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

#include "labelprinter/file.hpp"

namespace labelprinter {
namespace {

namespace fs = std::filesystem;

std::error_code last_error() { return {errno, std::generic_category()}; }

NiimbotError system_error(const std::error_code& error) { return NiimbotError::from_system(error); }

NiimbotError refused(std::string_view what, const fs::path& where, const std::error_code& error) {
  return NiimbotError::transport(std::string(what) + path_to_utf8(where) + ": " + error.message());
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { (void)close(); }
  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  // The close's own error matters: on some file systems it is where a failed
  // write first shows.
  std::error_code close() {
    if (fd_ < 0) return {};
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? std::error_code{} : last_error();
  }

 private:
  int fd_;
};

std::error_code write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const auto chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
    const auto n = ::write(fd, bytes.data(), chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_error();
    if (n == 0) return std::make_error_code(std::errc::io_error);
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

std::error_code flush_to_disk(int fd) {
#ifdef _WIN32
  return ::_commit(fd) == 0 ? std::error_code{} : last_error();
#else
  return ::fsync(fd) == 0 ? std::error_code{} : last_error();
#endif
}

// The file a chain of symbolic links ends at, so a linked file (a dotfile
// kept elsewhere) gets the new content and the links stay links.
Result<fs::path> final_target(const fs::path& target) {
  fs::path resolved = target;
  for (int hops = 0;; ++hops) {
    std::error_code error;
    const bool link = fs::is_symlink(fs::symlink_status(resolved, error));
    if (!link) return resolved;
    if (hops == 40) return fail(system_error(std::make_error_code(std::errc::too_many_symbolic_link_levels)));
    fs::path next = fs::read_symlink(resolved, error);
    if (error) return fail(system_error(error));
    resolved = next.is_absolute() ? next : resolved.parent_path() / next;
  }
}

// Short, whatever the target's name: a long name that the file system just
// takes must not fail for its temporary sibling.
fs::path temporary_in(const fs::path& folder) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string name = ".tovira-";
  for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return folder / name;
}

int create_new(const fs::path& path) {
#ifdef _WIN32
  return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);  // less the umask
#endif
}

// Over the old file at once; on Windows through to the disk.
std::error_code replace(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
  return {static_cast<int>(::GetLastError()), std::system_category()};
#else
  return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : last_error();
#endif
}

// The rename is an entry in the folder: only flushing the folder makes it
// survive a power cut. Windows did that in the move (write-through).
std::error_code flush_folder([[maybe_unused]] const fs::path& folder) {
#ifdef _WIN32
  return {};
#else
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.open()) return last_error();
  return flush_to_disk(dir.get());
#endif
}

// Where the folder takes no new file: the old file, if writable, is written
// over in place. Not all-or-nothing, but what a plain save would do.
Result<void> overwrite_in_place(const fs::path& target, std::span<const std::uint8_t> bytes) {
#ifdef _WIN32
  Descriptor file(::_wopen(target.c_str(), _O_WRONLY | _O_BINARY));
#else
  Descriptor file(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
#endif
  if (!file.open()) return fail(refused("cannot write ", target, last_error()));
  std::error_code error = write_all(file.get(), bytes);
#ifdef _WIN32
  if (!error && ::_chsize_s(file.get(), static_cast<long long>(bytes.size())) != 0) error = last_error();
#else
  if (!error && ::ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0) error = last_error();
#endif
  if (!error) error = flush_to_disk(file.get());
  if (const auto closed = file.close(); !error) error = closed;
  if (error) return fail(refused("cannot write ", target, error));
  return {};
}

bool folder_refuses(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

Result<void> write_file_atomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
  auto target = final_target(path);
  if (!target) return fail(target.error());
  const fs::path folder = target->has_parent_path() ? target->parent_path() : fs::path(".");

#ifdef _WIN32
  std::error_code ignored;
  const bool exists = fs::exists(*target, ignored);
#else
  struct stat existing {};
  const bool exists = ::stat(target->c_str(), &existing) == 0;
#endif

  fs::path temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
    temp = temporary_in(folder);
    fd = create_new(temp);
    if (fd >= 0 || errno == EEXIST) continue;
    const std::error_code error = last_error();
    if (folder_refuses(error.value()) && exists) return overwrite_in_place(*target, bytes);
    return fail(refused("cannot create a file in ", folder, error));
  }
  if (fd < 0) return fail(system_error(last_error()));
  Descriptor file(fd);

  auto discard = [&](std::error_code error) {
    (void)file.close();
    std::error_code ignored;
    fs::remove(temp, ignored);
    return fail(system_error(error));
  };
#ifndef _WIN32
  // The new content takes the old file's place with its mode and owner: a
  // file kept private stays private.
  if (exists) {
    if (::fchmod(file.get(), existing.st_mode & 07777) != 0) return discard(last_error());
    if ((existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
        ::fchown(file.get(), existing.st_uid, existing.st_gid) != 0) {
      // Not ours to give away: keep the owner by writing in place.
      (void)file.close();
      std::error_code ignored;
      fs::remove(temp, ignored);
      return overwrite_in_place(*target, bytes);
    }
  }
#endif
  if (auto error = write_all(file.get(), bytes)) return discard(error);
  if (auto error = flush_to_disk(file.get())) return discard(error);
  if (auto error = file.close()) return discard(error);
  if (auto error = replace(temp, *target)) return discard(error);
  if (auto error = flush_folder(folder)) return fail(system_error(error));
  return {};
}

Result<void> write_file_atomically(const fs::path& path, std::string_view text) {
  return write_file_atomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace labelprinter
