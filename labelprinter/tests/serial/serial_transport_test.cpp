// SerialTransport against a pseudo-terminal: the test plays the printer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "labelprinter/commands.hpp"
#include "labelprinter/serial.hpp"
#include "child_process.hpp"
#include "pty_printer.hpp"

namespace labelprinter {
namespace {

using namespace std::chrono_literals;
using testing::PtyPrinter;

const Bytes kStatusAnswer = Packet{0xB3, {0x00, 0x01, 0x02}}.to_bytes();
const Bytes kHeartbeatAnswer = Packet{0xD9, {0x01, 0x02, 0x03, 0x04}}.to_bytes();
const Bytes kHeartbeatFrame = {0x55, 0x55, 0xDC, 0x01, 0x04, 0xD9, 0xAA, 0xAA};

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes slice(const Bytes& bytes, std::size_t from, std::size_t to) { return Bytes(bytes.begin() + from, bytes.begin() + to); }

class SerialOverPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(printer.port_name().empty());
    auto opened = SerialTransport::open(printer.port_name());
    ASSERT_TRUE(opened) << opened.error().display();
    transport.emplace(std::move(*opened));
  }

  PtyPrinter printer;
  std::optional<SerialTransport> transport;
};

// The printer reads one request, then sends its answer in chunks with a pause
// between them, so a chunk boundary is also a boundary between port reads.
struct ExchangeCase {
  std::string name;
  Packet request;
  std::vector<Bytes> answer_chunks;
  Result<Packet> expected;
};

TEST_F(SerialOverPty, RequestsGetTheirAnswerFromTheByteStream) {
  const Packet status = builder::print_status();
  const Packet heartbeat = builder::heartbeat(4);
  const std::vector<ExchangeCase> cases = {
      {"plain answer", status, {kStatusAnswer}, Packet{0xB3, {0x00, 0x01, 0x02}}},
      {"heartbeat answer skipped", status, {kHeartbeatAnswer, kStatusAnswer}, Packet{0xB3, {0x00, 0x01, 0x02}}},
      {"heartbeat answer in the same read skipped", status, {concat({kHeartbeatAnswer, kStatusAnswer})},
       Packet{0xB3, {0x00, 0x01, 0x02}}},
      {"heartbeat request takes the D9 frame", heartbeat, {kHeartbeatAnswer, kStatusAnswer},
       Packet{0xD9, {0x01, 0x02, 0x03, 0x04}}},
      {"frame split across reads", status, {slice(kStatusAnswer, 0, 5), slice(kStatusAnswer, 5, kStatusAnswer.size())},
       Packet{0xB3, {0x00, 0x01, 0x02}}},
      {"garbage before the frame", status, {{0x00, 0x12, 0x55, 0x34}, kStatusAnswer}, Packet{0xB3, {0x00, 0x01, 0x02}}},
      // Damage on the line costs only the damaged bytes, never the link.
      {"stray 55 before the answer", status, {{0x55}, kStatusAnswer}, Packet{0xB3, {0x00, 0x01, 0x02}}},
      {"noise 55 55 00 FF before the answer", status, {{0x55, 0x55, 0x00, 0xFF}, kStatusAnswer},
       Packet{0xB3, {0x00, 0x01, 0x02}}},
      {"truncated frame before the answer", status, {slice(kHeartbeatAnswer, 0, 6), kStatusAnswer},
       Packet{0xB3, {0x00, 0x01, 0x02}}},
      {"damaged frame before the answer", status, {{0x55, 0x55, 0xB3, 0x01, 0x00, 0x00, 0xAA, 0xAA}, kStatusAnswer},
       Packet{0xB3, {0x00, 0x01, 0x02}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes request = c.request.to_bytes();
    Bytes seen_request;
    std::jthread printer_side([&] {
      seen_request = printer.receive(request.size(), 2s);
      for (const auto& chunk : c.answer_chunks) {
        printer.send(chunk);
        std::this_thread::sleep_for(30ms);
      }
    });
    const auto answer = transport->send_and_wait(c.request, 2000ms);
    printer_side.join();
    EXPECT_EQ(seen_request, request);
    EXPECT_EQ(answer, c.expected);
    // Whatever the printer sent after the answer is still buffered; drop it
    // so the next case starts clean.
    while (transport->read_frame(50ms)) {
    }
  }
}

TEST_F(SerialOverPty, SilenceEndsInTimeoutAtTheCallersDeadline) {
  const auto start = std::chrono::steady_clock::now();
  const auto answer = transport->send_and_wait(builder::print_status(), 100ms);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), NiimbotError::timeout());
  // Not cut short, and not stretched to the port's own 500 ms read wait.
  EXPECT_GE(elapsed, 100ms);
  EXPECT_LT(elapsed, 450ms);
}

