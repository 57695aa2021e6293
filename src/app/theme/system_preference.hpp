// Asking the desktop whether it prefers light or dark: the desktop portal's
// settings over the D-Bus session bus on Linux, the registry on Windows.
// One backend per platform behind this call.
#pragma once

#include <chrono>
#include <expected>
#include <string>

#include "app/theme/preference.hpp"

namespace tovira::theme {

// How long start-up waits for the desktop's answer: a portal that is slow to
// start must not hold the window back.
inline constexpr std::chrono::milliseconds kPreferenceTimeLimit{500};

// Reads the desktop's preference once. Fails with a one-line reason when
// there is no one to ask, the answer is malformed or does not come within
// `limit`.
[[nodiscard]] std::expected<Preference, std::string> read_system_preference(std::chrono::milliseconds limit);

}  // namespace tovira::theme
