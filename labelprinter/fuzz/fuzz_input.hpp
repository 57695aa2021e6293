// Small helpers shared by the fuzz targets: reading the fuzzer's bytes as a
// stream, turning them into scripted printer answers, and failing loudly
// when a property does not hold (libFuzzer records an abort as a crash).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "labelprinter/mock_transport.hpp"
#include "labelprinter/packet.hpp"

#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

namespace labelprinter::fuzz {

class FuzzInput {
 public:
  explicit FuzzInput(std::span<const std::uint8_t> bytes) : rest_(bytes) {}

  bool empty() const { return rest_.empty(); }
  // 0 once the input is used up.
  std::uint8_t byte() {
    if (rest_.empty()) return 0;
    const std::uint8_t value = rest_.front();
    rest_ = rest_.subspan(1);
    return value;
  }
  // Up to count bytes; fewer at the end of the input.
  std::span<const std::uint8_t> take(std::size_t count) {
    const auto part = rest_.first(count < rest_.size() ? count : rest_.size());
    rest_ = rest_.subspan(part.size());
    return part;
  }

 private:
  std::span<const std::uint8_t> rest_;
};

// Queues the rest of the input as the printer's answers, one per request:
// command byte, length byte, then that many data bytes (fewer at the end).
// Once they run out the scripted transport fails every further request.
inline void queue_answers(FuzzInput& input, MockTransport& transport) {
  while (!input.empty()) {
    const std::uint8_t command = input.byte();
    const auto data = input.take(input.byte());
    transport.push_response(Packet{command, Bytes(data.begin(), data.end())});
  }
}

}  // namespace labelprinter::fuzz
