// BleTransport against a fake BlueZ on a private bus; the fake relays frames
// to labelprinter-sim, a model 0x1200 printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "fake_bluez.hpp"
#include "labelprinter/ble.hpp"
#include "labelprinter/commands.hpp"
#include "labelprinter/encoding.hpp"
#include "labelprinter/png.hpp"
#include "labelprinter/print_task.hpp"
#include "labelprinter/protocol.hpp"
#include "scaled_clock.hpp"
#include "stopping_clock.hpp"
#include "labelprinter/transport.hpp"

namespace labelprinter {
namespace {

using namespace std::chrono_literals;
using ble_test::FakeBluez;
using ble_test::kPrinterPath;
using ble_test::ScaledClock;

// The object path of the characteristic the fake offers in both its "printer" and "fallback"
// layouts; writes and StartNotify are checked against it.
constexpr const char* kPrinterCharacteristicPath = "/org/bluez/hci0/dev_C0_11_22_33_44_55/service0010/char0011";

// Compares whole strings, so a call that takes an object must be given with its path: "Connect"
// alone does not match "Connect /org/...".
bool contains(const std::vector<std::string>& calls, const std::string& call) {
  return std::ranges::find(calls, call) != calls.end();
}

// Counts over everything written since the fake started. The number never restarts after a pause,
// so the tests compare running totals.
std::size_t heartbeats(FakeBluez& fake) { return ble_test::count_command(fake.writes(), command::kHeartbeat); }

// A label with dark and light areas, a width that is not a multiple of 8 and
// a gray level on each side of the threshold.
GrayImage test_label() {
  GrayImage image(61, 40);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      std::uint8_t value = 255;
      // Cells of 5 x 4 dots, black where the cell column plus the cell row is a multiple of 3:
      // x=12, y=4 gives 2 + 1 = 3, black. The resulting diagonal bands make a shifted or mirrored
      // page differ from the label.
      if ((x / 5 + y / 4) % 3 == 0) value = 0;
      // Rows 20 and 21 overwrite the pattern across the full width. At threshold 128, gray 127
      // must print as a solid black row and gray 128 must stay white.
      if (y == 20) value = 127;
      if (y == 21) value = 128;
      // Darkens the last column for ten rows, so that a page that loses dot 60 or prints into the
      // padding right of it fails the comparison.
      if (x == 60 && y < 10) value = 10;
      image.pixels[std::size_t{y} * image.width + x] = value;
    }
  }
  return image;
}

