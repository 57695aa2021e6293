// Random and mutated byte streams through drain_packet and from_bytes: no
// crash, every drained frame is whole, every decode failure is one of the
// known texts, and clean streams come back packet for packet.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <cctype>
#include <string_view>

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

// Matches text against a form in which '#' stands for one or more decimal
// digits and '%' for one lowercase hexadecimal digit.
bool matches_form(std::string_view text, std::string_view form) {
  std::size_t t = 0;
  for (char f : form) {
    if (f == '#') {
      const std::size_t start = t;
      while (t < text.size() && text[t] >= '0' && text[t] <= '9') ++t;
      if (t == start) return false;
    } else if (f == '%') {
      if (t >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[t])) ||
          std::isupper(static_cast<unsigned char>(text[t])))
        return false;
      ++t;
    } else if (t >= text.size() || text[t++] != f) {
      return false;
    }
  }
  return t == text.size();
}

bool known_decode_error(const NiimbotError& error) {
  static constexpr std::string_view kForms[] = {
      "packet too short (# bytes)", "invalid packet header", "invalid packet tail",
      "invalid packet length (got #, expected #)", "checksum mismatch (expected %%, got %%)"};
  if (error.kind() != NiimbotError::Kind::Protocol) return false;
  for (auto form : kForms)
    if (matches_form(error.message(), form)) return true;
  return false;
}

// One frame drained from a stream, with where it lay in the stream.
struct Drained {
  Bytes frame;
  std::size_t start = 0;
  std::size_t end = 0;
};

// Feeds the stream in random chunks and checks every frame drained.
std::vector<Drained> drain_frames(const Bytes& stream, std::mt19937& rng) {
  std::vector<Drained> drained;
  Bytes buffer;
  FrameBuffer frames;
  std::size_t pos = 0;
  while (pos < stream.size()) {
    const std::size_t chunk = std::min<std::size_t>(1 + rng() % 50, stream.size() - pos);
    buffer.insert(buffer.end(), stream.begin() + static_cast<std::ptrdiff_t>(pos),
                  stream.begin() + static_cast<std::ptrdiff_t>(pos + chunk));
    pos += chunk;
    frames.append(std::span(stream).subspan(pos - chunk, chunk));
    while (auto frame = drain_packet(buffer)) {
      // The buffer that skips taken bytes by an offset cuts the same frames.
      EXPECT_EQ(frames.next_frame(), frame);
      // drain_packet removes everything up to the end of the frame it returns.
      const std::size_t end = pos - buffer.size();
      EXPECT_GE(frame->size(), 7u);
      if (frame->size() < 7) continue;
      EXPECT_EQ((*frame)[0], 0x55);
      EXPECT_EQ((*frame)[1], 0x55);
      EXPECT_EQ(frame->size(), std::size_t{(*frame)[3]} + 7);
      drained.push_back({*frame, end - frame->size(), end});
    }
    EXPECT_EQ(frames.next_frame(), std::nullopt);
    EXPECT_EQ(frames.size(), buffer.size());
  }
  return drained;
}

std::vector<Packet> drain_all(const Bytes& stream, std::mt19937& rng) {
  std::vector<Packet> decoded;
  for (const auto& d : drain_frames(stream, rng)) {
    auto packet = Packet::from_bytes(d.frame);
    if (packet) {
      decoded.push_back(*packet);
    } else {
      EXPECT_TRUE(known_decode_error(packet.error())) << packet.error().message();
    }
  }
  return decoded;
}

// The checker below must itself tell the five texts from anything else.
TEST(PacketProperty, ErrorFormsAreRecognisedStrictly) {
  EXPECT_TRUE(known_decode_error(NiimbotError::protocol("packet too short (6 bytes)")));
  EXPECT_TRUE(known_decode_error(NiimbotError::protocol("checksum mismatch (expected b2, got 00)")));
  EXPECT_TRUE(known_decode_error(NiimbotError::protocol("invalid packet length (got 8, expected 9)")));
  EXPECT_FALSE(known_decode_error(NiimbotError::protocol("packet too short ( bytes)")));
  EXPECT_FALSE(known_decode_error(NiimbotError::protocol("checksum mismatch (expected B2, got 00)")));
  EXPECT_FALSE(known_decode_error(NiimbotError::protocol("invalid packet tail!")));
  EXPECT_FALSE(known_decode_error(NiimbotError::transport("invalid packet tail")));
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

namespace labelprinter {
namespace {

// Damage (garbage, mutated frames) followed by intact frames: every intact
// frame comes out, unless the damage happens to form a whole frame (tail
// and checksum right) that reaches into it, which is as good as a real frame
// to any receiver.
TEST(PacketProperty, IntactFramesAfterDamageAreRecovered) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> byte(0, 255);
  std::size_t intact_frames = 0;
  std::size_t shadowed = 0;
  for (int iteration = 0; iteration < 3000; ++iteration) {
    Bytes stream;
    for (int part = 0, n = 1 + static_cast<int>(rng() % 4); part < n; ++part) {
      if (rng() % 2 == 0) {
        for (int i = 0, g = 1 + static_cast<int>(rng() % 30); i < g; ++i) {
          const int r = static_cast<int>(rng() % 4);
          stream.push_back(r == 0 ? 0x55 : r == 1 ? 0xAA : static_cast<std::uint8_t>(byte(rng)));
        }
      } else {
        Bytes frame = random_packet(rng).to_bytes();
        // Damage: cut it short, or change one byte.
        if (rng() % 2 == 0) {
          frame.resize(rng() % frame.size());
        } else {
          frame[rng() % frame.size()] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        }
        stream.insert(stream.end(), frame.begin(), frame.end());
      }
    }
    struct Range {
      Bytes frame;
      std::size_t start, end;
    };
    std::vector<Range> intact;
    for (int i = 0, n = 1 + static_cast<int>(rng() % 4); i < n; ++i) {
      const Bytes frame = random_packet(rng).to_bytes();
      // The connect prefix is not part of a drained frame.
      const std::size_t skip = frame[0] == 0x03 ? 1 : 0;
      intact.push_back({Bytes(frame.begin() + static_cast<std::ptrdiff_t>(skip), frame.end()), stream.size() + skip,
                        stream.size() + frame.size()});
      stream.insert(stream.end(), frame.begin(), frame.end());
    }

    SCOPED_TRACE(iteration);
    const auto drained = drain_frames(stream, rng);
    for (const auto& want : intact) {
      ++intact_frames;
      const bool found = std::ranges::any_of(drained, [&](const Drained& d) {
        return d.start == want.start && d.end == want.end && d.frame == want.frame;
      });
      if (found) continue;
      const bool overlapped = std::ranges::any_of(drained, [&](const Drained& d) {
        return d.start < want.end && want.start < d.end && Packet::from_bytes(d.frame).has_value();
      });
      EXPECT_TRUE(overlapped) << "an intact frame at " << want.start << " was lost";
      ++shadowed;
    }
  }
  // A frame formed by chance out of damage is rare; it must stay the exception.
  EXPECT_LT(shadowed * 100, intact_frames);
}

}  // namespace
}  // namespace labelprinter