TEST_F(SerialOverPty, LateAnswerIsTakenAsTheNextRequestsAnswer) {
  ASSERT_FALSE(transport->send_and_wait(builder::print_status(), 50ms));
  printer.send(kStatusAnswer);  // the answer to the request that timed out

  const auto answer = transport->send_and_wait(builder::page_end(), 1000ms);
  ASSERT_TRUE(answer) << answer.error().display();
  EXPECT_EQ(answer->command, 0xB3);
  const Bytes wire = printer.receive(16, 500ms);
  EXPECT_EQ(wire, concat({builder::print_status().to_bytes(), builder::page_end().to_bytes()}));
}

TEST_F(SerialOverPty, PartialFrameStaysBufferedAndTwoFramesComeOutOneByOne) {
  printer.send(slice(kStatusAnswer, 0, 4));
  EXPECT_EQ(transport->read_frame(50ms), fail(NiimbotError::timeout()));
  printer.send(concat({slice(kStatusAnswer, 4, kStatusAnswer.size()), kHeartbeatAnswer}));
  EXPECT_EQ(transport->read_frame(1s), kStatusAnswer);

  // Both frames came in one read: the second needs no port read, so it is
  // still returned after the printer has gone away.
  printer.hang_up();
  EXPECT_EQ(transport->read_frame(1s), kHeartbeatAnswer);
}

TEST_F(SerialOverPty, PeerHangUpIsATransportErrorWithTheSystemText) {
  printer.hang_up();
  const auto read = transport->read_frame(kResponseTimeout);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind(), NiimbotError::Kind::Transport);
  EXPECT_FALSE(read.error().message().empty());

  const auto answer = transport->send_and_wait(builder::print_status(), 1s);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), NiimbotError::from_system(std::error_code(EIO, std::system_category())));

  const std::vector<Packet> burst(3, builder::page_end());
  EXPECT_EQ(transport->write_burst(burst), fail(NiimbotError::from_system(std::error_code(EIO, std::system_category()))));
}

// Rows 0..count-1 as empty-row packets: distinct frames, easy to compare.
std::vector<Packet> rows(std::size_t count) {
  std::vector<Packet> packets;
  for (std::size_t i = 0; i < count; ++i) packets.push_back(builder::print_empty_row(static_cast<std::uint16_t>(i), 1));
  return packets;
}

TEST(SerialBurst, PausesTwoMillisecondsAfterEverySixtyFourFramesAndSendsAllInOrder) {
  struct Case {
    std::size_t packets;
    std::vector<Clock::duration> sleeps;
  };
  const std::vector<Case> cases = {
      {0, {}},
      {1, {}},
      {64, {}},
      {65, {2ms}},  // after the 65th frame (index 64)
      {130, {2ms, 2ms}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.packets);
    PtyPrinter printer;
    ManualClock clock;
    auto transport = SerialTransport::open(printer.port_name(), clock);
    ASSERT_TRUE(transport) << transport.error().display();

    const auto packets = rows(c.packets);
    Bytes expected;
    for (const auto& packet : packets) {
      const Bytes frame = packet.to_bytes();
      expected.insert(expected.end(), frame.begin(), frame.end());
    }
    Bytes wire;
    std::jthread printer_side([&] { wire = printer.receive(expected.size(), expected.empty() ? 0ms : 2s); });
    EXPECT_TRUE(transport->write_burst(packets));
    printer_side.join();
    EXPECT_EQ(clock.sleeps(), c.sleeps);
    EXPECT_EQ(wire, expected);
  }
}

