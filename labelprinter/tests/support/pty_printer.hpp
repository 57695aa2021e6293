// A pseudo-terminal whose slave side is the "serial port" the transport
// opens, while the test plays the printer on the master side.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "labelprinter/packet.hpp"

namespace labelprinter::testing {

class PtyPrinter {
 public:
  PtyPrinter();  // fails the test (ADD_FAILURE) and stays closed if no pty is available
  ~PtyPrinter();
  PtyPrinter(const PtyPrinter&) = delete;
  PtyPrinter& operator=(const PtyPrinter&) = delete;

  const std::string& port_name() const { return port_name_; }

  // Sends bytes to the transport, all at once.
  void send(std::span<const std::uint8_t> bytes);
  // Reads what the transport wrote until `count` bytes arrived or `limit`
  // passed; returns what it got.
  Bytes receive(std::size_t count, std::chrono::milliseconds limit);
  // Hangs up: the transport's side sees its peer gone.
  void hang_up();

 private:
  int master_ = -1;
  int slave_ = -1;  // kept open so the terminal exists before the transport opens it
  std::string port_name_;
};

}  // namespace labelprinter::testing
