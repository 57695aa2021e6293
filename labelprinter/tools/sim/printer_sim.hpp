// The printer side of the protocol, free of I/O: bytes from the host go in,
// answer packets come out, in the order a model 0x1200 printer would send
// them. Pages printed through the row packets are rebuilt as gray images, and
// everything the host gets wrong is recorded as a protocol violation.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "labelprinter/packet.hpp"
#include "labelprinter/protocol.hpp"
#include "labelprinter/raster.hpp"
#include "sim/page_builder.hpp"
#include "sim/sim_config.hpp"

namespace labelprinter::sim {

// The largest page a set-page-size request may ask for: the printhead's
// width (rounded up to whole bytes) by a metre of label. Anything bigger is a
// violation, and no page memory is taken for it.
inline constexpr std::uint32_t kMaxPageColumns = (kPrintheadWidth + 7) / 8 * 8;
inline constexpr std::uint32_t kMaxPageRows = 11811;  // 1000 mm at 300 dpi

// How much the logs keep, so a peer that sends without end cannot grow them
// without end: past these, newer entries are dropped (pages also leave
// through take_pages).
inline constexpr std::size_t kMaxLoggedRequests = 100'000;
inline constexpr std::size_t kMaxLoggedViolations = 1'000;
inline constexpr std::size_t kMaxKeptPages = 64;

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
  // Hands over the pages finished so far, making room for more.
  std::vector<GrayImage> take_pages() { return std::exchange(pages_, {}); }
  // Human-readable protocol violations, oldest first.
  const std::vector<std::string>& violations() const { return violations_; }
  // Every well-formed request received, in order.
  const std::vector<Packet>& received() const { return received_; }
  // True once the configured number of row packets has arrived: the caller
  // should drop the link.
  bool hung_up() const { return hung_up_; }
  // True between a page size and the print end that closes its job: a host
  // that leaves then has left the printer mid-job, and it goes on printing.
  bool job_open() const { return job_open_; }
  // The host is gone for good (the simulator exits): a job still open is a
  // violation, unless the simulator hung up itself.
  void end_session();

 private:
  std::vector<Packet> answer(const Packet& request);
  std::optional<Packet> answer_printer_info(std::uint8_t key) const;
  Packet answer_status_data() const;
  Packet answer_print_status();
  void take_row(const Packet& request);
  void end_page();
  void violation(std::string text);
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
  bool job_open_ = false;
};

}  // namespace labelprinter::sim
