// Frame decoding: Packet::from_bytes on the whole input, and drain_packet
// cutting frames from a receive buffer that the input fills in chunks, as a
// transport's reads would.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_input.hpp"
#include "labelprinter/packet.hpp"

using namespace labelprinter;
using labelprinter::fuzz::FuzzInput;

namespace {

constexpr std::uint8_t kConnectCommand = 0xC1;
constexpr std::size_t kMaxHeaderlessBuffer = 4096;
constexpr std::size_t kLongestFrame = 255 + 7;

// A decoded frame encodes back to the same bytes. The connect prefix is
// compared apart: from_bytes accepts it in front of any frame, to_bytes
// writes it for 0xC1 only, and drained frames never carry it.
void check_round_trip(std::span<const std::uint8_t> frame, const Packet& packet) {
  if (frame.size() == packet.data.size() + 8) frame = frame.subspan(1);
  Bytes again = packet.to_bytes();
  if (packet.command == kConnectCommand) again.erase(again.begin());
  FUZZ_CHECK(std::ranges::equal(again, frame));
}

void decode_whole(std::span<const std::uint8_t> bytes) {
  auto packet = Packet::from_bytes(bytes);
  if (packet) {
    check_round_trip(bytes, *packet);
  } else {
    FUZZ_CHECK(packet.error().kind() == NiimbotError::Kind::Protocol);
  }
}

void drain_stream(FuzzInput input) {
  const std::size_t chunk = 1 + input.byte() % 64;
  Bytes buffer;
  while (!input.empty()) {
    const auto part = input.take(chunk);
    buffer.insert(buffer.end(), part.begin(), part.end());
    while (auto frame = drain_packet(buffer)) {
      FUZZ_CHECK(frame->size() >= 7 && (*frame)[0] == 0x55 && (*frame)[1] == 0x55);
      FUZZ_CHECK(frame->size() == std::size_t{(*frame)[3]} + 7);
      auto packet = Packet::from_bytes(*frame);
      if (packet) check_round_trip(*frame, *packet);
    }
    // Memory stays bounded however long the stream runs.
    FUZZ_CHECK(buffer.size() <= std::max(kMaxHeaderlessBuffer, kLongestFrame));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  decode_whole(bytes);
  drain_stream(FuzzInput(bytes));
  return 0;
}
