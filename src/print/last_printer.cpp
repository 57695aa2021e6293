/*
 * Keeps the last used printer in a small text file: the address on the first line, then an
 * optional tagged line with the label size. Reading answers a missing or malformed file with an
 * empty address, and writing drops its errors, so callers get no failure to handle. config_dir
 * picks the default folder from environment variables through a lookup that the caller can
 * replace.
 */
#include "print/last_printer.hpp"

#include <cstdlib>
#include <system_error>
#include <vector>

#include "labelprinter/file_read.hpp"
#include "labelprinter/file_write.hpp"
#include "labelprinter/path_text.hpp"
#include "text/lines.hpp"
#include "text/utf8.hpp"
#include "text/white_space.hpp"

namespace tovira {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLabelSizeTag = "label:";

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

// Folders are tried in order and the first usable one wins: with both APPDATA and HOME set, the
// result lies under APPDATA. The error_code form keeps a failed temporary directory lookup from
// throwing.
fs::path config_dir(const EnvLookup& env) {
  if (auto xdg = usable_folder(env, "XDG_CONFIG_HOME")) return labelprinter::path_from_utf8(*xdg) / kConfigDirName;
  if (auto appdata = usable_folder(env, "APPDATA")) return labelprinter::path_from_utf8(*appdata) / kConfigDirName;
  if (auto home = usable_folder(env, "HOME")) return labelprinter::path_from_utf8(*home) / ".config" / kConfigDirName;
  std::error_code error;
  fs::path temp = fs::temp_directory_path(error);
  if (error) temp = fs::path("/tmp");
  return temp / kConfigDirName;
}

std::string label_size_key(LabelPreset preset) {
  const auto [width, height] = label_millimetres(preset);
  return std::to_string(width) + "x" + std::to_string(height);
}

// Compares against freshly built keys, so reading and writing share one format; if that format or
// a preset's millimetres change, sizes in existing files read back as unknown.
std::optional<LabelPreset> label_size_from_key(std::string_view key) {
  for (const LabelPreset preset : kAllLabelPresets) {
    if (label_size_key(preset) == key) return preset;
  }
  return std::nullopt;
}

RememberedPrinter read_remembered_printer(const fs::path& dir) {
  const auto bytes = labelprinter::read_regular_file(dir / kMemoryFileName, kMaxMemoryFileBytes);
  if (!bytes) return {};
  const std::string content(bytes->begin(), bytes->end());
  if (!is_valid_utf8(content)) return {};
  // The lines are views into `content`, which must stay alive until the loop below ends.
  const std::vector<std::string_view> lines = split_lines(content);
  if (lines.empty()) return {};
  RememberedPrinter printer{std::string(trim(lines.front())), std::nullopt};
  if (printer.address.empty()) return {};
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = trim(lines[i]);
    // Lines without the tag are skipped. With several tagged lines the last one decides, and an
    // unknown size there clears an earlier valid one.
    if (line.starts_with(kLabelSizeTag)) printer.preset = label_size_from_key(trim(line.substr(kLabelSizeTag.size())));
  }
  return printer;
}

std::string read_last_printer(const fs::path& dir) { return read_remembered_printer(dir).address; }

void write_remembered_printer(const RememberedPrinter& printer, const fs::path& dir) {
  std::string content = printer.address;
  if (printer.preset) content += "\n" + std::string(kLabelSizeTag) + " " + label_size_key(*printer.preset) + "\n";
  std::error_code ignored;
  fs::create_directories(dir, ignored);
  (void)labelprinter::write_file_atomically(dir / kMemoryFileName, std::string_view(content));
}

// Replaces the whole file, so a label size remembered earlier is lost.
void write_last_printer(std::string_view address, const fs::path& dir) {
  write_remembered_printer({std::string(address), std::nullopt}, dir);
}

}  // namespace tovira
