/*
 * Fixes the wire format byte by byte, then the cutting of frames out of a stream. A frame is 55
 * 55, command, length, payload, the XOR of command through payload, then AA AA, with 03 in front
 * when the command is C1. to_bytes and from_bytes handle one packet, drain_packet edits a buffer
 * its caller owns, and FrameBuffer holds the bytes itself up to a set capacity.
 */
#include <gtest/gtest.h>

#include <string>

#include "hex.hpp"
#include "labelprinter/commands.hpp"
#include "labelprinter/packet.hpp"

namespace labelprinter {
namespace {

using test::hex;

struct FrameCase {
  const char* name;
  Packet packet;
  const char* frame;
};

// Every builder, and the raw packet examples, against their exact frames.
TEST(PacketFrames, EncodeToExactBytesAndDecodeBack) {
  const Bytes pixels = hex("FF F0");
  // The checksum can be worked out by hand: for the heartbeat, DC ^ 01 ^ 04 = D9. In the bitmap
  // row, FF F0 has 12 set bits, which is the count 0C in the frame.
  const FrameCase cases[] = {
      {"raw heartbeat", Packet{0xDC, {0x04}}, "55 55 DC 01 04 D9 AA AA"},
      {"raw connect", Packet{0xC1, {0x01}}, "03 55 55 C1 01 01 C1 AA AA"},
      {"empty payload", Packet{0xE3, {}}, "55 55 E3 00 E3 AA AA"},
      {"raw status", Packet{0xA3, {0x01}}, "55 55 A3 01 01 A3 AA AA"},
      {"heartbeat", builder::heartbeat(4), "55 55 DC 01 04 D9 AA AA"},
      {"connect", builder::connect(), "03 55 55 C1 01 01 C1 AA AA"},
      {"print_status", builder::print_status(), "55 55 A3 01 01 A3 AA AA"},
      {"printer_info", builder::printer_info(8), "55 55 40 01 08 49 AA AA"},
      {"print_start_7b", builder::print_start_7b(1), "55 55 01 07 00 01 00 00 00 00 00 07 AA AA"},
      {"set_page_size_6b", builder::set_page_size_6b(300, 592, 1), "55 55 13 06 01 2C 02 50 00 01 6B AA AA"},
      {"print_empty_row", builder::print_empty_row(16, 3), "55 55 84 03 00 10 03 94 AA AA"},
      {"print_bitmap_row", builder::print_bitmap_row(5, 12, 1, pixels), "55 55 85 08 00 05 00 0C 00 01 FF F0 8A AA AA"},
      {"page_start", builder::page_start(), "55 55 03 01 01 03 AA AA"},
      {"page_end", builder::page_end(), "55 55 E3 01 01 E3 AA AA"},
      {"print_end", builder::print_end(), "55 55 F3 01 01 F3 AA AA"},
      {"printer_status_data", builder::printer_status_data(), "55 55 A5 01 01 A5 AA AA"},
      {"set_density", builder::set_density(5), "55 55 21 01 05 25 AA AA"},
      {"set_label_type", builder::set_label_type(1), "55 55 23 01 01 23 AA AA"},
      // Multi-byte fields: big-endian, but the black count low byte first.
      {"bitmap row fields", builder::print_bitmap_row(0x0102, 0x0304, 7, {}), "55 55 85 06 01 02 00 04 03 07 80 AA AA"},
      {"print_start count", builder::print_start_7b(0xABCD), "55 55 01 07 AB CD 00 00 00 00 00 60 AA AA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes frame = c.packet.to_bytes();
    // The fixed hex matters: a round trip alone would still pass if encoder and decoder shared a
    // mistake.
    EXPECT_EQ(frame, hex(c.frame));
    auto decoded = Packet::from_bytes(frame);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().display();
    EXPECT_EQ(*decoded, c.packet);
  }
}

// 255 is the most the single length byte can hold. The frame is 255 + 7 = 262 bytes, and the
// checksum sits behind the 4 leading bytes and the payload, at index 259.
TEST(PacketFrames, FullPayloadOf255Bytes) {
  Packet packet{0x85, Bytes(255, 0x11)};
  const Bytes frame = packet.to_bytes();
  ASSERT_EQ(frame.size(), 262u);
  EXPECT_EQ(frame[3], 0xFF);
  EXPECT_EQ(frame[259], 0x85 ^ 0xFF ^ 0x11);  // 255 equal bytes XOR to one
  auto decoded = Packet::from_bytes(frame);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, packet);
}

// Some inputs break several rules, so the table also fixes the order of the checks: minimum size,
// header, tail, length, checksum. A stray 00 after a good frame spoils both tail and length, and
// the tail is reported. The expected length is the length byte plus 7, so 02 gives 9.
TEST(PacketDecode, EveryErrorText) {
  const struct {
    const char* input;
    const char* message;
  } cases[] = {
      {"", "packet too short (0 bytes)"},
      {"55 55 DC 01 AA AA", "packet too short (6 bytes)"},
      // The prefix is dropped before the length floor is measured.
      {"03 55 55 E3 00 E3 AA", "packet too short (6 bytes)"},
      {"00 00 DC 00 DC 00 00", "invalid packet header"},  // header checked before tail
      {"03 55 00 E3 00 E3 AA AA", "invalid packet header"},  // 0x03 not before a header stays
      {"55 55 E3 00 E3 AA AB", "invalid packet tail"},
      {"55 55 DC 01 04 D9 AA AA 00", "invalid packet tail"},  // trailing byte is never ignored
      {"55 55 A3 02 01 A3 AA AA", "invalid packet length (got 8, expected 9)"},
      {"55 55 DC 01 04 D9 AA AA AA", "invalid packet length (got 9, expected 8)"},
      {"55 55 B3 01 00 00 AA AA", "checksum mismatch (expected b2, got 00)"},
      {"55 55 E3 00 0F AA AA", "checksum mismatch (expected e3, got 0f)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto decoded = Packet::from_bytes(hex(c.input));
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error(), NiimbotError::protocol(c.message));
  }
  EXPECT_EQ(Packet::from_bytes({}).error().display(), "protocol error: packet too short (0 bytes)");
}

// An unfinished candidate must not block a whole frame behind it. In 55 55 55 B3 01 01 B3 AA AA
// the first header claims B3 = 179 payload bytes, 186 in all, yet the answer starting one byte
// later is returned. While that answer is itself incomplete, nothing is dropped, since either
// start could still prove real.
TEST(DrainPacket, CutsFramesFromTheBuffer) {
  const struct {
    const char* name;
    const char* buffer;
    const char* frame;  // nullptr: nothing returned
    const char* left;
  } cases[] = {
      {"garbage before a frame, lone header byte after", "00 12 55 55 DC 01 04 D9 AA AA 55", "55 55 DC 01 04 D9 AA AA",
       "55"},
      {"incomplete frame stays", "55 55 B3 0A 00 00 00 00 00", nullptr, "55 55 B3 0A 00 00 00 00 00"},
      {"garbage dropped even when frame is incomplete", "01 02 55 55 B3 0A 00", nullptr, "55 55 B3 0A 00"},
      {"header without length yet", "55 55 DC", nullptr, "55 55 DC"},
      {"one byte", "55", nullptr, "55"},
      {"empty", "", nullptr, ""},
      {"no header, short buffer kept", "00 55 12", nullptr, "00 55 12"},
      {"connect prefix is not part of the frame", "03 55 55 C1 01 01 C1 AA AA", "55 55 C1 01 01 C1 AA AA", ""},
      {"two joined frames come out one at a time", "55 55 E3 00 E3 AA AA 55 55 DC 01 04 D9 AA AA",
       "55 55 E3 00 E3 AA AA", "55 55 DC 01 04 D9 AA AA"},
      // Damage in front of an answer: the scan moves past the false start
      // and the answer behind it still comes out.
      {"false header", "55 55 00 00 01 02 03 04", nullptr, "55 00 00 01 02 03 04"},
      {"stray 55 before an answer", "55 55 55 B3 01 01 B3 AA AA", "55 55 B3 01 01 B3 AA AA", ""},
      {"noise 55 55 00 FF before an answer", "55 55 00 FF 55 55 B3 01 01 B3 AA AA", "55 55 B3 01 01 B3 AA AA", ""},
      {"truncated frame before an answer", "55 55 B3 04 00 01 55 55 B3 01 01 B3 AA AA 00",
       "55 55 B3 01 01 B3 AA AA", "00"},
      {"bad checksum before an answer", "55 55 B3 01 00 00 AA AA 55 55 C2 01 01 C2 AA AA",
       "55 55 C2 01 01 C2 AA AA", ""},
      {"stray 55 before an answer still arriving", "55 55 55 B3 01 01 B3", nullptr, "55 55 55 B3 01 01 B3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes buffer = hex(c.buffer);
    auto frame = drain_packet(buffer);
    if (c.frame == nullptr) {
      EXPECT_FALSE(frame.has_value());
    } else {
      ASSERT_TRUE(frame.has_value());
      EXPECT_EQ(*frame, hex(c.frame));
    }
    // Checked on both outcomes, because a call that returns nothing may still drop leading
    // garbage.
    EXPECT_EQ(buffer, hex(c.left));
  }
}

// The frame has 7 + 6 + 3 = 16 bytes, so the first 15 calls must return nothing and keep what has
// arrived.
TEST(DrainPacket, FrameSplitAcrossReadsIsReturnedOnceComplete) {
  const Bytes whole = builder::print_bitmap_row(1, 2, 3, hex("01 02 03")).to_bytes();
  Bytes buffer;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    buffer.push_back(whole[i]);
    auto frame = drain_packet(buffer);
    if (i + 1 < whole.size()) {
      ASSERT_FALSE(frame.has_value()) << "after byte " << i;
    } else {
      ASSERT_TRUE(frame.has_value());
      EXPECT_EQ(*frame, whole);
      EXPECT_TRUE(buffer.empty());
    }
  }
}

// 4096 bytes are still kept; from 4097 the whole buffer goes, not just its oldest part.
TEST(DrainPacket, OverlongHeaderlessBufferIsEmptiedAtMoreThan4096Bytes) {
  for (std::size_t size : {4096u, 4097u, 5000u}) {
    SCOPED_TRACE(size);
    Bytes buffer(size, 0x00);
    buffer.back() = 0x55;  // a lone trailing header byte does not save it
    EXPECT_FALSE(drain_packet(buffer).has_value());
    EXPECT_EQ(buffer.size(), size > 4096 ? 0u : size);
  }
}

}  // namespace
}  // namespace labelprinter

