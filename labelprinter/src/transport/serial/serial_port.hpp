// One open serial port: line settings, whole writes with a drain, and reads
// with a bounded wait. Not thread-safe; the transport's "serial port lock"
// guards it. Keeps Asio out of every other translation unit.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "labelprinter/error.hpp"
#include "labelprinter/packet.hpp"
#include "labelprinter/transport.hpp"

namespace labelprinter::serial_detail {

class SerialPort {
 public:
  // Neither a write nor a drain waits longer than this for the port.
  static constexpr std::chrono::milliseconds kWriteTimeout = kSerialWriteTimeout;

  // 115200 8N1, no flow control, opened exclusively: a port that another
  // program holds is the Transport error "port is busy: NAME is open in
  // another program". Other errors carry the system's text.
  static Result<std::unique_ptr<SerialPort>> open(const std::string& name);

  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // All bytes, partial writes retried; returns once they are handed over.
  // A port that takes no bytes for kWriteTimeout is a Transport error.
  Result<void> write_all(std::span<const std::uint8_t> bytes);
  // Waits until everything written has left the port, at most kWriteTimeout.
  Result<void> drain();
  // Up to `max` bytes; empty when nothing arrived within `wait`. Never
  // blocks past `wait`: when the port says it has bytes but another reader
  // of the same port took them first, the read is empty and `taken` (if
  // given) is set. A port whose peer hung up or that vanished is an error,
  // never an empty read.
  Result<Bytes> read_some(std::size_t max, std::chrono::milliseconds wait, bool* taken = nullptr);

  // Another program that has this port open, as "cat, process 1234"; none
  // when there is none or it cannot be told (other users' processes, no
  // /proc, Windows, where the port is never shared). On a pseudo-terminal
  // the program holding its master end is the device, not a rival. Looks
  // through every process, so it is for explaining a failure, not for every
  // read.
  std::optional<std::string> other_program() const;

 private:
  struct Impl;
  explicit SerialPort(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace labelprinter::serial_detail
