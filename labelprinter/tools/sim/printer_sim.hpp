// The printer side of the protocol, free of I/O: bytes from the host go in,
// answer packets come out, in the order a model 0x1200 printer would send
// them. Pages printed through the row packets are rebuilt as gray images, and
// everything the host gets wrong is recorded as a protocol violation.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "labelprinter/packet.hpp"
#include "labelprinter/raster.hpp"
#include "sim/page_builder.hpp"
#include "sim/sim_config.hpp"

namespace labelprinter::sim {

class PrinterSim {
 public:
  explicit PrinterSim(SimConfig config = {});

  // Takes bytes as they arrive (any split, frames may straddle calls) and
  // returns the answers to every frame they complete. A malformed frame is
  // answered with nothing. Once hung up, input is ignored.
  std::vector<Packet> feed(std::span<const std::uint8_t> bytes);

  // One decoded request; exposed so a test can drive the logic frame by frame.
  std::vector<Packet> handle(const Packet& request);

  // Pages finished by a page end, oldest first (0 black, 255 white).
  const std::vector<GrayImage>& pages() const { return pages_; }
  // Human-readable protocol violations, oldest first.
  const std::vector<std::string>& violations() const { return violations_; }
  // Every well-formed request received, in order.
  const std::vector<Packet>& received() const { return received_; }
  // True once the configured number of row packets has arrived: the caller
  // should drop the link.
  bool hung_up() const { return hung_up_; }

 private:
  std::vector<Packet> answer(const Packet& request);
  std::optional<Packet> answer_printer_info(std::uint8_t key) const;
  Packet answer_status_data() const;
  Packet answer_print_status();
  void take_row(const Packet& request);
  void end_page();
  void violation(std::string text) { violations_.push_back(std::move(text)); }
  void report_skipped_damage();

  SimConfig config_;
  Bytes rx_;
  std::vector<Packet> received_;
  std::vector<GrayImage> pages_;
  std::vector<std::string> violations_;
  std::optional<PageBuilder> page_;  // the page between set_page_size and page_end
  std::uint16_t copies_ = 0;
  std::uint32_t pages_in_job_ = 0;    // pages ended since print start
  std::uint32_t polls_since_end_ = 0; // status polls since the last page end
  bool page_ended_ = false;
  std::uint64_t frames_ = 0;  // well-formed frames received
  std::uint64_t rows_ = 0;    // row packets received
  bool hung_up_ = false;
};

}  // namespace labelprinter::sim
