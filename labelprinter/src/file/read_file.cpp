// Reading a whole file, bounded: the part both platforms share.
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "labelprinter/file_read.hpp"
#include "messages.hpp"
#include "platform.hpp"

namespace labelprinter {

FileResult<std::vector<std::uint8_t>> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  auto opened = file_platform::open_regular(path, max_bytes);
  if (!opened) return fail(opened.error());
  const Descriptor file = std::move(*opened);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return fail(FileError::from_system({errno, std::generic_category()}));
  if (!S_ISREG(info.st_mode)) return fail(file_messages::not_regular());
  if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > max_bytes)
    return fail(file_messages::larger_than(max_bytes));

  // The size is a hint: the file may change while it is read, so reading
  // stops at the limit whatever fstat said.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > max_bytes) return fail(file_messages::larger_than(max_bytes));
      bytes.resize(std::min(max_bytes + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
    }
    const auto wanted = static_cast<unsigned>(std::min<std::size_t>(bytes.size() - filled, 1u << 30));
    const auto got = ::read(file.get(), bytes.data() + filled, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(FileError::from_system({errno, std::generic_category()}));
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled > max_bytes) return fail(file_messages::larger_than(max_bytes));
  bytes.resize(filled);
  return bytes;
}

}  // namespace labelprinter
