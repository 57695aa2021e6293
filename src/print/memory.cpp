/*
 * Remembers a printer address as the entire content of one small file, in a folder chosen from
 * environment variables. Reading gives back trimmed text or an empty string. Writing goes through
 * a temporary file in the same folder, which is flushed, closed and then renamed over the old one.
 */
#include "print/memory.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "text/utf8.hpp"
#include "text/white_space.hpp"

namespace tovira {
namespace {

namespace fs = std::filesystem;

bool is_valid_utf8(std::string_view text) {
  const Utf8Scalars scalars(text);
  for (auto it = scalars.begin(); it != scalars.end(); ++it) {
    if (!it.step().valid) return false;
  }
  return true;
}

std::optional<std::string> valid_text(const EnvLookup& env, const char* name) {
  auto value = env(name);
  if (value && !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

#ifdef _WIN32
// The Windows C runtime's name for it.
int fsync(int fd) { return ::_commit(fd); }
#endif

// A write may take only part of the bytes, so the loop drops what was taken and goes on: if 5 of
// the 8 bytes of "usb:COM5" go out, "OM5" is next. An interrupted call is retried; a result of
// zero counts as failure, so the loop cannot spin on it.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> process_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

fs::path config_dir(const EnvLookup& env) {
  if (auto xdg = valid_text(env, "XDG_CONFIG_HOME")) return fs::path(*xdg) / kConfigDirName;
  if (auto appdata = valid_text(env, "APPDATA")) return fs::path(*appdata) / kConfigDirName;
  if (auto home = valid_text(env, "HOME")) return fs::path(*home) / ".config" / kConfigDirName;
  std::error_code error;
  fs::path temp = fs::temp_directory_path(error);
  if (error) temp = fs::path("/tmp");
  return temp / kConfigDirName;
}

std::string read_memory(const fs::path& dir) {
  std::ifstream file(dir / kMemoryFileName, std::ios::binary);
  if (!file) return {};
  std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad() || !is_valid_utf8(content)) return {};
  return std::string(trim(content));
}

void write_memory(std::string_view address, const fs::path& dir) {
  std::error_code ignored;
  fs::create_directories(dir, ignored);

  // A crash or a full disk mid-write must not cost the previous memory: the
  // new content only replaces it by a rename once it is completely on disk.
  std::string temp = (dir / ("." + std::string(kMemoryFileName) + ".XXXXXX")).string();
  // mkstemp fills in the X's inside `temp` itself, so the rename and the removal below use the
  // real file name.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return;
  const bool written = write_all(fd, address) && fsync(fd) == 0;
  // Runs even after a failed write, so the descriptor is released; an error from close also
  // prevents the rename.
  const bool closed = ::close(fd) == 0;
  if (written && closed) {
    std::error_code renamed;
    fs::rename(temp, dir / kMemoryFileName, renamed);
    // After a successful rename the temporary name is gone; a failed one falls through to the
    // removal.
    if (!renamed) return;
  }
  fs::remove(temp, ignored);
}

}  // namespace tovira