TEST(BleTransport, PrintsAWholeLabelDotForDotWithTheHeartbeatPausedDuringTheJob) {
  auto fake = FakeBluez::start();
  ASSERT_TRUE(fake);
  ScaledClock clock;
  auto transport = BleTransport::connect(kPrinterPath, clock);
  ASSERT_TRUE(transport) << transport.error().display();
  EXPECT_EQ(transport->name(), "M2_H-1234");

  // The transport moves into the printer here; from now on it is reached only through
  // printer.transport().
  Printer<BleTransport> printer(std::move(*transport));
  auto connected = printer.connect();
  ASSERT_TRUE(connected) << connected.error().display();
  // The profile is dereferenced for the job below, so a missing one has to end the test here.
  ASSERT_TRUE(printer.profile());
  EXPECT_TRUE(printer.transport().heartbeat_running());

  const GrayImage label = test_label();
  // The threshold must be the same 128 that the dot comparison below uses, or the gray rows 20 and
  // 21 would come out differently from what is expected.
  const EncodedImage encoded = *encode_gray(label, 128);
  PrintOptions options{.label_size = LabelSize{LabelSize::Size25x25{}}, .copies = 1, .density = 3, .label_type = 1};
  auto printed = print_b1(printer.transport(), *printer.profile(), encoded, options, clock);
  ASSERT_TRUE(printed) << printed.error().display();
  EXPECT_TRUE(printer.transport().heartbeat_running());

  // The page is produced on the far side of the fake, so it may turn up only after print_b1 has
  // returned; hence a wait instead of a direct look.
  ASSERT_TRUE(fake->wait_until([](FakeBluez& f) { return !f.pages().empty(); }));
  EXPECT_EQ(fake->pages().size(), 1u);
  auto page = load_png(fake->out_dir() / "page-1.png");
  ASSERT_TRUE(page) << page.error().display();
  const GrayImage dots = to_gray(*page);
  ASSERT_EQ(dots.width, encoded.padded_width);
  ASSERT_EQ(dots.height, label.height);
  for (std::uint32_t y = 0; y < dots.height; ++y) {
    for (std::uint32_t x = 0; x < dots.width; ++x) {
      // The width test comes first because the page is as wide as the padded row: columns from 61
      // on lie outside the label, must not be read with at(), and are expected white.
      const bool black = x < label.width && label.at(x, y) < 128;
      ASSERT_EQ(dots.at(x, y), black ? 0 : 255) << "dot " << x << "," << y;
    }
  }

  // From the density step to print end no heartbeat frame went out; the
  // heartbeat runs again once the job is over.
  auto writes = fake->writes();
  // Byte 2 of a frame is its command, after the two 0x55 header bytes. These iterators point into
  // the local snapshot and not into the fake's own list.
  auto first = std::ranges::find_if(writes, [](auto& w) { return w.bytes[2] == command::kSetDensity; });
  auto last = std::ranges::find_if(writes, [](auto& w) { return w.bytes[2] == command::kPrintEnd; });
  ASSERT_NE(first, writes.end());
  ASSERT_NE(last, writes.end());
  // The range ends before print end itself, so it covers the job from the density step up to that
  // last command.
  EXPECT_EQ(ble_test::count_command({first, last}, command::kHeartbeat), 0u);
  // Polls, because the next beat comes from the heartbeat and not from this thread. Each look
  // takes a fresh snapshot and starts at the index print end had in the old one; this works as
  // long as the fake appends writes in order.
  EXPECT_TRUE(fake->wait_until([&](FakeBluez& f) {
    auto now = f.writes();
    return std::any_of(now.begin() + (last - writes.begin()), now.end(),
                       [](auto& w) { return w.bytes[2] == command::kHeartbeat; });
  }));
  for (const auto& write : fake->writes()) EXPECT_EQ(write.characteristic, kPrinterCharacteristicPath);
}

// The expected sleeps spell out the course of connect(): 3 s of scanning, 2 s after each failed
// attempt and, on success only, the 200 ms settle after subscribing.
TEST(BleTransport, RetriesAFailedConnectTwiceWaitingTwoSecondsAfterEachFailure) {
  struct Case {
    const char* failures;
    bool connects;
    std::vector<Clock::duration> sleeps;
  };
  // With two failures the third attempt succeeds: 3 s, 2 s, 2 s, 200 ms. With three the last
  // attempt fails as well, and its 2 s wait still takes place before the error is returned.
  for (const Case& c : {Case{"2", true, {3s, 2s, 2s, 200ms}}, Case{"3", false, {3s, 2s, 2s, 2s}}}) {
    SCOPED_TRACE(std::string("failures: ") + c.failures);
    auto fake = FakeBluez::start({"--connect-failures", c.failures});
    ASSERT_TRUE(fake);
    // Records the requested sleeps, so the durations can be compared exactly and the seconds do
    // not have to pass in real time.
    ManualClock clock;
    auto transport = BleTransport::connect(kPrinterPath, clock);
    EXPECT_EQ(transport.has_value(), c.connects);
    if (!c.connects) {
      ASSERT_FALSE(transport);
      // The caller gets the error of the last attempt, with that attempt's number added.
      EXPECT_EQ(transport.error().display(), "transport error: le-connection-abort-by-local (attempt 3)");
    }
    EXPECT_EQ(clock.sleeps(), c.sleeps);
    const auto calls = fake->calls();
    // Three attempts in both cases: the third is the last one, whether it succeeds or not.
    EXPECT_EQ(std::ranges::count(calls, std::string("Connect ") + kPrinterPath), 3);
    // Discovery has to be ended on the failing way out too, not only after a successful connect.
    EXPECT_TRUE(contains(calls, "StopDiscovery"));
  }
}

