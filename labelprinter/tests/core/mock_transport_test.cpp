/*
 * Drives MockTransport with no device behind it and checks what it records and hands back.
 * Requests, raw writes and bursts all end up as byte strings in writes, while answers and raw
 * input must be queued beforehand with push_response and push_read.
 */
#include <gtest/gtest.h>

#include "labelprinter/hex.hpp"
#include "labelprinter/commands.hpp"
#include "labelprinter/mock_transport.hpp"

namespace labelprinter {
namespace {


TEST(MockTransport, SendAndWaitRecordsTheRequestEvenWithoutAnAnswer) {
  MockTransport mock;
  // The missing answer comes back as an error value, yet the request is still recorded, so a
  // failing exchange can be checked for what it sent.
  auto answer = mock.send_and_wait(builder::print_status(), kResponseTimeout);
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().display(), "protocol error: mock transport: no response queued");
  ASSERT_EQ(mock.writes.size(), 1u);
  EXPECT_EQ(mock.writes[0], parse_hex("55 55 A3 01 01 A3 AA AA"));
}

TEST(MockTransport, AnswersComeOutInPushOrderWhateverTheRequest) {
  MockTransport mock;
  mock.push_response(Packet{0xB3, {1}});
  mock.push_response(Packet{0x48, {0x12, 0x00}});
  // The heartbeat gets 0xB3 only because that was pushed first; codes are not matched.
  EXPECT_EQ(mock.send_and_wait(builder::heartbeat(4), kResponseTimeout), (Packet{0xB3, {1}}));
  EXPECT_EQ(mock.send_and_wait(builder::connect(), kResponseTimeout), (Packet{0x48, {0x12, 0x00}}));
  EXPECT_TRUE(mock.responses.empty());
  EXPECT_EQ(mock.writes, (std::vector<Bytes>{builder::heartbeat(4).to_bytes(), builder::connect().to_bytes()}));
}

TEST(MockTransport, RawReadsAndWrites) {
  MockTransport mock;
  mock.push_read(parse_hex("01 02 03"));
  EXPECT_EQ(mock.read(10), parse_hex("01 02 03"));
  EXPECT_EQ(mock.read(10), Bytes{});
  mock.push_read(parse_hex("04 05 06"));
  // A read takes at most the count given: 2 of 3 bytes go, 06 waits.
  EXPECT_EQ(mock.read(2), parse_hex("04 05"));
  EXPECT_EQ(mock.reads, parse_hex("06"));

  ASSERT_TRUE(mock.write(parse_hex("AA BB")).has_value());
  EXPECT_EQ(mock.writes, std::vector<Bytes>{parse_hex("AA BB")});
}

TEST(MockTransport, BurstRecordsOneFramePerPacket) {
  MockTransport mock;
  const std::vector<Packet> packets{builder::page_start(), builder::print_empty_row(0, 3), builder::page_end()};
  ASSERT_TRUE(mock.write_burst(packets).has_value());
  ASSERT_EQ(mock.writes.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(mock.writes[i], packets[i].to_bytes());
  // An empty burst succeeds and records nothing.
  ASSERT_TRUE(mock.write_burst({}).has_value());
  EXPECT_EQ(mock.writes.size(), 3u);
}

}  // namespace
}  // namespace labelprinter
