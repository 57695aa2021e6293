// One builder per printer command. Each returns a ready Packet and does no
// I/O. Multi-byte fields are big-endian, except the black-pixel count of a
// bitmap row, which the printer expects least significant byte first.
#pragma once

#include <cstdint>
#include <span>

#include "labelprinter/packet.hpp"

namespace labelprinter {

// Command codes (requests) and the answer codes the driver looks at.
namespace command {
inline constexpr std::uint8_t kPrintStart = 0x01;
inline constexpr std::uint8_t kPageStart = 0x03;
inline constexpr std::uint8_t kSetPageSize = 0x13;
inline constexpr std::uint8_t kSetDensity = 0x21;
inline constexpr std::uint8_t kSetLabelType = 0x23;
inline constexpr std::uint8_t kPrinterInfo = 0x40;
inline constexpr std::uint8_t kPrintEmptyRow = 0x84;
inline constexpr std::uint8_t kPrintBitmapRow = 0x85;
inline constexpr std::uint8_t kPrintStatus = 0xA3;
inline constexpr std::uint8_t kPrinterStatusData = 0xA5;
inline constexpr std::uint8_t kConnect = 0xC1;
inline constexpr std::uint8_t kHeartbeat = 0xDC;
inline constexpr std::uint8_t kPageEnd = 0xE3;
inline constexpr std::uint8_t kPrintEnd = 0xF3;
}  // namespace command

namespace answer {
inline constexpr std::uint8_t kModelId = 0x48;          // printer_info key 8
inline constexpr std::uint8_t kPrintStatus = 0xB3;
inline constexpr std::uint8_t kPrinterStatusData = 0xB5;
inline constexpr std::uint8_t kConnect = 0xC2;
inline constexpr std::uint8_t kHeartbeat = 0xD9;        // may arrive at any time
inline constexpr std::uint8_t kPrintEnd = 0xF4;
}  // namespace answer

// A bitmap row carries at most 255 - 6 pixel bytes (1992 dots).
inline constexpr std::size_t kMaxRowBytes = 249;

namespace builder {

// 0x01: total page count (u16), then five zero bytes.
Packet print_start_7b(std::uint16_t total_pages);
// 0x03, payload 01.
Packet page_start();
// 0x13: rows, columns (dots per row), copies; each u16.
Packet set_page_size_6b(std::uint16_t rows, std::uint16_t columns, std::uint16_t copies);
// 0x21: print density.
Packet set_density(std::uint8_t density);
// 0x23: label type code.
Packet set_label_type(std::uint8_t label_type);
// 0x40: information key (8 = model id, answered with 0x48).
Packet printer_info(std::uint8_t key);
// 0x84: first row number (u16) and how many blank rows follow (u8).
Packet print_empty_row(std::uint16_t row, std::uint8_t count);
// 0x85: row number (u16), 0x00, black dots in one row (u16, low byte first),
// repeat count (u8), then the packed pixel bytes, copied unchanged. Callers
// keep pixels within kMaxRowBytes: row_packets_for_image, the one caller in
// the driver, refuses longer rows before building.
Packet print_bitmap_row(std::uint16_t row, std::uint16_t black_pixels, std::uint8_t repeat,
                        std::span<const std::uint8_t> pixels);
// 0xA3, payload 01; answered with 0xB3.
Packet print_status();
// 0xA5, payload 01; answered with 0xB5.
Packet printer_status_data();
// 0xC1, payload 01; its frame carries the 0x03 connect prefix.
Packet connect();
// 0xDC: heartbeat kind (the program always sends 4).
Packet heartbeat(std::uint8_t kind);
// 0xE3, payload 01.
Packet page_end();
// 0xF3, payload 01; acknowledged with 0xF4 and data[0] == 1.
Packet print_end();

}  // namespace builder
}  // namespace labelprinter
