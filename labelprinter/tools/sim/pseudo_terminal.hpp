// The pseudo-terminal the simulator serves: the master side for the
// simulator, the slave path for the host to open as its serial port.
#pragma once

#include <expected>
#include <string>

namespace labelprinter::sim {

class PseudoTerminal {
 public:
  // Opens a master in raw mode, non-blocking. The simulator keeps its own
  // slave descriptor open for its whole life: without it the master reports a
  // hang-up whenever no host has the port open (so a poll would spin) and the
  // terminal would lose its settings between jobs.
  static std::expected<PseudoTerminal, std::string> open();

  PseudoTerminal(PseudoTerminal&& other) noexcept;
  PseudoTerminal& operator=(PseudoTerminal&&) = delete;
  PseudoTerminal(const PseudoTerminal&) = delete;
  ~PseudoTerminal();

  int master() const { return master_; }
  const std::string& slave_path() const { return slave_path_; }
  // Discards answers written but not yet read by a host (stale once the host
  // that asked for them has gone).
  void discard_unread_output();
  // Drops the link: the host's next read or write fails.
  void close();

 private:
  PseudoTerminal(int master, int slave, std::string path) : master_(master), slave_(slave), slave_path_(std::move(path)) {}

  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
};

}  // namespace labelprinter::sim
