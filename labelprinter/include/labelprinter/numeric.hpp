// Float-to-integer conversions with defined results for every input. A C++
// cast of NaN or of an out-of-range value is undefined behaviour, so every
// such conversion in the project goes through these.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace labelprinter {

// Truncates toward zero and clamps to [lo, hi] of the target type; NaN gives 0.
template <class Int, class Float>
constexpr Int saturating_cast(Float value) noexcept {
  static_assert(std::is_integral_v<Int> && std::is_floating_point_v<Float>);
  if (std::isnan(value)) return 0;
  constexpr auto lo = std::numeric_limits<Int>::min();
  constexpr auto hi = std::numeric_limits<Int>::max();
  // Compare in long double: every bound of a 64-bit integer is exact there or
  // rounds away from the representable range, which the >= test accounts for.
  if (static_cast<long double>(value) <= static_cast<long double>(lo)) return lo;
  if (static_cast<long double>(value) >= static_cast<long double>(hi)) return hi;
  return static_cast<Int>(value);
}

// Rounds half away from zero in the argument's own precision, then saturates.
template <class Int, class Float>
constexpr Int round_saturating(Float value) noexcept {
  return saturating_cast<Int>(std::round(value));
}

}  // namespace labelprinter
