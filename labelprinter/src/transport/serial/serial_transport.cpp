#include <algorithm>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "labelprinter/serial.hpp"
#include "port_list.hpp"
#include "serial_port.hpp"
#include "transport/heartbeat.hpp"
#include "transport/request_loop.hpp"

namespace labelprinter {
namespace {

using serial_detail::SerialPort;

constexpr std::size_t kReadChunk = 1024;
constexpr std::chrono::milliseconds kPortReadTimeout{500};

// The open port behind the "serial port lock"; shared with the heartbeat.
struct LockedPort {
  std::mutex mutex;
  std::unique_ptr<SerialPort> port;
};

std::string list_for_error(const std::vector<SerialDevice>& devices) {
  std::string text;
  for (const auto& device : devices) {
    if (!text.empty()) text += ", ";
    text += device.port_name + " (" + device.description + ")";
  }
  return text;
}

// `other` names the program when it is known: "cat, process 1234".
NiimbotError port_in_use(const std::string& port_name, const std::optional<std::string>& other) {
  return NiimbotError::transport("no answer on " + port_name + ": the port may be in use by another program" +
                                 (other ? " (" + *other + ")" : std::string()));
}

}  // namespace

bool is_printer_port(const SerialDevice& device) {
  return device.description == describe_port(SerialPortKind::Usb, kPrinterUsbVendorId, kPrinterUsbProductId);
}

struct SerialTransport::State {
  std::string port_name;
  Clock* clock;
  std::shared_ptr<LockedPort> port;
  std::shared_ptr<std::mutex> command_lock = std::make_shared<std::mutex>();
  std::mutex rx_mutex;  // "rx buffer lock"
  FrameBuffer rx_buffer;
  std::optional<std::jthread> heartbeat;  // its stop source is the stop channel
};

SerialTransport::SerialTransport(std::unique_ptr<State> state) : state_(std::move(state)) {}
SerialTransport::SerialTransport(SerialTransport&&) noexcept = default;

SerialTransport& SerialTransport::operator=(SerialTransport&& other) noexcept {
  if (this != &other) {
    if (state_) pause_heartbeat();
    state_ = std::move(other.state_);
  }
  return *this;
}

SerialTransport::~SerialTransport() {
  if (state_) pause_heartbeat();
}

Result<std::vector<SerialDevice>> SerialTransport::list_ports() { return serial_detail::list_system_ports(); }

Result<SerialTransport> SerialTransport::open(std::string_view address, Clock& clock) {
  return open(address, PortLister(&SerialTransport::list_ports), clock);
}

Result<SerialTransport> SerialTransport::open(std::string_view address, const PortLister& list_ports, Clock& clock) {
  std::string port_name(address);
  if (address == "auto") {
    // Only the printer's own USB identity: a port of any other kind is some
    // other device, and a job sent there fails late or does harm.
    auto devices = list_ports();
    if (!devices) return fail(devices.error());
    if (devices->empty()) return fail(NiimbotError::transport("no serial ports detected"));
    std::vector<SerialDevice> printers;
    std::ranges::copy_if(*devices, std::back_inserter(printers), is_printer_port);
    if (printers.empty()) {
      return fail(NiimbotError::transport(
          "no printer found (" + describe_port(SerialPortKind::Usb, kPrinterUsbVendorId, kPrinterUsbProductId) +
          "); serial ports seen: " + list_for_error(*devices)));
    }
    if (printers.size() > 1) {
      return fail(NiimbotError::transport("multiple printers detected; pass --address explicitly: " +
                                          list_for_error(printers)));
    }
    port_name = printers.front().port_name;
  }

  auto port = SerialPort::open(port_name);
  if (!port) {
    // The system's text alone ("No such file or directory") does not say
    // which port; the busy message already does.
    const std::string& text = port.error().message();
    if (text.find(port_name) != std::string::npos) return fail(port.error());
    return fail(NiimbotError::transport(port_name + ": " + text));
  }

  auto state = std::make_unique<State>();
  state->port_name = std::move(port_name);
  state->clock = &clock;
  state->port = std::make_shared<LockedPort>();
  state->port->port = std::move(*port);
  return SerialTransport(std::move(state));
}

const std::string& SerialTransport::port_name() const { return state_->port_name; }

Result<void> SerialTransport::write_raw(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(state_->port->mutex);
  if (auto written = state_->port->port->write_all(bytes); !written) return written;
  return state_->port->port->drain();
}

Result<Bytes> SerialTransport::read_frame(Clock::duration timeout, std::stop_token stop) {
  Clock& clock = *state_->clock;
  const auto deadline = clock.now() + timeout;
  bool taken = false;  // the port had bytes that another reader took
  for (;;) {
    {
      std::lock_guard lock(state_->rx_mutex);
      if (auto frame = state_->rx_buffer.next_frame()) return std::move(*frame);
    }
    const auto now = clock.now();
    if (now >= deadline) {
      // Silence, unless someone else on the port explains it: a reader that
      // took bytes from under us, or another program that has it open.
      std::optional<std::string> other;
      if (!stop.stop_requested()) {
        std::lock_guard lock(state_->port->mutex);
        other = state_->port->port->other_program();
      }
      if (taken || other) return fail(port_in_use(state_->port_name, other));
      return fail(NiimbotError::timeout());
    }
    if (stop.stop_requested()) return fail(NiimbotError::timeout());
    // Never wait on the port past the caller's deadline, nor much past a stop.
    auto wait = std::min(kPortReadTimeout, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    if (stop.stop_possible()) wait = std::min(wait, kStopLatency);

    Result<Bytes> chunk;
    {
      std::lock_guard lock(state_->port->mutex);
      chunk = state_->port->port->read_some(kReadChunk, wait, &taken);
    }
    if (!chunk) return fail(chunk.error());
    if (!chunk->empty()) {
      std::lock_guard lock(state_->rx_mutex);
      state_->rx_buffer.append(*chunk);
    }
  }
}

Result<Packet> SerialTransport::send_and_wait(const Packet& packet, Clock::duration timeout, std::stop_token stop) {
  std::lock_guard command(*state_->command_lock);
  return transport_detail::exchange(
      packet, timeout, *state_->clock, stop,
      [this](std::span<const std::uint8_t> frame) { return write_raw(frame); },
      [this](Clock::duration remaining, const std::stop_token& until) { return read_frame(remaining, until); });
}

Result<void> SerialTransport::write_burst(std::span<const Packet> packets, std::stop_token stop) {
  std::lock_guard command(*state_->command_lock);
  for (std::size_t i = 0; i < packets.size(); ++i) {
    if (stop.stop_requested()) return fail(NiimbotError::timeout());
    if (auto written = write_raw(packets[i].to_bytes()); !written) return written;
    if (i != 0 && i % kBurstPacing == 0) state_->clock->sleep_for(kBurstPause);
  }
  return {};
}

void SerialTransport::session_begin() noexcept {
  if (state_->heartbeat) return;
  // Each beat holds the command lock, so it never lands inside an exchange
  // or a burst. No drain, and failures do not matter: the next request will
  // see them. noexcept: a thread that cannot be started ends the program.
  state_->heartbeat = transport_detail::start_heartbeat_thread(
      *state_->clock, transport_detail::FirstBeat::AfterInterval,
      [port = state_->port, command_lock = state_->command_lock, frame = transport_detail::heartbeat_frame()] {
        std::lock_guard command(*command_lock);
        std::lock_guard port_lock(port->mutex);
        (void)port->port->write_all(frame);
      });
}

void SerialTransport::pause_heartbeat() {
  if (!state_->heartbeat) return;
  state_->heartbeat->request_stop();
  state_->heartbeat->join();
  state_->heartbeat.reset();
}

bool SerialTransport::heartbeat_running() const { return state_->heartbeat.has_value(); }

}  // namespace labelprinter