namespace labelprinter {
namespace {

using test::hex;

// next_frame is not called during the flood, so append alone has to keep the size within the
// capacity.
TEST(FrameBuffer, FloodKeepsOnlyTheNewestBytesAndTheFrameBehindItStillComesOut) {
  FrameBuffer buffer(1024);
  std::size_t largest = 0;
  // 100 KB of notification noise with header bytes in it, 100 bytes at a time.
  for (int i = 0; i < 1000; ++i) {
    Bytes noise(100, static_cast<std::uint8_t>(i));
    // The fill value serves as command and length of the false header. In the last round it is 999
    // mod 256 = 231, a claim of 238 bytes of which only 98 exist once the answer is appended, so
    // the answer must be found behind an unfinished candidate.
    noise[10] = noise[11] = 0x55;  // false headers
    buffer.append(noise);
    largest = std::max(largest, buffer.size());
  }
  EXPECT_LE(largest, 1024u);
  const Bytes answer = hex("55 55 B3 01 01 B3 AA AA");
  buffer.append(answer);
  EXPECT_EQ(buffer.next_frame(), answer);

  // One append larger than the capacity keeps its own newest bytes.
  Bytes big(3000, 0x00);
  // Of these 3008 bytes the last 1024 stay: 1016 zeros and the 8-byte answer.
  big.insert(big.end(), answer.begin(), answer.end());
  buffer.append(big);
  EXPECT_EQ(buffer.size(), 1024u);
  EXPECT_EQ(buffer.next_frame(), answer);
}

}  // namespace
}  // namespace labelprinter
