#include "print/last_printer.hpp"

#include <cstdlib>
#include <system_error>

#include "labelprinter/file_read.hpp"
#include "labelprinter/file_write.hpp"
#include "labelprinter/path_text.hpp"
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

// An empty value counts as unset: it would name a folder relative to
// wherever the program happened to start.
std::optional<std::string> usable_folder(const EnvLookup& env, const char* name) {
  auto value = env(name);
  if (!value || value->empty() || !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> process_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

fs::path config_dir(const EnvLookup& env) {
  if (auto xdg = usable_folder(env, "XDG_CONFIG_HOME")) return labelprinter::path_from_utf8(*xdg) / kConfigDirName;
  if (auto appdata = usable_folder(env, "APPDATA")) return labelprinter::path_from_utf8(*appdata) / kConfigDirName;
  if (auto home = usable_folder(env, "HOME")) return labelprinter::path_from_utf8(*home) / ".config" / kConfigDirName;
  std::error_code error;
  fs::path temp = fs::temp_directory_path(error);
  if (error) temp = fs::path("/tmp");
  return temp / kConfigDirName;
}

std::string read_last_printer(const fs::path& dir) {
  const auto bytes = labelprinter::read_regular_file(dir / kMemoryFileName, kMaxMemoryFileBytes);
  if (!bytes) return {};
  const std::string content(bytes->begin(), bytes->end());
  if (!is_valid_utf8(content)) return {};
  return std::string(trim(content));
}

void write_last_printer(std::string_view address, const fs::path& dir) {
  std::error_code ignored;
  fs::create_directories(dir, ignored);
  (void)labelprinter::write_file_atomically(dir / kMemoryFileName, address);
}

}  // namespace tovira
