// Bytes as hexadecimal text and back: error texts name command codes this
// way, and test frames are written the way they read on the wire.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "labelprinter/packet.hpp"

namespace labelprinter {

// Two lower-case digits: 0x0a -> "0a".
std::string hex_byte(std::uint8_t value);

// "55 55 DC 01" -> {0x55, 0x55, 0xDC, 0x01}: hex digits taken in pairs, in
// either case; any other character is a separator and ignored. A lone final
// digit is dropped.
Bytes parse_hex(std::string_view text);

}  // namespace labelprinter
