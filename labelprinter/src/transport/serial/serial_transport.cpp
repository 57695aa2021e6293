#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "labelprinter/commands.hpp"
#include "labelprinter/serial.hpp"
#include "port_list.hpp"
#include "serial_port.hpp"

namespace labelprinter {
namespace {

using serial_detail::SerialPort;

constexpr std::uint8_t kHeartbeatKind = 4;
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

// One beat every kHeartbeatInterval until stopped. Real time on purpose: the
// wait must wake at once when stop is requested, which a Clock cannot offer.
void heartbeat_loop(std::stop_token stop, std::shared_ptr<LockedPort> port, std::shared_ptr<std::mutex> command_lock,
                    Bytes frame) {
  std::mutex wait_mutex;
  std::condition_variable_any wake;
  std::unique_lock wait_lock(wait_mutex);
  while (!wake.wait_for(wait_lock, stop, SerialTransport::kHeartbeatInterval, [] { return false; }) &&
         !stop.stop_requested()) {
    std::lock_guard command(*command_lock);
    std::lock_guard port_lock(port->mutex);
    // No drain, and failures do not matter: the next request will see them.
    (void)port->port->write_all(frame);
  }
}

}  // namespace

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
    if (state_) stop_heartbeat();
    state_ = std::move(other.state_);
  }
  return *this;
}

SerialTransport::~SerialTransport() {
  if (state_) stop_heartbeat();
}

Result<std::vector<SerialDevice>> SerialTransport::list_ports() { return serial_detail::list_system_ports(); }

Result<SerialTransport> SerialTransport::open(std::string_view address, Clock& clock) {
  return open(address, PortLister(&SerialTransport::list_ports), clock);
}

Result<SerialTransport> SerialTransport::open(std::string_view address, const PortLister& list_ports, Clock& clock) {
  std::string port_name(address);
  if (address == "auto") {
    auto devices = list_ports();
    if (!devices) return fail(devices.error());
    if (devices->empty()) return fail(NiimbotError::transport("no serial ports detected"));
    if (devices->size() > 1) {
      return fail(NiimbotError::transport("multiple serial ports detected; pass --address explicitly: " +
                                          list_for_error(*devices)));
    }
    port_name = devices->front().port_name;
  }

  auto port = SerialPort::open(port_name);
  if (!port) return fail(port.error());

  auto state = std::make_unique<State>();
  state->port_name = std::move(port_name);
  state->clock = &clock;
  state->port = std::make_shared<LockedPort>();
  state->port->port = std::move(*port);
  return SerialTransport(std::move(state));
}

const std::string& SerialTransport::port_name() const { return state_->port_name; }

Result<Bytes> SerialTransport::read(std::size_t /*max*/) { return read_frame(kResponseTimeout); }

Result<void> SerialTransport::write(std::span<const std::uint8_t> bytes) { return write_raw(bytes); }

Result<void> SerialTransport::write_raw(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(state_->port->mutex);
  if (auto written = state_->port->port->write_all(bytes); !written) return written;
  return state_->port->port->drain();
}

Result<Bytes> SerialTransport::read_frame(Clock::duration timeout) {
  Clock& clock = *state_->clock;
  const auto deadline = clock.now() + timeout;
  for (;;) {
    {
      std::lock_guard lock(state_->rx_mutex);
      if (auto frame = state_->rx_buffer.next_frame()) return std::move(*frame);
    }
    const auto now = clock.now();
    if (now >= deadline) return fail(NiimbotError::timeout());
    // Never wait on the port past the caller's deadline.
    const auto wait = std::min(kPortReadTimeout, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));

    Result<Bytes> chunk;
    {
      std::lock_guard lock(state_->port->mutex);
      chunk = state_->port->port->read_some(kReadChunk, wait);
    }
    if (!chunk) return fail(chunk.error());
    if (!chunk->empty()) {
      std::lock_guard lock(state_->rx_mutex);
      state_->rx_buffer.append(*chunk);
    }
  }
}

Result<Packet> SerialTransport::transceive(const Packet& packet, Clock::duration timeout) {
  std::lock_guard command(*state_->command_lock);
  const Bytes request = packet.to_bytes();
  if (auto written = write_raw(request); !written) return fail(written.error());

  Clock& clock = *state_->clock;
  const auto deadline = clock.now() + timeout;
  for (;;) {
    const auto now = clock.now();
    if (now >= deadline) return fail(NiimbotError::timeout());
    auto frame = read_frame(deadline - now);
    if (!frame) return fail(frame.error());
    // A heartbeat gets whatever comes next; anything else skips the answers
    // to the background heartbeat.
    const bool heartbeat_answer = frame->size() >= 3 && (*frame)[0] == 0x55 && (*frame)[1] == 0x55 &&
                                  (*frame)[2] == answer::kHeartbeat;
    if (packet.command == command::kHeartbeat || !heartbeat_answer) return Packet::from_bytes(*frame);
  }
}

Result<void> SerialTransport::write_burst(std::span<const Packet> packets) {
  std::lock_guard command(*state_->command_lock);
  for (std::size_t i = 0; i < packets.size(); ++i) {
    if (auto written = write_raw(packets[i].to_bytes()); !written) return written;
    if (i != 0 && i % kBurstPacing == 0) state_->clock->sleep_for(kBurstPause);
  }
  return {};
}

void SerialTransport::start_heartbeat() noexcept {
  if (state_->heartbeat) return;
  const Bytes frame = builder::heartbeat(kHeartbeatKind).to_bytes();
  // noexcept: a thread that cannot be started ends the program.
  state_->heartbeat.emplace(heartbeat_loop, state_->port, state_->command_lock, frame);
}

void SerialTransport::stop_heartbeat() {
  if (!state_->heartbeat) return;
  state_->heartbeat->request_stop();
  state_->heartbeat->join();
  state_->heartbeat.reset();
}

bool SerialTransport::heartbeat_running() const { return state_->heartbeat.has_value(); }

}  // namespace labelprinter