// A caller that stops (a closed window) while BlueZ sits on a call: the call
// is abandoned, not waited out, and no later step starts.
TEST(BleTransport, AStopAbandonsTheCallInFlightAndStartsNoFurtherStep) {
  struct Case {
    const char* name;
    const char* option;
    std::string hanging_call;
    std::vector<std::string> calls;  // every BlueZ call, in order
  };
  // In the connect case StopDiscovery comes after Connect, since discovery is kept running while
  // the connect is tried. In the scan case the hanging StartDiscovery is the only call.
  const Case cases[] = {
      {"connect", "--connect-hangs", std::string("Connect ") + kPrinterPath,
       {"StartDiscovery", std::string("Connect ") + kPrinterPath, "StopDiscovery"}},
      // BlueZ ends the discovery of a client that leaves the bus.
      {"scan", "--discovery-hangs", "StartDiscovery", {"StartDiscovery"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fake = FakeBluez::start({c.option});
    ASSERT_TRUE(fake);
    ble_test::StoppingClock clock;
    // Stops the clock only once the fake has logged the hanging call, so the stop arrives in the
    // middle of that call and not before it. The 10 s limit keeps the thread from waiting forever
    // if the call never comes.
    std::jthread stopper([&] {
      if (fake->wait_until([&](FakeBluez& f) { return contains(f.calls(), c.hanging_call); }, 10s)) clock.stop();
    });
    // Measured on the real clock, since the question is how long the caller was actually held up.
    const auto started = std::chrono::steady_clock::now();
    // The case name selects the operation: "connect" runs connect(), the other case runs scan().
    // Both count as failed when they return an error.
    const bool failed = std::string_view(c.name) == "connect" ? !BleTransport::connect(kPrinterPath, clock)
                                                              : !BleTransport::scan(std::nullopt, clock);
    const auto took = std::chrono::steady_clock::now() - started;
    stopper.join();
    EXPECT_TRUE(failed);
    // Well short of the call's own time limit: the stop let it go.
    EXPECT_LT(took, kBleCallTimeout);
    // A connect still asks to stop the radio's scan; then nothing more comes.
    fake->wait_until([&](FakeBluez& f) { return f.calls() == c.calls; });
    // Gives a step wrongly started after the stop time to reach the fake; without the pause a late
    // extra call would go unnoticed.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(fake->calls(), c.calls);
  }
}

TEST(BleTransport, ReportsADeviceNotSeenInTheScanWithoutTryingToConnect) {
  // Another device is visible, so the scan does find something, just not the address asked for.
  auto fake = FakeBluez::start({"--hide-printer", "--device", "dev_C0_99_99_99_99_99=M2_other"});
  ASSERT_TRUE(fake);
  ManualClock clock;
  auto transport = BleTransport::connect(kPrinterPath, clock);
  ASSERT_FALSE(transport);
  EXPECT_EQ(transport.error().display(),
            "transport error: bluetooth device not found: /org/bluez/hci0/dev_C0_11_22_33_44_55");
  // One scan and nothing else: a device that was not seen gets neither the 2 s retry waits nor a
  // second scan.
  EXPECT_EQ(clock.sleeps(), std::vector<Clock::duration>{3s});
  // Tests the start of the call only, so a Connect to the other device would be caught as well.
  for (const auto& call : fake->calls()) EXPECT_FALSE(call.starts_with("Connect")) << call;
}

// Each layout is checked twice over: the subscription must go to the expected characteristic, and
// so must a frame written afterwards.
TEST(BleTransport, ChoosesThePrinterCharacteristicElseTheFirstByUuidThatNotifiesAndWritesWithoutResponse) {
  struct Case {
    const char* gatt;
    const char* chosen;  // nullptr: none qualifies
  };
  // In the fallback layout the qualifying characteristic has the same path as the printer's own.
  // The last case has none that qualifies, so connect() has to fail.
  for (const Case& c : {Case{"printer", kPrinterCharacteristicPath},
                        Case{"fallback", "/org/bluez/hci0/dev_C0_11_22_33_44_55/service0010/char0011"},
                        Case{"none", nullptr}}) {
    SCOPED_TRACE(c.gatt);
    auto fake = FakeBluez::start({"--gatt", c.gatt});
    ASSERT_TRUE(fake);
    ManualClock clock;
    auto transport = BleTransport::connect(kPrinterPath, clock);
    if (!c.chosen) {
      ASSERT_FALSE(transport);
      EXPECT_EQ(transport.error().display(),
                "transport error: no suitable GATT characteristic (notify + write-without-response)");
      continue;
    }
    ASSERT_TRUE(transport) << transport.error().display();
    EXPECT_TRUE(contains(fake->calls(), std::string("StartNotify ") + c.chosen));
    const Bytes frame = builder::heartbeat(4).to_bytes();
    ASSERT_TRUE(transport->write_no_response(frame));
    const auto writes = fake->writes();
    // Exactly one write: connecting sends no frame by itself, and the heartbeat does not run
    // before session_begin().
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].characteristic, c.chosen);
    EXPECT_EQ(writes[0].bytes, frame);
  }
}

