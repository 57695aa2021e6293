#include <gtest/gtest.h>

#include <string>

#include "labelprinter/hex.hpp"
#include "labelprinter/commands.hpp"
#include "labelprinter/print_task.hpp"
#include "scripted_transport.hpp"

namespace labelprinter {
namespace {

using namespace std::chrono_literals;
using test::ScriptedTransport;

const Packet kAny{0x00, {}};
const Packet kNotYet{0xB3, {0x00, 0x00, 0x64, 0x64}};
const Packet kDone{0xB3, {0x00, 0x01, 0x64, 0x64}};
const Packet kNotAcked{0xF4, {0x00}};
const Packet kAcked{0xF4, {0x01}};
const PrinterProfile kProfile{300, 567, 0x1200, 0};

// A 10-dot wide label: a blank row, two equal rows, a different row.
EncodedImage small_label() {
  GrayImage gray(10, 4, 255);
  for (std::uint32_t y : {1u, 2u}) gray.pixels[y * 10] = 0;
  gray.pixels[3 * 10 + 9] = 0;
  return *encode_gray(gray, 128);
}

std::vector<std::string> repeated(const std::string& event, std::size_t n) { return std::vector<std::string>(n, event); }

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const std::vector<std::string> kSteps{"pause", "send 21", "send 23", "send 01", "send 03", "send 13", "burst", "send E3"};

TEST(PrintB1, OneCopyJobSendsTheSequenceAndPolls) {
  ScriptedTransport t;
  for (int i = 0; i < 6; ++i) t.answer(kAny);  // five steps and page end
  t.answer(Packet{0xD9, {}});                    // another code: polled again
  t.answer(kNotYet);
  t.answer(kDone);
  t.answer(kNotAcked);
  t.answer(kAcked);
  ManualClock clock;
  const EncodedImage image = small_label();
  PrintOptions options;
  options.density = 5;
  options.label_type = 1;
  options.copies = 1;

  ASSERT_TRUE(print_b1(t, kProfile, image, options, clock).has_value());

  EXPECT_EQ(t.events, concat({kSteps, repeated("send A3", 3), repeated("send F3", 2), {"resume"}}));
  std::vector<Bytes> frames{
      parse_hex("55 55 21 01 05 25 AA AA"),
      parse_hex("55 55 23 01 01 23 AA AA"),
      parse_hex("55 55 01 07 00 01 00 00 00 00 00 07 AA AA"),
      parse_hex("55 55 03 01 01 03 AA AA"),
      parse_hex("55 55 13 06 00 04 00 10 00 01 00 AA AA"),   // 4 rows, 16 columns, 1 copy
      parse_hex("55 55 84 03 00 00 01 86 AA AA"),              // blank row 0
      parse_hex("55 55 85 08 00 01 00 01 00 02 80 00 0F AA AA"),  // rows 1-2, one dot each
      parse_hex("55 55 85 08 00 03 00 01 00 01 00 40 CE AA AA"),  // row 3, dot 9
      parse_hex("55 55 E3 01 01 E3 AA AA"),
  };
  for (int i = 0; i < 3; ++i) frames.push_back(parse_hex("55 55 A3 01 01 A3 AA AA"));
  for (int i = 0; i < 2; ++i) frames.push_back(parse_hex("55 55 F3 01 01 F3 AA AA"));
  EXPECT_EQ(t.mock.writes, frames);
  EXPECT_EQ(clock.sleeps(), (std::vector<Clock::duration>{500ms, 300ms, 300ms, 300ms}));
  EXPECT_EQ(t.timeouts, std::vector<std::chrono::milliseconds>(t.timeouts.size(), 5000ms));
}

Packet status_with_pages(std::uint16_t printed, std::uint8_t progress) {
  return Packet{0xB3, {static_cast<std::uint8_t>(printed >> 8), static_cast<std::uint8_t>(printed & 0xFF), progress,
                       progress}};
}

// Several copies are one page with a copy count: the poll goes on while the
// count rises; the first count and each rise are reported once.
TEST(PrintCopies, ThreeCopiesAreOnePageAndThePollWaitsForAllOfThem) {
  ScriptedTransport t;
  for (int i = 0; i < 6; ++i) t.answer(kAny);
  for (std::uint16_t printed : std::initializer_list<std::uint16_t>{0, 1, 1, 2, 3}) t.answer(status_with_pages(printed, printed == 3 ? 100 : 40));
  t.answer(kAcked);
  ManualClock clock;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> seen;
  PrintControl control{.on_pages = [&](std::uint16_t printed, std::uint16_t copies) { seen.emplace_back(printed, copies); },
                       .stop = {}};

  ASSERT_TRUE(print_b1(t, kProfile, small_label(), PrintOptions{.label_size = {}, .copies = 3}, clock, control).has_value());

  EXPECT_EQ(t.mock.writes[4], parse_hex("55 55 13 06 00 04 00 10 00 03 02 AA AA"));  // 4 rows, 16 columns, 3 copies
  EXPECT_EQ(t.events, concat({kSteps, repeated("send A3", 5), {"send F3", "resume"}}));
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
}

// Each copy gets the allowance of a single page, counted from the last page
// out: a printer that takes 30 s (100 polls) per copy finishes 3 copies,
// while one that stalls after its first copy is given up 120 polls later.
TEST(PrintCopies, TheLimitsRunPerCopy) {
  const struct {
    const char* name;
    std::vector<std::uint16_t> counts;  // pages printed, one answer each; then the last again
    bool completes;
    std::size_t polls;
  } cases[] = {
      {"slow but steady", {0, 1, 2, 3}, true, 301},
      {"stalls after one", {0, 1}, false, 100 + 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTransport t;
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
      const std::uint16_t printed = c.counts[i];
      const int repeats = i == 0 ? 100 : (i + 1 == c.counts.size() ? (c.completes ? 1 : 400) : 100);
      for (int r = 0; r < repeats; ++r) t.answer(status_with_pages(printed, printed == 3 ? 100 : 50));
    }
    ManualClock clock;
    const auto result = wait_for_page_complete(t, 3, clock);
    EXPECT_EQ(result.has_value(), c.completes);
    if (!c.completes) {
      EXPECT_EQ(result.error(), NiimbotError::protocol("timed out waiting for print to finish after 120 attempts; the "
                                                       "printer last reported 1 of 3 printed, print progress 50 %, "
                                                       "feed progress 50 %"));
    }
    EXPECT_EQ(t.events.size(), c.polls);
    EXPECT_LE(clock.now() - Clock::time_point{}, job_time_limit(3));
  }
}

// A stop while the copies come out: no further poll, one print end so the
// printer closes the job, the heartbeat resumed, and the cancel reported.
TEST(PrintCopies, AStopBetweenPagesEndsTheJobCleanly) {
  ScriptedTransport t;
  for (int i = 0; i < 6; ++i) t.answer(kAny);
  for (std::uint16_t printed : std::initializer_list<std::uint16_t>{0, 1}) t.answer(status_with_pages(printed, 50));
  t.answer(kAcked);
  ManualClock clock;
  std::stop_source stop;
  PrintControl control{.on_pages = [&](std::uint16_t printed, std::uint16_t) { if (printed == 1) stop.request_stop(); },
                       .stop = stop.get_token()};

  const auto result = print_b1(t, kProfile, small_label(), PrintOptions{.label_size = {}, .copies = 3}, clock, control);

  EXPECT_EQ(result.error(), NiimbotError::protocol(std::string(kPrintCancelledText)));
  EXPECT_EQ(t.events, concat({kSteps, repeated("send A3", 2), {"send F3", "resume"}}));
}

// "Cancel" at any moment of a job: the job goes no further than the step
// in flight (its wait ends at once), and once the page size has gone out the
// printer is told to end the job. The result says "print cancelled" only
// when the printer acknowledged that, or when it never had a page.
TEST(PrintStop, AStopAtAnyMomentEndsTheJobOnThePrinter) {
  const std::string timeout_text = NiimbotError::timeout().display();
  const struct {
    const char* name;
    std::string stop_at;  // the event during which the stop comes
    int answered;         // requests answered before it
    bool print_end_acknowledged;
    std::vector<std::string> events;
    NiimbotError error;
  } cases[] = {
      {"density in flight", "send 21", 0, true, {"pause", "send 21", "resume"},
       NiimbotError::protocol("print cancelled")},
      {"page start in flight", "send 03", 3, true, {"pause", "send 21", "send 23", "send 01", "send 03", "resume"},
       NiimbotError::protocol("print cancelled")},
      {"page size in flight", "send 13", 4, true,
       {"pause", "send 21", "send 23", "send 01", "send 03", "send 13", "send F3", "resume"},
       NiimbotError::protocol("print cancelled")},
      {"rows going out", "burst", 5, true, concat({{kSteps.begin(), kSteps.end() - 1}, {"send F3", "resume"}}),
       NiimbotError::protocol("print cancelled")},
      {"page end in flight", "send E3", 5, true, concat({kSteps, {"send F3", "resume"}}),
       NiimbotError::protocol("print cancelled")},
      {"status poll in flight", "send A3", 6, true, concat({kSteps, {"send A3", "send F3", "resume"}}),
       NiimbotError::protocol("print cancelled")},
      {"print end unanswered", "send A3", 6, false, concat({kSteps, {"send A3", "send F3", "resume"}}),
       NiimbotError::protocol("print cancelled, but the printer did not acknowledge print end: " + timeout_text)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTransport t;
    for (int i = 0; i < c.answered; ++i) t.answer(kAny);
    if (c.print_end_acknowledged) t.answer(kAcked);
    std::stop_source stop;
    t.on_event = [&](const std::string& event) {
      if (event == c.stop_at) stop.request_stop();
    };
    ManualClock clock;
    const auto result = print_b1(t, kProfile, small_label(), PrintOptions{.label_size = {}, .copies = 5}, clock,
                                 PrintControl{.on_pages = {}, .stop = stop.get_token()});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(t.events, c.events);
    // Nothing pauses after the stop: only a settle that came before it.
    const bool settled = c.answered == 6 || c.stop_at == "send E3";
    EXPECT_EQ(clock.sleeps().size(), settled ? 1u : 0u);
  }
}

// A printer that answers the status poll with something else than a status
// until the limit: the message says what it answered, and print end follows.
TEST(PrintStop, AnUnknownStatusAnswerIsNamedWhenThePollGivesUp) {
  ScriptedTransport t;
  for (int i = 0; i < 6; ++i) t.answer(kAny);
  for (int i = 0; i < 120; ++i) t.answer(Packet{0xDB, {0x01, 0x02}});
  t.answer(kAcked);
  ManualClock clock;
  EXPECT_EQ(print_b1(t, kProfile, small_label(), PrintOptions{}, clock).error(),
            NiimbotError::protocol("timed out waiting for print to finish after 120 attempts; the printer last "
                                   "reported answer 0xdb with data 01 02"));
  EXPECT_EQ(t.events, concat({kSteps, repeated("send A3", 120), {"send F3", "resume"}}));
}

TEST(PrintB1, SleepAfterTheRowsDependsOnTheHeight) {
  const struct {
    std::uint32_t height;
    std::chrono::milliseconds sleep;
  } cases[] = {{0, 500ms}, {100, 500ms}, {166, 500ms}, {167, 501ms}, {354, 1062ms}, {5000, 15000ms}, {5001, 15000ms}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    ScriptedTransport t;
    for (int i = 0; i < 6; ++i) t.answer(kAny);
    t.answer(kDone);
    t.answer(kAcked);
    ManualClock clock;
    ASSERT_TRUE(print_b1(t, kProfile, *encode_gray(GrayImage(8, c.height), 128), PrintOptions{}, clock).has_value());
    EXPECT_EQ(clock.sleeps(), std::vector<Clock::duration>{c.sleep});
  }
}

TEST(PageComplete, StatusAnswers) {
  const struct {
    Packet status;
    std::uint16_t copies;
    bool complete;
  } cases[] = {
      {Packet{0xB3, {0x00, 0x01, 0x64, 0x64}}, 1, true},
      {Packet{0xB3, {0x00, 0x00, 0x64, 0x64}}, 1, false},
      {Packet{0xB3, {0x00, 0x01, 0x63, 0x64}}, 1, false},
      {Packet{0xB3, {0x00, 0x01, 0x64, 0x63}}, 1, false},
      {Packet{0xB3, {0x00, 0x01}}, 1, true},
      {Packet{0xB3, {0x00, 0x01, 0x64}}, 1, true},
      {Packet{0xB3, {0x00, 0x01, 0xFF, 0xFF, 0x00}}, 1, true},
      {Packet{0xB3, {0x01}}, 1, false},
      {Packet{0xA3, {0x00, 0x01, 0x64, 0x64}}, 1, false},
      {Packet{0xB3, {0x00, 0x01, 0x64, 0x64}}, 2, false},
      {Packet{0xB3, {0x01, 0x00, 0x64, 0x64}}, 256, true},  // big-endian count
      {Packet{0xB3, {0x00, 0xFF, 0x64, 0x64}}, 256, false},
      {Packet{0xB3, {0x00, 0x00}}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.status.to_bytes()) + " copies " + std::to_string(c.copies));
    EXPECT_EQ(page_complete(c.status, c.copies), c.complete);
  }
}

// From the page size on the printer holds a job: a failure there still ends
// it with print end (unanswered here, so the failure itself is reported).
TEST(PrintB1, EveryFailureReturnsItsErrorAndResumesTheHeartbeat) {
  const NiimbotError link = NiimbotError::transport("write failed");
  const NiimbotError bad_frame = NiimbotError::protocol("invalid packet tail");
  const std::string timeout_text = NiimbotError::timeout().display();
  struct Case {
    const char* name;
    std::vector<Result<Packet>> answers;  // then Timeout for everything
    std::optional<NiimbotError> burst_error;
    NiimbotError error;
    std::vector<std::string> events;
  };
  auto ok = [](int n) { return std::vector<Result<Packet>>(static_cast<std::size_t>(n), Result<Packet>(kAny)); };
  auto plus = [](std::vector<Result<Packet>> a, std::vector<Result<Packet>> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<Case> cases = {
      {"density unanswered", {}, {}, NiimbotError::protocol("set_density failed: " + timeout_text),
       {"pause", "send 21", "resume"}},
      {"label type unanswered", ok(1), {}, NiimbotError::protocol("set_label_type failed: " + timeout_text),
       {"pause", "send 21", "send 23", "resume"}},
      {"print start link failure", plus(ok(2), {std::unexpected(link)}), {},
       NiimbotError::protocol("print_start failed: transport error: write failed"),
       {"pause", "send 21", "send 23", "send 01", "resume"}},
      {"page start bad frame", plus(ok(3), {std::unexpected(bad_frame)}), {},
       NiimbotError::protocol("page_start failed: protocol error: invalid packet tail"),
       {"pause", "send 21", "send 23", "send 01", "send 03", "resume"}},
      {"page size unanswered", ok(4), {}, NiimbotError::protocol("set_page_size failed: " + timeout_text),
       {"pause", "send 21", "send 23", "send 01", "send 03", "send 13", "send F3", "resume"}},
      {"burst fails", ok(5), link, link,
       {"pause", "send 21", "send 23", "send 01", "send 03", "send 13", "burst", "send F3", "resume"}},
      {"page end unanswered", ok(5), {}, NiimbotError::protocol("page_end failed: " + timeout_text),
       concat({kSteps, {"send F3", "resume"}})},
      {"status poll link failure", plus(ok(6), {kNotYet, std::unexpected(link)}), {}, link,
       concat({kSteps, repeated("send A3", 2), {"send F3", "resume"}})},
      {"status poll unanswered", ok(6), {}, NiimbotError::timeout(), concat({kSteps, {"send A3", "send F3", "resume"}})},
      {"status poll bad frame passes unchanged", plus(ok(6), {std::unexpected(bad_frame)}), {}, bad_frame,
       concat({kSteps, {"send A3", "send F3", "resume"}})},
      {"print end link failure", plus(ok(6), {kDone, kNotAcked, std::unexpected(link)}), {}, link,
       concat({kSteps, {"send A3", "send F3", "send F3", "resume"}})},
      {"print end unanswered", plus(ok(6), {kDone}), {}, NiimbotError::timeout(),
       concat({kSteps, {"send A3", "send F3", "resume"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTransport t;
    for (const auto& a : c.answers) t.answers.push_back(a);
    t.burst_error = c.burst_error;
    ManualClock clock;
    auto result = print_b1(t, kProfile, small_label(), PrintOptions{}, clock);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(t.events, c.events);
  }
}

TEST(PrintB1, ImageWiderThanThePrintheadSendsNothing) {
  ScriptedTransport t;
  ManualClock clock;
  auto result = print_b1(t, kProfile, *encode_gray(GrayImage(568, 2, 0), 128), PrintOptions{}, clock);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().display(), "invalid image: image width 568 exceeds printhead 567");
  EXPECT_EQ(t.events, (std::vector<std::string>{"pause", "resume"}));
  EXPECT_TRUE(t.mock.writes.empty());

  // 567 itself passes the check and reaches the printer.
  ScriptedTransport full_width;
  EXPECT_EQ(print_b1(full_width, kProfile, *encode_gray(GrayImage(567, 2, 0), 128), PrintOptions{}, clock).error(),
            NiimbotError::protocol("set_density failed: timeout waiting for printer response"));
}

TEST(PrintB1, PollingLimits) {
  // 120 unfinished polls, 300 ms apart, give up with what the printer last
  // said; print end still closes the job (unanswered here).
  {
    ScriptedTransport t;
    for (int i = 0; i < 6; ++i) t.answer(kAny);
    for (int i = 0; i < 120; ++i) t.answer(kNotYet);
    ManualClock clock;
    EXPECT_EQ(print_b1(t, kProfile, small_label(), PrintOptions{}, clock).error(),
              NiimbotError::protocol("timed out waiting for print to finish after 120 attempts; the printer last "
                                     "reported 0 of 1 printed, print progress 100 %, feed progress 100 %"));
    EXPECT_EQ(t.count("send A3"), 120u);
    EXPECT_EQ(t.count("send F3"), 1u);
    EXPECT_EQ(clock.sleeps().size(), 1u + 120u);
    EXPECT_EQ(t.events.back(), "resume");
  }
  // 60 unacknowledged print ends end in Timeout.
  {
    ScriptedTransport t;
    for (int i = 0; i < 6; ++i) t.answer(kAny);
    t.answer(kDone);
    for (int i = 0; i < 70; ++i) t.answer(i % 2 == 0 ? kNotAcked : Packet{0xF4, {}});
    ManualClock clock;
    EXPECT_EQ(print_b1(t, kProfile, small_label(), PrintOptions{}, clock).error(),
              NiimbotError::protocol("timed out waiting for print end to be acknowledged after 60 attempts"));
    EXPECT_EQ(t.count("send F3"), 60u);
    EXPECT_EQ(t.events.back(), "resume");
  }
}

// A slow printer: every answer takes `delay` (a request waiting less than
// that times out). The waits end at their limits, not a slow answer later,
// and say what did not finish.
TEST(PrintLimits, SlowAnswersCannotStretchTheWaits) {
  const struct {
    const char* name;
    bool print_end;  // finalize_print, else wait_for_page_complete
    Clock::duration delay;
    std::size_t requests;
    std::string message;
    Clock::duration took;
  } cases[] = {
      {"instant answers: the poll cap", false, 0ms, 120, "timed out waiting for print to finish after 120 attempts",
       36s},
      {"10 rounds of 4.5 s reach 45 s", false, 4200ms, 10, "timed out waiting for print to finish after 10 attempts",
       45s},
      {"last poll cut short", false, 1000ms, 35, "timed out waiting for print to finish after 34 attempts", 45s},
      {"4.9 s answers", false, 4900ms, 9, "timed out waiting for print to finish after 8 attempts", 45s},
      {"print end, instant answers", true, 0ms, 60,
       "timed out waiting for print end to be acknowledged after 60 attempts", 18s},
      {"print end, 4.9 s answers", true, 4900ms, 4,
       "timed out waiting for print end to be acknowledged after 3 attempts", 18s},
  };
  const std::string last_status = "; the printer last reported 0 of 1 printed, print progress 100 %, feed progress 100 %";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTransport t;
    for (int i = 0; i < 200; ++i) t.answer(c.print_end ? kNotAcked : kNotYet);
    ManualClock clock;
    t.clock = &clock;
    t.answer_delay = c.delay;
    const auto start = clock.now();
    const auto result = c.print_end ? finalize_print(t, clock) : wait_for_page_complete(t, 1, clock);
    EXPECT_EQ(result.error(), NiimbotError::protocol(c.message + (c.print_end ? "" : last_status)));
    EXPECT_EQ(t.events.size(), c.requests);
    EXPECT_EQ(clock.now() - start, c.took);
  }
}

// A silent printer is still a timeout, not an unfinished page.
TEST(PrintLimits, SilenceDuringThePollsIsATimeout) {
  ScriptedTransport t;
  t.answer(kNotYet);
  ManualClock clock;
  EXPECT_EQ(wait_for_page_complete(t, 1, clock).error(), NiimbotError::timeout());
  EXPECT_EQ(finalize_print(t, clock).error(), NiimbotError::timeout());
}

// The whole job with a printer that takes 4.9 s over every answer and never
// finishes: it ends within the job limit, with the stage that did not finish.
TEST(PrintLimits, ASlowPrinterJobEndsWithinTheJobLimit) {
  const struct {
    bool page_completes;
    std::string message;
  } cases[] = {
      {false, "timed out waiting for print to finish after 8 attempts; the printer last reported 0 of 1 printed, "
              "print progress 100 %, feed progress 100 %"},
      {true, "timed out waiting for print end to be acknowledged after 3 attempts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ScriptedTransport t;
    for (int i = 0; i < 6; ++i) t.answer(kAny);
    if (c.page_completes) t.answer(kDone);
    for (int i = 0; i < 200; ++i) t.answer(c.page_completes ? kNotAcked : kNotYet);
    ManualClock clock;
    t.clock = &clock;
    t.answer_delay = 4900ms;
    // 5001 rows: the longest settle, 15 s.
    const EncodedImage tall = *encode_gray(GrayImage(8, 5001), 128);
    const auto start = clock.now();
    EXPECT_EQ(print_b1(t, kProfile, tall, PrintOptions{}, clock).error(), NiimbotError::protocol(c.message));
    EXPECT_LE(clock.now() - start, kJobTimeLimit);
    EXPECT_EQ(t.events.back(), "resume");
  }
}

}  // namespace
}  // namespace labelprinter
