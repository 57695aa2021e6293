// The label presets by the names the measuring scripts pass on the command line.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "label/label.hpp"

namespace tovira::bench {

inline std::optional<LabelPreset> preset_named(std::string_view name) {
  constexpr std::pair<std::string_view, LabelPreset> presets[] = {
      {"Mm50x30", LabelPreset::Mm50x30},
      {"Mm40x30", LabelPreset::Mm40x30},
      {"Mm50x70", LabelPreset::Mm50x70},
      {"Mm40x40", LabelPreset::Mm40x40},
      {"Mm25x25QrOnly", LabelPreset::Mm25x25QrOnly}};
  for (const auto& [known, preset] : presets)
    if (known == name) return preset;
  return std::nullopt;
}

}  // namespace tovira::bench