// The one test on real time: what the printer sends right after subscribing
// (the fake sends a whole frame) must be gone after the 200 ms settle.
TEST(BleTransport, DiscardsWhatArrivesRightAfterSubscribing) {
  auto fake = FakeBluez::start({"--early-notify"});
  ASSERT_TRUE(fake);
  // No clock is passed, so the default one is used and the settle really elapses while the early
  // frame comes in.
  auto transport = BleTransport::connect(kPrinterPath);
  ASSERT_TRUE(transport) << transport.error().display();
  auto frame = transport->wait_notification(300ms);
  ASSERT_FALSE(frame) << "a frame from before the settle reached the caller";
  EXPECT_EQ(frame.error(), NiimbotError::timeout());
}

// Notifications are treated as a byte stream: a frame may be spread over several of them, and one
// may carry the end of a frame plus another whole one.
TEST(BleTransport, CutsFramesOutOfNotificationsWhateverTheirBoundaries) {
  auto fake = FakeBluez::start();
  ASSERT_TRUE(fake);
  ScaledClock clock;
  auto transport = BleTransport::connect(kPrinterPath, clock);
  ASSERT_TRUE(transport) << transport.error().display();

  // On the wire this is 55 55 B3 04 00 01 64 64 B6 AA AA, 11 bytes; the second frame is 55 55 C2
  // 01 01 C2 AA AA, 8 bytes.
  const Bytes first = Packet{0xB3, {0x00, 0x01, 0x64, 0x64}}.to_bytes();
  const Bytes second = Packet{0xC2, {0x01}}.to_bytes();
  // The first five bytes, 55 55 B3 04 00, end inside the payload: the length is known, but three
  // payload bytes, the checksum and the tail are still to come.
  fake->notify(Bytes(first.begin(), first.begin() + 5));
  // This timeout must leave the five bytes buffered. If it dropped them, the first frame could not
  // be completed below.
  auto early = transport->wait_notification(100ms);
  ASSERT_FALSE(early) << "half a frame was returned";
  EXPECT_EQ(early.error(), NiimbotError::timeout());

  // The rest of the first frame and the whole second one in one notification.
  Bytes rest(first.begin() + 5, first.end());
  rest.insert(rest.end(), second.begin(), second.end());
  fake->notify(rest);
  auto one = transport->wait_notification(5s);
  ASSERT_TRUE(one) << one.error().display();
  EXPECT_EQ(*one, first);
  // Nothing new is sent for this one: the second frame has to come out of what the previous call
  // left in the buffer.
  auto two = transport->wait_notification(5s);
  ASSERT_TRUE(two) << two.error().display();
  EXPECT_EQ(*two, second);
}

