// What the simulated printer reports and which faults it plays. The defaults
// describe a healthy model 0x1200 printer that answers promptly.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace labelprinter::sim {

// Faults in how answers travel back; they change the byte stream, never the
// answers themselves.
struct AnswerFaults {
  bool garbage = false;          // junk bytes (never 0x55) in front of every answer frame
  bool split = false;            // every answer frame written in two parts with a pause between
  bool heartbeat_noise = false;  // an unsolicited 0xD9 frame in front of every answer
  std::chrono::milliseconds late{0};         // every answer held back this long after its request
  std::chrono::milliseconds split_pause{30};  // the pause between the two parts of a split frame
};

struct SimConfig {
  // First data byte of the 0xC2 connect answer: 1 connected, 2 new, 3 V3,
  // 0 or 0x5A refusals, anything else unknown to the driver.
  std::uint8_t connect_result = 1;
  // Reported in data[11], data[12] of the 0xB5 status-data answer.
  std::uint8_t firmware_major = 2;
  std::uint8_t firmware_minor = 4;
  // Answered (big-endian) to printer_info key 8.
  std::uint16_t model_id = 0x1200;
  // Each copy counts as printed after this many further status polls after
  // page end (1 = one per poll; the first copy at the first poll).
  std::uint32_t status_polls = 1;
  // Stop counting once this many copies are out: the count stays there and
  // the progress below 100, as a printer that has jammed reports it.
  std::optional<std::uint32_t> stall_after_copies;

  AnswerFaults faults;
  // Answer only the first N well-formed frames received, then nothing.
  std::optional<std::uint64_t> silent_after;
  // Never answer this command code.
  std::optional<std::uint8_t> silent_to;
  // Hang up once this many row packets (0x84/0x85) have arrived.
  std::optional<std::uint64_t> hangup_after_rows;
};

}  // namespace labelprinter::sim
