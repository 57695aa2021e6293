/*
 * Stands in for a link to a printer: what is sent is recorded in `writes`, and what comes back was
 * queued beforehand as raw bytes in `reads` or whole packets in `responses`.
 */
#include "labelprinter/mock_transport.hpp"

#include <algorithm>

namespace labelprinter {

void MockTransport::push_response(Packet packet) { responses.push_back(std::move(packet)); }

void MockTransport::push_read(std::span<const std::uint8_t> bytes) { reads.insert(reads.end(), bytes.begin(), bytes.end()); }

// Takes at most `max` bytes from the front: with five queued and a `max` of 3, calls give three,
// two, then an empty success.
Result<Bytes> MockTransport::read(std::size_t max) {
  const auto count = static_cast<std::ptrdiff_t>(std::min(max, reads.size()));
  Bytes out(reads.begin(), reads.begin() + count);
  reads.erase(reads.begin(), reads.begin() + count);
  return out;
}

Result<void> MockTransport::write(std::span<const std::uint8_t> bytes) {
  writes.emplace_back(bytes.begin(), bytes.end());
  return {};
}

Result<void> MockTransport::write_burst(std::span<const Packet> packets, std::stop_token /*stop*/) {
  for (const Packet& packet : packets) writes.push_back(packet.to_bytes());
  return {};
}

// The packet is recorded even when no answer is queued. Answers come in queue order, whatever was
// asked.
Result<Packet> MockTransport::send_and_wait(const Packet& packet, std::chrono::milliseconds /*timeout*/,
                                           std::stop_token /*stop*/) {
  writes.push_back(packet.to_bytes());
  if (responses.empty()) return fail(NiimbotError::protocol("mock transport: no response queued"));
  Packet answer = std::move(responses.front());
  responses.pop_front();
  return answer;
}

}  // namespace labelprinter