// A peripheral streaming notifications nobody asked for: the transport keeps
// only the newest few KiB, and an answer behind the flood still arrives.
TEST(BleTransport, AFloodOfNotificationsCostsBoundedMemoryAndHidesNoAnswer) {
  auto fake = FakeBluez::start();
  ASSERT_TRUE(fake);
  ScaledClock clock;
  auto transport = BleTransport::connect(kPrinterPath, clock);
  ASSERT_TRUE(transport) << transport.error().display();

  // Each notification starts like a frame with a 240-byte payload. With 7 bytes of framing that
  // makes 247, but the notification is only 240 long, and what follows does not supply a valid
  // tail.
  Bytes noise(240, 0x00);
  noise[0] = noise[1] = 0x55;  // a header declaring more than ever comes
  noise[3] = 0xF0;
  for (int i = 0; i < 60; ++i) fake->notify(noise);  // 14 KB
  const Bytes answer = Packet{0xB3, {0x00, 0x01, 0x64, 0x64}}.to_bytes();
  fake->notify(answer);
  // The first frame handed out must already be the answer: the noise may neither be returned as a
  // frame nor keep the transport waiting for the rest of it.
  auto frame = transport->wait_notification(5s);
  ASSERT_TRUE(frame) << frame.error().display();
  EXPECT_EQ(*frame, answer);
}

TEST(BleTransport, SkipsHeartbeatAnswersExceptForAHeartbeatRequest) {
  // The simulator sends an unsolicited heartbeat answer before every answer;
  // with --split-answers each frame also comes in two notifications.
  for (bool split : {false, true}) {
    SCOPED_TRACE(split ? "split answers" : "whole answers");
    // The part after "--sim-arg=" is an option for the simulator, while --split-answers is one of
    // the fake itself.
    std::vector<std::string> options{"--sim-arg=--heartbeat-noise"};
    if (split) options.push_back("--split-answers");
    auto fake = FakeBluez::start(options);
    ASSERT_TRUE(fake);
    ScaledClock clock;
    auto transport = BleTransport::connect(kPrinterPath, clock);
    ASSERT_TRUE(transport) << transport.error().display();

    // A heartbeat answer arrives ahead of the connect answer and must not end this request.
    auto connected = transport->send_and_wait(builder::connect(), kResponseTimeout);
    ASSERT_TRUE(connected) << connected.error().display();
    EXPECT_EQ(connected->command, answer::kConnect);
    // Here a heartbeat answer is what is being waited for, so the skipping has to depend on the
    // command that was sent.
    auto beat = transport->send_and_wait(builder::heartbeat(4), kResponseTimeout);
    ASSERT_TRUE(beat) << beat.error().display();
    EXPECT_EQ(beat->command, answer::kHeartbeat);
    // Two heartbeat answers came for the previous request, the unsolicited one and the real one.
    // Whichever was left over must not be taken for the status.
    auto status = transport->send_and_wait(builder::print_status(), kResponseTimeout);
    ASSERT_TRUE(status) << status.error().display();
    EXPECT_EQ(status->command, answer::kPrintStatus);
  }
}

