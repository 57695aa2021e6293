/*
 * Reads print status answers as a finished flag, a page count or a text for people. The first two
 * bytes are the page count, high byte first; print and feed percentages may follow.
 */
#include "labelprinter/print_task.hpp"

#include "labelprinter/hex.hpp"

namespace labelprinter {

bool page_complete(const Packet& status, std::uint16_t copies) {
  const Bytes& data = status.data;
  if (status.command != answer::kPrintStatus || data.size() < 2) return false;
  const unsigned pages = data[0] << 8 | data[1];
  // A percentage the answer leaves out counts as reached, so a two-byte answer is judged by its
  // page count alone.
  const bool printed = data.size() < 3 || data[2] >= 100;
  const bool fed = data.size() < 4 || data[3] >= 100;
  return pages >= copies && printed && fed;
}

std::optional<std::uint16_t> pages_printed(const Packet& status, std::uint16_t copies) {
  if (status.command != answer::kPrintStatus || status.data.size() < 2) return std::nullopt;
  const unsigned pages = status.data[0] << 8 | status.data[1];
  // Capped at the copies asked for: a count of 5 for 3 copies is given as 3.
  return static_cast<std::uint16_t>(std::min<unsigned>(pages, copies));
}

std::string describe_status(const Packet& status, std::uint16_t copies) {
  const Bytes& data = status.data;
  if (status.command == answer::kPrintStatus && data.size() >= 2) {
    const unsigned pages = data[0] << 8 | data[1];
    std::string text = std::to_string(pages) + " of " + std::to_string(copies) + " printed";
    if (data.size() >= 3) text += ", print progress " + std::to_string(data[2]) + " %";
    if (data.size() >= 4) text += ", feed progress " + std::to_string(data[3]) + " %";
    return text;
  }
  std::string text = "answer 0x" + hex_byte(status.command);
  if (data.empty()) return text + " with no data";
  text += " with data";
  for (std::uint8_t byte : data) text += " " + hex_byte(byte);
  return text;
}

}  // namespace labelprinter
