// "55 55 C2 01" -> bytes, for golden frames written the way they read on the wire.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "labelprinter/packet.hpp"

namespace labelprinter::sim::testing {

inline Bytes hex_bytes(std::string_view text) {
  Bytes out;
  int high = -1;
  for (char c : text) {
    int nibble;
    if (c >= '0' && c <= '9') nibble = c - '0';
    else if (c >= 'a' && c <= 'f') nibble = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') nibble = c - 'A' + 10;
    else continue;
    if (high < 0) {
      high = nibble;
    } else {
      out.push_back(static_cast<std::uint8_t>(high << 4 | nibble));
      high = -1;
    }
  }
  return out;
}

}  // namespace labelprinter::sim::testing
