#include "record/record_file.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "labelprinter/file_read.hpp"
#include "labelprinter/file_write.hpp"

namespace tovira {
namespace {

// The file library reports an oversized file in words of its own; a regular
// file above the limit is what the user needs to hear about.
bool is_oversized_file(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return !error && size > kMaxRecordBytes;
}

}  // namespace

RecordResult<void> save_record(const std::filesystem::path& path, const ChildInfo& info) {
  const RecordResult<std::string> text = encode_record(info);
  if (!text) return std::unexpected(text.error());
  if (auto written = labelprinter::write_file_atomically(path, std::string_view(*text)); !written)
    return std::unexpected(RecordError("Could not save the record: " + written.error().message() + "."));
  return {};
}

RecordResult<ChildInfo> open_record(const std::filesystem::path& path) {
  const auto bytes = labelprinter::read_regular_file(path, kMaxRecordBytes);
  if (!bytes) {
    if (is_oversized_file(path))
      return std::unexpected(RecordError("This file is too large to be a Tovira QR record."));
    return std::unexpected(RecordError("Could not open the file: " + bytes.error().message() + "."));
  }
  return decode_record(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace tovira