TEST(BleTransport, HeartbeatBeatsAtOnceThenEveryTwoSecondsUntilPaused) {
  auto fake = FakeBluez::start({"--name", ""});
  ASSERT_TRUE(fake);
  ManualClock clock;
  auto transport = BleTransport::connect(kPrinterPath, clock);
  ASSERT_TRUE(transport) << transport.error().display();
  EXPECT_EQ(transport->name(), kPrinterPath);  // no advertised name
  // Connecting alone starts no heartbeat; session_begin() does.
  EXPECT_FALSE(transport->heartbeat_running());

  transport->session_begin();
  // The clock has not moved since the session began, so this beat can only be the immediate one.
  ASSERT_TRUE(fake->wait_until([](FakeBluez& f) { return heartbeats(f) == 1; }));
  clock.advance(2s);
  ASSERT_TRUE(fake->wait_until([](FakeBluez& f) { return heartbeats(f) == 2; }));
  // 55 55 header, DC command, 01 payload length, 04 payload, D9 checksum (DC xor 01 xor 04), AA AA
  // tail.
  EXPECT_EQ(fake->writes().back().bytes, Bytes({0x55, 0x55, 0xDC, 0x01, 0x04, 0xD9, 0xAA, 0xAA}));

  transport->pause_heartbeat();
  EXPECT_FALSE(transport->heartbeat_running());
  // Five intervals pass on the clock, so a heartbeat that was still running would have a beat due.
  clock.advance(10s);
  std::this_thread::sleep_for(200ms);  // several of the heartbeat's looks at the clock
  EXPECT_EQ(heartbeats(*fake), 2u);

  transport->resume_heartbeat();
  // Again without advancing the clock: resuming beats at once instead of waiting out an interval
  // first.
  ASSERT_TRUE(fake->wait_until([](FakeBluez& f) { return heartbeats(f) == 3; }));

  ASSERT_TRUE(transport->disconnect());
  // disconnect() ends the heartbeat too, so no beat is written to a link that is gone.
  EXPECT_FALSE(transport->heartbeat_running());
  EXPECT_TRUE(contains(fake->calls(), std::string("Disconnect ") + kPrinterPath));
}

// A lost link and a printer that falls silent show up at different points: the first as a
// transport error, the second only when the page_end answer fails to arrive in time.
TEST(BleTransport, ALinkLostMidJobEndsTheJobWithAnError) {
  struct Case {
    std::vector<std::string> options;
    const char* error_part;
  };
  // Both strike at the first row of the label, in the middle of the job.
  for (const Case& c : {Case{{"--drop-at", "85"}, "transport error: Not connected"},
                        Case{{"--silent-at", "85"}, "page_end failed: timeout waiting for printer response"}}) {
    SCOPED_TRACE(c.error_part);
    auto fake = FakeBluez::start(c.options);
    ASSERT_TRUE(fake);
    ScaledClock clock;
    auto transport = BleTransport::connect(kPrinterPath, clock);
    ASSERT_TRUE(transport) << transport.error().display();
    Printer<BleTransport> printer(std::move(*transport));
    ASSERT_TRUE(printer.connect());
    const EncodedImage encoded = *encode_gray(test_label(), 128);
    PrintOptions options{.label_size = LabelSize{LabelSize::Size25x25{}}};
    auto printed = print_b1(printer.transport(), *printer.profile(), encoded, options, clock);
    ASSERT_FALSE(printed);
    // Looks for a part of the message, so text that the job puts around the cause does not matter.
    EXPECT_NE(printed.error().display().find(c.error_part), std::string::npos) << printed.error().display();
  }
}

