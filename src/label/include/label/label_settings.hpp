// The label size chosen in the window, shared by the label export and the
// print panel so a saved label and a printed one always match.
#pragma once

#include "label/label.hpp"

namespace tovira {

struct LabelSettings {
  LabelPreset preset = LabelPreset::Mm50x30;
};

}  // namespace tovira
