// Random and mutated byte streams through drain_packet and from_bytes: no
// crash, every drained frame is whole, every decode failure is one of the
// known texts, and clean streams come back packet for packet.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "labelprinter/packet.hpp"

namespace labelprinter {
namespace {

Packet random_packet(std::mt19937& rng) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 40);
  Packet packet{static_cast<std::uint8_t>(byte(rng)), {}};
  if (rng() % 16 == 0) packet.command = 0xC1;  // exercise the connect prefix
  packet.data.resize(rng() % 64 == 0 ? 255 : static_cast<std::size_t>(length(rng)));
  for (auto& b : packet.data) b = static_cast<std::uint8_t>(byte(rng));
  return packet;
}

bool known_decode_error(const NiimbotError& error) {
  static const std::regex texts(
      R"(packet too short \(\d+ bytes\)|invalid packet header|invalid packet tail|)"
      R"(invalid packet length \(got \d+, expected \d+\)|checksum mismatch \(expected [0-9a-f]{2}, got [0-9a-f]{2}\))");
  return error.kind() == NiimbotError::Kind::Protocol && std::regex_match(error.message(), texts);
}

// Feeds the stream in random chunks and checks every frame drained.
std::vector<Packet> drain_all(const Bytes& stream, std::mt19937& rng) {
  std::vector<Packet> decoded;
  Bytes buffer;
  std::size_t pos = 0;
  while (pos < stream.size()) {
    const std::size_t chunk = std::min<std::size_t>(1 + rng() % 50, stream.size() - pos);
    buffer.insert(buffer.end(), stream.begin() + static_cast<std::ptrdiff_t>(pos),
                  stream.begin() + static_cast<std::ptrdiff_t>(pos + chunk));
    pos += chunk;
    while (auto frame = drain_packet(buffer)) {
      EXPECT_GE(frame->size(), 7u);
      if (frame->size() < 7) continue;
      EXPECT_EQ((*frame)[0], 0x55);
      EXPECT_EQ((*frame)[1], 0x55);
      EXPECT_EQ(frame->size(), std::size_t{(*frame)[3]} + 7);
      auto packet = Packet::from_bytes(*frame);
      if (packet) {
        decoded.push_back(*packet);
      } else {
        EXPECT_TRUE(known_decode_error(packet.error())) << packet.error().message();
      }
    }
  }
  return decoded;
}

TEST(PacketProperty, CleanStreamsRoundTripWhateverTheChunking) {
  std::mt19937 rng(20261214);
  for (int iteration = 0; iteration < 1000; ++iteration) {
    std::vector<Packet> sent;
    Bytes stream;
    for (int i = 0, n = 1 + static_cast<int>(rng() % 6); i < n; ++i) {
      sent.push_back(random_packet(rng));
      const Bytes frame = sent.back().to_bytes();
      stream.insert(stream.end(), frame.begin(), frame.end());
    }
    ASSERT_EQ(drain_all(stream, rng), sent) << "iteration " << iteration;
  }
}

TEST(PacketProperty, RandomAndMutatedStreamsNeverYieldBrokenFrames) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int iteration = 0; iteration < 3000; ++iteration) {
    Bytes stream;
    for (int part = 0, n = 1 + static_cast<int>(rng() % 5); part < n; ++part) {
      if (rng() % 3 == 0) {
        for (int i = 0, g = static_cast<int>(rng() % 30); i < g; ++i) {
          // Garbage rich in header and tail bytes.
          const int r = static_cast<int>(rng() % 4);
          stream.push_back(r == 0 ? 0x55 : r == 1 ? 0xAA : static_cast<std::uint8_t>(byte(rng)));
        }
      } else {
        const Bytes frame = random_packet(rng).to_bytes();
        stream.insert(stream.end(), frame.begin(), frame.end());
      }
    }
    for (int m = 0, n = static_cast<int>(rng() % 4); m < n && !stream.empty(); ++m) {
      const std::size_t at = rng() % stream.size();
      switch (rng() % 3) {
        case 0: stream[at] = static_cast<std::uint8_t>(byte(rng)); break;
        case 1: stream.erase(stream.begin() + static_cast<std::ptrdiff_t>(at)); break;
        default: stream.insert(stream.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(byte(rng)));
      }
    }
    SCOPED_TRACE(iteration);
    drain_all(stream, rng);
    // Arbitrary slices through the decoder directly.
    const std::size_t from = stream.empty() ? 0 : rng() % stream.size();
    const std::size_t len = rng() % (stream.size() - from + 1);
    auto packet = Packet::from_bytes(std::span(stream).subspan(from, len));
    if (!packet) {
      EXPECT_TRUE(known_decode_error(packet.error())) << packet.error().message();
    }
  }
}

}  // namespace
}  // namespace labelprinter