TEST(BleTransport, ScanListsMatchingNamesInNameOrderLowEnergyFirst) {
  // The devices are given in neither name nor address order. Two share the name B21, dev_DD has no
  // name at all, and Q1_other matches none of the default prefixes; the last two must be missing
  // from the list.
  auto fake = FakeBluez::start({"--name", "M2_H-1234", "--device", "dev_11_00_00_00_00_01=B21",
                                "--device", "dev_AA_00_00_00_00_02=m2_lower", "--device",
                                "dev_BB_00_00_00_00_03=Q1_other", "--device", "dev_C1_00_00_00_00_04=B21",
                                "--device", "dev_DD_00_00_00_00_05", "--device", "dev_EE_00_00_00_00_06=N1"});
  ASSERT_TRUE(fake);
  ManualClock clock;
  auto listed = BleTransport::scan(std::nullopt, clock);
  ASSERT_TRUE(listed) << listed.error().display();
  // Names compare by bytes, so "m2_lower" comes after "N1". Of the two B21 entries the dev_C1 one
  // goes first as low energy, although the fake was given it later.
  const std::vector<BleDevice> expected = {
      {"B21", "/org/bluez/hci0/dev_C1_00_00_00_00_04"},
      {"B21", "/org/bluez/hci0/dev_11_00_00_00_00_01"},
      {"M2_H-1234", kPrinterPath},
      {"N1", "/org/bluez/hci0/dev_EE_00_00_00_00_06"},
      {"m2_lower", "/org/bluez/hci0/dev_AA_00_00_00_00_02"},
  };
  EXPECT_EQ(*listed, expected);
  // The scan looks every 100 ms for its 3 s.
  EXPECT_EQ(clock.sleeps(), std::vector<Clock::duration>(30, kScanLookInterval));
  // Read before the second scan, which adds its own pair of calls. A scan makes no Connect.
  EXPECT_EQ(fake->calls(), (std::vector<std::string>{"StartDiscovery", "StopDiscovery"}));

  // A list given by the caller replaces the default prefixes, so M2 and B21 drop out. The
  // lower-case "q" still finds "Q1_other".
  auto only_q = BleTransport::scan(std::vector<std::string>{"q"}, clock);
  ASSERT_TRUE(only_q) << only_q.error().display();
  EXPECT_EQ(*only_q, (std::vector<BleDevice>{{"Q1_other", "/org/bluez/hci0/dev_BB_00_00_00_00_03"}}));
}

}  // namespace
}  // namespace labelprinter

