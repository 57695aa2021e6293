/*
 * Checks how a shaper turns a list of answer packets into timed chunks of bytes, with and without
 * faults. The chunks are joined back into one stream and read the way a host would, with
 * drain_packet and Packet::from_bytes, then compared with the packets that went in. Faults may put
 * bytes in front of frames, cut frames across chunks or delay them, but the frames stay intact.
 */
#include "sim/answer_shaper.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace labelprinter::sim {
namespace {

using namespace std::chrono_literals;

const std::vector<Packet> kAnswers{Packet{0xC2, {0x01}}, Packet{0x48, {0x12, 0x00}}};

Bytes joined(const std::vector<Chunk>& chunks) {
  Bytes all;
  for (const auto& chunk : chunks) all.insert(all.end(), chunk.bytes.begin(), chunk.bytes.end());
  return all;
}

// What a host reading the whole stream with drain_packet would decode.
std::vector<Packet> decoded(Bytes stream) {
  std::vector<Packet> packets;
  // drain_packet cuts the frame it returns out of stream, along with junk before it, so the loop
  // ends once no whole frame is left. The parameter is a copy, and the caller's bytes stay as they
  // were.
  while (auto frame = drain_packet(stream)) {
    auto packet = Packet::from_bytes(*frame);
    EXPECT_TRUE(packet) << packet.error().display();
    if (packet) packets.push_back(*packet);
  }
  EXPECT_TRUE(stream.empty());  // junk only ever precedes a frame
  return packets;
}

TEST(AnswerShaper, WithoutFaultsTheAnswersGoOutAsOneWriteOfExactFrames) {
  AnswerShaper shaper({});
  auto chunks = shaper.shape(kAnswers);
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].delay, 0ms);
  auto expected = kAnswers[0].to_bytes();
  auto second = kAnswers[1].to_bytes();
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(chunks[0].bytes, expected);
  EXPECT_TRUE(shaper.shape({}).empty());
}

struct FaultCase {
  const char* name;
  AnswerFaults faults;
  std::size_t chunks;
};

TEST(AnswerShaper, FaultsChangeTheStreamButNotWhatADrainingHostDecodes) {
  AnswerFaults garbage;
  garbage.garbage = true;
  AnswerFaults split;
  split.split = true;
  AnswerFaults noise;
  noise.heartbeat_noise = true;
  AnswerFaults all = garbage;
  all.split = true;
  all.heartbeat_noise = true;
  const std::vector<FaultCase> cases{
      {"garbage", garbage, 1},
      {"split", split, 3},  // first half, then (second half + next first half), then last half
      {"noise", noise, 1},
      {"all", all, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerShaper shaper(c.faults);
    for (int round = 0; round < 8; ++round) {  // the junk varies from answer to answer
      auto chunks = shaper.shape(kAnswers);
      EXPECT_EQ(chunks.size(), c.chunks);
      auto packets = decoded(joined(chunks));
      // Heartbeats are filtered out only where noise was asked for, so a stray one in the garbage
      // or split case still fails the comparison.
      std::erase_if(packets, [&](const Packet& p) { return c.faults.heartbeat_noise && p == stray_heartbeat_answer(); });
      EXPECT_EQ(packets, kAnswers);
      const auto stream = joined(chunks);
      if (c.faults.garbage) {
        // The two frames take 8 and 9 bytes (7 of framing plus the payload), so garbage must push
        // the stream above 17 in each round.
        EXPECT_GT(stream.size(), kAnswers[0].to_bytes().size() + kAnswers[1].to_bytes().size());
      }
    }
  }
}

TEST(AnswerShaper, NoiseIsAHeartbeatAnswerInFrontOfEveryAnswer) {
  AnswerFaults faults;
  faults.heartbeat_noise = true;
  AnswerShaper shaper(faults);
  auto packets = decoded(joined(shaper.shape(kAnswers)));
  const auto noise = stray_heartbeat_answer();
  EXPECT_EQ(noise.command, 0xD9);
  EXPECT_EQ(packets, (std::vector<Packet>{noise, kAnswers[0], noise, kAnswers[1]}));
}

TEST(AnswerShaper, SplitFramesArriveInTwoPartsWithThePauseBetween) {
  AnswerFaults faults;
  faults.split = true;
  faults.split_pause = 40ms;
  AnswerShaper shaper(faults);
  auto chunks = shaper.shape({kAnswers[1]});
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].delay, 0ms);
  EXPECT_EQ(chunks[1].delay, 40ms);
  // Drained from a copy, because the chunks are joined again below.
  Bytes first = chunks[0].bytes;
  EXPECT_FALSE(drain_packet(first));  // half a frame is not yet a frame
  EXPECT_EQ(joined(chunks), kAnswers[1].to_bytes());
}

TEST(AnswerShaper, LateAnswersWaitBeforeTheFirstByteOnly) {
  AnswerFaults faults;
  faults.late = 5500ms;
  faults.split = true;
  AnswerShaper shaper(faults);
  auto chunks = shaper.shape(kAnswers);
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks[0].delay, 5500ms);
  for (std::size_t i = 1; i < chunks.size(); ++i) EXPECT_EQ(chunks[i].delay, faults.split_pause);
}

TEST(AnswerShaper, JunkNeverHoldsA55) {
  AnswerFaults faults;
  faults.garbage = true;
  AnswerShaper shaper(faults);
  const Packet answer{0x04, {0x01}};
  const auto frame = answer.to_bytes();
  for (int round = 0; round < 32; ++round) {
    auto stream = joined(shaper.shape({answer}));
    ASSERT_GT(stream.size(), frame.size());
    // The ASSERT_GT above keeps this iterator inside the buffer. The frame must be the untouched
    // tail, which leaves the bytes before it as the junk to search.
    ASSERT_TRUE(std::equal(frame.begin(), frame.end(), stream.end() - static_cast<std::ptrdiff_t>(frame.size())));
    // A 0x55 in the junk could pair up with the frame's own 55 55 head and make a reader start too
    // early.
    EXPECT_EQ(std::count(stream.begin(), stream.end() - static_cast<std::ptrdiff_t>(frame.size()), 0x55), 0);
  }
}

}  // namespace
}  // namespace labelprinter::sim
