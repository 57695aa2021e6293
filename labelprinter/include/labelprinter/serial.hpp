// The printer over a serial port: its USB connection presents itself as one.
//
// Line settings: 115200 baud, 8 data bits, no parity, 1 stop bit, no flow
// control; modem control lines are left as the port comes up. Frames are cut
// out of the incoming byte stream with drain_packet; a background heartbeat
// keeps the printer awake between requests.
//
// Locks, always in this order:
//   1. "command lock": one whole exchange (send_and_wait, write_burst) or one
//      heartbeat beat at a time;
//   2. under it, at most one of "serial port lock" (the open port) and
//      "rx buffer lock" (bytes read but not yet consumed as frames).
// The byte-level operations (write_raw, read_frame) take only the inner locks.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "labelprinter/clock.hpp"
#include "labelprinter/error.hpp"
#include "labelprinter/packet.hpp"
#include "labelprinter/transport.hpp"

namespace labelprinter {

// One entry of the machine's port list.
struct SerialDevice {
  std::string port_name;    // the name to open the port by, as the OS reports it
  std::string description;  // describe_port() of its kind

  friend bool operator==(const SerialDevice&, const SerialDevice&) = default;
};

enum class SerialPortKind : std::uint8_t { Usb, Pci, Bluetooth, Unknown };

// "USB 3513:0002" (vendor then product id, four lowercase hex digits each),
// "PCI serial", "Bluetooth serial" or "unknown". The ids matter only for Usb.
std::string describe_port(SerialPortKind kind, std::uint16_t usb_vendor_id = 0, std::uint16_t usb_product_id = 0);

// The printer's own USB identity (vendor 0x3513, product 0x0002), and
// whether a listed port carries it: the only ports "auto" opens.
inline constexpr std::uint16_t kPrinterUsbVendorId = 0x3513;
inline constexpr std::uint16_t kPrinterUsbProductId = 0x0002;
bool is_printer_port(const SerialDevice& device);

// Something that lists the machine's serial ports, in enumeration order. The
// seam through which tests hand port lists to open("auto") and to discovery.
using PortLister = std::function<Result<std::vector<SerialDevice>>()>;

class SerialTransport {
 public:
  // Every serial port of the machine, in the order the OS enumerates them;
  // an enumeration failure is a Transport error with its text.
  static Result<std::vector<SerialDevice>> list_ports();

  // "auto" (exactly, lower case) opens the only port that identifies as the
  // printer (is_printer_port), never a port of another kind; any other text
  // is a port name used unchanged. The port is opened exclusively, so two
  // programs never interleave frames on one printer. Errors (Transport): the
  // enumeration's text, "no serial ports detected", "no printer found (USB
  // 3513:0002); serial ports seen: /dev/ttyS0 (unknown)", "multiple printers
  // detected; pass --address explicitly: COM3 (USB 3513:0002), COM4 (USB
  // 3513:0002)", "port is busy: NAME is open in another program", or "NAME: "
  // and the system's text for a port that cannot be opened. The heartbeat
  // is not started. Deadlines and the burst pauses use `clock`.
  static Result<SerialTransport> open(std::string_view address, Clock& clock = steady_clock());
  static Result<SerialTransport> open(std::string_view address, const PortLister& list_ports,
                                      Clock& clock = steady_clock());

  SerialTransport(SerialTransport&&) noexcept;
  SerialTransport& operator=(SerialTransport&&) noexcept;
  SerialTransport(const SerialTransport&) = delete;
  SerialTransport& operator=(const SerialTransport&) = delete;
  // Stops and joins the heartbeat, then closes the port.
  ~SerialTransport();

  // The port actually opened ("auto" resolved).
  const std::string& port_name() const;

  // --- RequestTransport ---
  // Frames one by one under the command lock, pausing as kBurstPacing says;
  // once `stop` is requested no further frame is written (Timeout).
  Result<void> write_burst(std::span<const Packet> packets, std::stop_token stop = {});
  // One request and its answer under the command lock. Heartbeat answers
  // (0xD9) are skipped unless the request is itself a heartbeat (0xDC). The
  // wait ends as read_frame's does.
  Result<Packet> send_and_wait(const Packet& packet, Clock::duration timeout, std::stop_token stop = {});
  // Starts the heartbeat thread unless one runs: every kHeartbeatInterval
  // (first beat one interval after the start) it writes 55 55 DC 01 04 D9 AA
  // AA under the command lock and ignores write failures, time-outs
  // included; it never reads. A thread that cannot be started terminates the
  // program.
  void session_begin() noexcept;
  // Stops the heartbeat and waits for its thread to end; may wait for one
  // beat that is already queued for the command lock. No-op when none runs.
  void pause_heartbeat();
  void resume_heartbeat() noexcept { session_begin(); }

  // --- The byte level under the contract ---
  // Writes all bytes, then waits until the port has sent them. A port that
  // takes nothing for 500 ms, in the write or in the drain, is the Transport
  // error "serial write timed out after 500 ms"; so no lock is ever held
  // longer than that by a write, and pausing the heartbeat or dropping the
  // transport returns even when the printer has stopped reading. Not under
  // the command lock.
  Result<void> write_raw(std::span<const std::uint8_t> bytes);
  // The next complete frame (unvalidated, header to tail) within `timeout`,
  // or Timeout within kStopLatency once `stop` is requested. Silence until
  // the deadline is Timeout, unless someone else on the port explains it:
  // then the Transport error "no answer on NAME: the port may be in use by
  // another program", followed by " (cat, process 1234)" when another
  // process has the port open (Linux, where the open's exclusivity cannot
  // keep out a program that opened it first), or without it when only the
  // port itself showed it: it said it had bytes, and a read found none. A
  // failing or vanished port is a Transport error with the system's text.
  Result<Bytes> read_frame(Clock::duration timeout, std::stop_token stop = {});
  // The longest a read waits before it looks at its stop again.
  static constexpr std::chrono::milliseconds kStopLatency{50};

  bool heartbeat_running() const;

  // A burst pauses kBurstPause after the frame at every non-zero multiple of
  // this zero-based index: after the 65th, 129th, 193rd ... frame.
  static constexpr std::size_t kBurstPacing = 64;
  static constexpr std::chrono::milliseconds kBurstPause{2};

 private:
  struct State;
  explicit SerialTransport(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

static_assert(RequestTransport<SerialTransport>);

}  // namespace labelprinter
