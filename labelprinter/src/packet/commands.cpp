/*
 * Turns typed arguments into request packets, each a command byte with its payload. Values go in
 * as given, and 16-bit ones are split high byte first except where noted. The start and end marks,
 * length and checksum come later, in Packet::to_bytes.
 */
#include "labelprinter/commands.hpp"

namespace labelprinter::builder {
namespace {

std::uint8_t high(std::uint16_t value) { return static_cast<std::uint8_t>(value >> 8); }
std::uint8_t low(std::uint16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

// The many commands whose whole payload is the single byte 0x01.
Packet with_one(std::uint8_t command) { return Packet{command, {0x01}}; }

}  // namespace

// Two bytes of page count, then five zeros; 300 pages start the payload with 0x01 0x2C.
Packet print_start_7b(std::uint16_t total_pages) {
  return Packet{command::kPrintStart, {high(total_pages), low(total_pages), 0, 0, 0, 0, 0}};
}

Packet page_start() { return with_one(command::kPageStart); }

Packet set_page_size_6b(std::uint16_t rows, std::uint16_t columns, std::uint16_t copies) {
  return Packet{command::kSetPageSize, {high(rows), low(rows), high(columns), low(columns), high(copies), low(copies)}};
}

Packet set_density(std::uint8_t density) { return Packet{command::kSetDensity, {density}}; }

Packet set_label_type(std::uint8_t label_type) { return Packet{command::kSetLabelType, {label_type}}; }

Packet printer_info(std::uint8_t key) { return Packet{command::kPrinterInfo, {key}}; }

// The count is one byte, so a run of more than 255 rows needs several packets.
Packet print_empty_row(std::uint16_t row, std::uint8_t count) {
  return Packet{command::kPrintEmptyRow, {high(row), low(row), count}};
}

// Six bytes precede the pixels and the frame's length field is a single byte, so pixels may hold
// at most 249 bytes.
Packet print_bitmap_row(std::uint16_t row, std::uint16_t black_pixels, std::uint8_t repeat,
                        std::span<const std::uint8_t> pixels) {
  Bytes payload;
  payload.reserve(6 + pixels.size());
  // The black-pixel count is the one little-endian field of the protocol.
  payload.insert(payload.end(), {high(row), low(row), 0x00, low(black_pixels), high(black_pixels), repeat});
  payload.insert(payload.end(), pixels.begin(), pixels.end());
  return Packet{command::kPrintBitmapRow, std::move(payload)};
}

Packet print_status() { return with_one(command::kPrintStatus); }

Packet printer_status_data() { return with_one(command::kPrinterStatusData); }

Packet connect() { return with_one(command::kConnect); }

Packet heartbeat(std::uint8_t kind) { return Packet{command::kHeartbeat, {kind}}; }

Packet page_end() { return with_one(command::kPageEnd); }

Packet print_end() { return with_one(command::kPrintEnd); }

}  // namespace labelprinter::builder
