// Test helper: bytes from readable hex such as "55 55 DC 01".
#pragma once

#include <cstdint>
#include <sstream>
#include <string_view>

#include "labelprinter/packet.hpp"

namespace labelprinter::test {

inline Bytes hex(std::string_view text) {
  Bytes out;
  std::istringstream in{std::string(text)};
  unsigned value = 0;
  while (in >> std::hex >> value) out.push_back(static_cast<std::uint8_t>(value));
  return out;
}

}  // namespace labelprinter::test