namespace labelprinter {
namespace {

using ble_test::FakeBluez;
using ble_test::kPrinterPath;

// The result is signed, so it compares with plain integer literals in EXPECT_EQ without a
// signedness warning.
std::ptrdiff_t count_call(const std::vector<std::string>& calls, const std::string& call) {
  return std::ranges::count(calls, call);
}

// Once Connect has succeeded, every way out of connect() but success, and
// the end of the transport, leave the printer unlinked.
TEST(BleLink, AConnectThatFailsAfterTheLinkIsUpDisconnects) {
  struct Case {
    std::vector<std::string> options;
    const char* error;
  };
  // The cases fail at different steps behind the link: choosing a characteristic, subscribing to
  // it, and waiting for the services to be resolved.
  for (const Case& c : {Case{{"--gatt", "none"},
                             "transport error: no suitable GATT characteristic (notify + write-without-response)"},
                        Case{{"--fail-notify"}, "transport error: Notify not permitted"},
                        Case{{"--unresolved-services"}, "transport error: services of the device were not resolved"}}) {
    SCOPED_TRACE(c.error);
    auto fake = FakeBluez::start(c.options);
    ASSERT_TRUE(fake);
    ManualClock clock;
    auto transport = BleTransport::connect(kPrinterPath, clock);
    ASSERT_FALSE(transport);
    EXPECT_EQ(transport.error().display(), c.error);
    const auto calls = fake->calls();
    // Exactly one: none would leave the printer linked, and a second would mean that two owners
    // each tried to clean up.
    EXPECT_EQ(count_call(calls, std::string("Disconnect ") + kPrinterPath), 1) << ::testing::PrintToString(calls);
  }
}

TEST(BleLink, DroppingTheTransportDisconnectsOnce) {
  for (bool explicit_disconnect : {false, true}) {
    SCOPED_TRACE(explicit_disconnect ? "disconnect, then drop" : "drop only");
    auto fake = FakeBluez::start();
    ASSERT_TRUE(fake);
    ManualClock clock;
    {
      // The inner scope destroys both the moved-from transport and its new owner before the final
      // count is taken.
      auto transport = BleTransport::connect(kPrinterPath, clock);
      ASSERT_TRUE(transport) << transport.error().display();
      // Moving it on (as Printer does) leaves nothing to disconnect behind.
      BleTransport owner(std::move(*transport));
      // Starts the heartbeat, so the end of the transport is tested while the heartbeat is
      // running.
      owner.session_begin();
      EXPECT_EQ(count_call(fake->calls(), std::string("Disconnect ") + kPrinterPath), 0);
      if (explicit_disconnect) {
        EXPECT_TRUE(owner.disconnect());
      }
    }
    // Still one after an explicit disconnect(): the destructor must not repeat it, and neither may
    // the moved-from object.
    EXPECT_EQ(count_call(fake->calls(), std::string("Disconnect ") + kPrinterPath), 1);
  }
}

// A printer heard 0.5 s into the scan is reported then, not when the scan
// ends; a handler that has what it wants ends the scan there.
TEST(BleLink, ScanReportsEachPrinterAsItIsHeard) {
  for (const bool first_only : {false, true}) {
    SCOPED_TRACE(first_only ? "stop at the first" : "whole scan");
    // The delay applies to the printer; N1 is there from the start and is therefore reported
    // first.
    auto fake = FakeBluez::start({"--appear-after", "0.5", "--device", "dev_EE_00_00_00_00_06=N1"});
    ASSERT_TRUE(fake);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::pair<BleDevice, std::chrono::steady_clock::duration>> heard;
    // Runs on the real clock, because the test is about when each report arrives relative to the
    // end of the scan.
    auto listed = BleTransport::scan(std::nullopt, steady_clock(), [&](const BleDevice& device) {
      heard.emplace_back(device, std::chrono::steady_clock::now() - start);
      // Returning false ends the scan. That happens only for the printer itself; N1, although
      // heard first, lets the scan go on.
      return !(first_only && device.address == kPrinterPath);
    });
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(listed) << listed.error().display();

    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].first, (BleDevice{"N1", "/org/bluez/hci0/dev_EE_00_00_00_00_06"}));  // known at once
    EXPECT_EQ(heard[1].first, (BleDevice{"M2_H-1234", kPrinterPath}));
    EXPECT_GE(heard[1].second, 500ms);
    EXPECT_EQ(*listed, (std::vector<BleDevice>{heard[1].first, heard[0].first}));  // final order: by name
    if (first_only) {
      EXPECT_LT(took, 3s);  // ended before its time was up
    } else {
      EXPECT_GE(took, 3s);
      EXPECT_LT(heard[1].second + 1s, took);  // reported while the scan went on
    }
    // Ending early from the handler still has to stop discovery, and only once.
    EXPECT_EQ(fake->calls(), (std::vector<std::string>{"StartDiscovery", "StopDiscovery"}));
  }
}

TEST(BleLink, ScanSkipsADeviceThatVanishesDuringTheScan) {
  // M2_gone carries a default prefix and would be listed if it stayed, so only its vanishing keeps
  // it out. The scan must carry on without it instead of returning an error.
  auto fake = FakeBluez::start({"--device", "dev_AB_00_00_00_00_07=M2_gone", "--vanishing-device",
                                "dev_AB_00_00_00_00_07", "--device", "dev_EE_00_00_00_00_06=N1"});
  ASSERT_TRUE(fake);
  ManualClock clock;
  auto listed = BleTransport::scan(std::nullopt, clock);
  ASSERT_TRUE(listed) << listed.error().display();
  EXPECT_EQ(*listed, (std::vector<BleDevice>{{"M2_H-1234", kPrinterPath}, {"N1", "/org/bluez/hci0/dev_EE_00_00_00_00_06"}}));
}

}  // namespace
}  // namespace labelprinter