TEST_F(SerialOverPty, HeartbeatBeatsAboutEveryTwoSecondsFromOneThreadOnly) {
  transport->pause_heartbeat();  // none running: a no-op
  EXPECT_FALSE(transport->heartbeat_running());

  const auto start = std::chrono::steady_clock::now();
  transport->session_begin();
  transport->session_begin();  // already running: no second thread
  EXPECT_TRUE(transport->heartbeat_running());

  EXPECT_EQ(printer.receive(kHeartbeatFrame.size(), 3s), kHeartbeatFrame);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1900ms);
  // A second thread would have beaten at the same moment.
  EXPECT_EQ(printer.receive(1, 300ms), Bytes{});

  transport->pause_heartbeat();
  EXPECT_FALSE(transport->heartbeat_running());
  transport->resume_heartbeat();
  EXPECT_TRUE(transport->heartbeat_running());
  // Dropping the transport with the heartbeat running stops and joins it.
}

// Real time, but every pause of a burst lasts 300 ms: a burst of 641 frames
// then spans the first beat's due time while leaving the port lock free.
class StretchedPauses final : public Clock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  void sleep_for(duration) override { std::this_thread::sleep_for(300ms); }
};

TEST(SerialHeartbeat, NeverLandsInsideABurst) {
  PtyPrinter printer;
  StretchedPauses clock;
  auto transport = SerialTransport::open(printer.port_name(), clock);
  ASSERT_TRUE(transport) << transport.error().display();

  const auto packets = rows(641);  // ten pauses, about 3 s
  Bytes expected;
  for (const auto& packet : packets) {
    const Bytes frame = packet.to_bytes();
    expected.insert(expected.end(), frame.begin(), frame.end());
  }
  expected.insert(expected.end(), kHeartbeatFrame.begin(), kHeartbeatFrame.end());

  Bytes wire;
  std::jthread printer_side([&] { wire = printer.receive(expected.size(), 6s); });
  transport->session_begin();
  EXPECT_TRUE(transport->write_burst(packets));
  printer_side.join();
  // The beat fell due in the middle of the burst and went out after it.
  EXPECT_EQ(wire, expected);
}


// Another reader of the same port takes some or all of the printer's
// answers, sometimes between the transport's look at the port and its read.
// No exchange may wait for ever: each ends at its deadline with the answer,
// or with an error that names the port and says it may be in use by another
// program, naming that program when it is one (a terminal left running
// `cat` on the port). A reader inside this process cannot be named: its
// theft shows only when the transport saw the bytes come and go, and is
// silence otherwise. The time limits are hang guards.
TEST(SerialSecondReader, ExchangesEndInTimeAndSayThePortMayBeInUse) {
  for (const bool other_process : {false, true}) {
    SCOPED_TRACE(other_process ? "cat in another process" : "a thread of this program");
    PtyPrinter printer;
    const std::string in_use = "no answer on " + printer.port_name() + ": the port may be in use by another program";
    // "... (cat, process 1234)": the shell that opened the port becomes cat.
    const auto names_a_program = [&](const std::string& text) {
      return (text.starts_with(in_use + " (cat, process ") || text.starts_with(in_use + " (sh, process ")) &&
             text.ends_with(")");
    };
    // Opened before the transport, as the other program was; its blocking
    // read is woken along with the transport and often wins.
    std::optional<ble_test::ChildProcess> cat;
    int other = -1;
    std::thread second_reader;
    if (other_process) {
      auto started = ble_test::ChildProcess::start(
          {"/bin/sh", "-c", "exec 3<\"$0\"; echo open; exec cat <&3 >/dev/null", printer.port_name()});
      ASSERT_TRUE(started);
      cat.emplace(std::move(*started));
      ASSERT_EQ(cat->read_line(5s), "open");
    } else {
      other = ::open(printer.port_name().c_str(), O_RDONLY | O_NOCTTY);
      ASSERT_GE(other, 0);
      second_reader = std::thread([other] {
        char sink[256];
        while (::read(other, sink, sizeof sink) > 0) {
        }
      });
    }
    auto transport = std::make_optional(SerialTransport::open(printer.port_name()));
    ASSERT_TRUE(*transport) << (*transport).error().display();

    constexpr int kExchanges = 20;
    std::atomic<bool> done = false;
    std::jthread printer_side([&](std::stop_token stop) {
      while (!stop.stop_requested() && !done) {
        if (printer.receive(8, 100ms).size() == 8) printer.send(kStatusAnswer);
      }
    });
    std::vector<Result<Packet>> results;
    const auto start = std::chrono::steady_clock::now();
    std::jthread exchanges([&] {
      for (int i = 0; i < kExchanges; ++i) results.push_back((**transport).send_and_wait(builder::print_status(), 300ms));
      done = true;
    });
    const auto give_up = start + 30s;
    while (!done && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(done) << "an exchange hung after " << results.size() << " of " << kExchanges;
    const auto took = std::chrono::steady_clock::now() - start;
    printer_side.request_stop();
    printer_side.join();
    // The printer falls silent while the other program holds the port: the
    // silence is explained, naming that program when it is one.
    if (done && other_process) {
      const auto answer = (**transport).send_and_wait(builder::print_status(), 300ms);
      ASSERT_FALSE(answer);
      EXPECT_TRUE(names_a_program(answer.error().message())) << answer.error().display();
    }
    printer.hang_up();  // frees a read that hung, and the second reader
    exchanges.join();
    if (second_reader.joinable()) second_reader.join();
    if (other >= 0) ::close(other);

    int answered = 0;
    int named = 0;
    int unnamed = 0;
    int silent = 0;
    for (const auto& result : results) {
      if (result) {
        EXPECT_EQ(result->command, 0xB3);
        ++answered;
      } else if (result.error() == NiimbotError::timeout()) {
        EXPECT_FALSE(other_process);  // another process on the port is always named
        ++silent;
      } else {
        const std::string& text = result.error().message();
        EXPECT_TRUE(text.starts_with(in_use)) << text;
        const bool named_program = names_a_program(text);
        EXPECT_EQ(named_program, other_process) << text;
        ++(named_program ? named : unnamed);
      }
    }
    std::printf("%s: %d answered, %d in use naming the program, %d in use, %d silent of %d in %lld ms\n",
                other_process ? "cat" : "thread", answered, named, unnamed, silent, kExchanges,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  }
}

}  // namespace
}  // namespace labelprinter

