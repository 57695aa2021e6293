// A file mapped read-only into memory. Fonts are read this way: FreeType
// touches the tables and glyphs it needs, so a 19 MB CJK collection costs
// the window the few megabytes of it that a name uses, not a copy of all.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>

namespace tovira::ui {

class MappedFile {
 public:
  // nullopt when the file cannot be opened, is empty or cannot be mapped.
  [[nodiscard]] static std::optional<MappedFile> open(const std::filesystem::path& path);

  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // The whole file; valid while this object lives.
  std::span<const char> bytes() const { return {data_, size_}; }

 private:
  MappedFile(const char* data, std::size_t size) : data_(data), size_(size) {}
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace tovira::ui