namespace labelprinter {
namespace {

using testing::PtyPrinter;

// A printer that has stopped reading: the terminal's buffer fills up and
// every further write stalls. Nothing may wait for such a write for ever.
// The time bounds are generous hang guards; the point is that each call
// returns and reports what happened.
TEST(SerialStalledPrinter, WritesTimeOutAndPauseAndDropStillReturn) {
  const NiimbotError timed_out = NiimbotError::transport("serial write timed out after 500 ms");
  PtyPrinter printer;  // never reads
  auto transport = std::make_optional(SerialTransport::open(printer.port_name()));
  ASSERT_TRUE(*transport) << (*transport).error().display();
  SerialTransport& port = **transport;

  // About 260 KB of full-size frames, far more than a terminal buffers.
  const std::vector<Packet> burst(1000, Packet{0x85, Bytes(255, 0x80)});
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(port.write_burst(burst), fail(timed_out));
  const auto burst_time = std::chrono::steady_clock::now() - start;
  EXPECT_LT(burst_time, 5s);
  EXPECT_EQ(port.send_and_wait(builder::print_status(), 1s), fail(timed_out));

  // A beat stuck in its write holds the command and port locks; pausing
  // waits for that write, and no longer than its time limit.
  port.session_begin();
  std::this_thread::sleep_for(2200ms);  // the first beat is now writing
  start = std::chrono::steady_clock::now();
  port.pause_heartbeat();
  const auto pause_time = std::chrono::steady_clock::now() - start;
  EXPECT_LT(pause_time, 5s);
  EXPECT_FALSE(port.heartbeat_running());

  port.session_begin();
  std::this_thread::sleep_for(2200ms);
  start = std::chrono::steady_clock::now();
  transport.reset();  // the drop stops and joins the heartbeat
  const auto drop_time = std::chrono::steady_clock::now() - start;
  EXPECT_LT(drop_time, 5s);
  std::printf("stalled port: burst error after %lld ms, pause %lld ms, drop %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(burst_time).count()),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(pause_time).count()),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(drop_time).count()));
}

}  // namespace
}  // namespace labelprinter
