/*
 * Runs the printer simulator against golden frames, hand-built packets and the driver's own
 * connect and print code. Requests go in as wire bytes or packets; answers come back from the same
 * call, while protocol faults, received requests and finished pages collect in the simulator and
 * are read afterwards. A printed page follows a fixed order: page size, rows from top to bottom,
 * page end, then status polls and print end. An open page or job carries over from one request to
 * the next, so table-driven tests build a fresh simulator for each case.
 */
#include "sim/printer_sim.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "labelprinter/hex.hpp"
#include "labelprinter/clock.hpp"
#include "labelprinter/commands.hpp"
#include "labelprinter/encoding.hpp"
#include "labelprinter/print_task.hpp"
#include "labelprinter/protocol.hpp"
#include "sim_transport.hpp"

namespace labelprinter::sim {
namespace {

using testing::SimTransport;
namespace b = labelprinter::builder;

// Goes through the byte path, so framing and checksum parsing run too; sim.handle takes the packet
// directly.
std::vector<Packet> feed_packet(PrinterSim& sim, const Packet& request) { return sim.feed(request.to_bytes()); }

// Matches a substring and accepts further violations beside it, so a case passes when the expected
// fault is among those recorded.
bool any_violation_contains(const PrinterSim& sim, const std::string& text) {
  for (const auto& v : sim.violations())
    if (v.find(text) != std::string::npos) return true;
  return false;
}

// ---- answers to the handshake and job requests, as golden frames ----------

struct AnswerCase {
  const char* name;
  SimConfig config;
  const char* request;  // frame bytes on the wire
  const char* answer;   // the complete answer stream
};

SimConfig with(auto&& change) {
  SimConfig config;
  change(config);
  return config;
}

TEST(PrinterSimAnswers, EachRequestGetsTheAnswerOfAModel1200Printer) {
  // The byte before AA AA is the XOR of command, length and payload: 40 ^ 01 ^ 08 = 49 for the
  // model id request. Both directions are spelled out as text rather than built with Packet, so a
  // mistake shared by encoder and decoder would still show.
  const std::vector<AnswerCase> cases{
      {"connect", {}, "03 55 55 C1 01 01 C1 AA AA", "55 55 C2 01 01 C2 AA AA"},
      {"connect V3", with([](SimConfig& c) { c.connect_result = 3; }), "03 55 55 C1 01 01 C1 AA AA",
       "55 55 C2 01 03 C0 AA AA"},
      {"connect refused", with([](SimConfig& c) { c.connect_result = 0x5A; }), "03 55 55 C1 01 01 C1 AA AA",
       "55 55 C2 01 5A 99 AA AA"},
      {"model id", {}, "55 55 40 01 08 49 AA AA", "55 55 48 02 12 00 58 AA AA"},
      {"wrong model id", with([](SimConfig& c) { c.model_id = 0x1300; }), "55 55 40 01 08 49 AA AA",
       "55 55 48 02 13 00 59 AA AA"},
      {"other info key", {}, "55 55 40 01 49 08 AA AA", "55 55 89 03 00 49 01 C2 AA AA"},
      {"heartbeat", {}, "55 55 DC 01 04 D9 AA AA", "55 55 D9 0A 00 00 00 00 00 00 00 00 01 64 B6 AA AA"},
      {"density", {}, "55 55 21 01 03 23 AA AA", "55 55 22 01 01 22 AA AA"},
      {"label type", {}, "55 55 23 01 01 23 AA AA", "55 55 24 01 01 24 AA AA"},
      {"print start", {}, "55 55 01 07 00 01 00 00 00 00 00 07 AA AA", "55 55 02 01 01 02 AA AA"},
      {"page start", {}, "55 55 03 01 01 03 AA AA", "55 55 04 01 01 04 AA AA"},
      {"page size", {}, "55 55 13 06 01 2C 02 38 00 01 03 AA AA", "55 55 14 01 01 14 AA AA"},  // 300 rows x 568 columns
      {"print end", {}, "55 55 F3 01 01 F3 AA AA", "55 55 F4 01 01 F4 AA AA"},
      {"status before any page", {}, "55 55 A3 01 01 A3 AA AA", "55 55 B3 04 00 00 00 00 B7 AA AA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterSim sim(c.config);
    Bytes stream;
    for (const auto& answer : sim.feed(parse_hex(c.request))) {
      auto bytes = answer.to_bytes();
      stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(stream, parse_hex(c.answer));
    // The page size case leaves a job open, which counts as a violation only at the next connect
    // or at end_session, so the list is still empty here.
    EXPECT_TRUE(sim.violations().empty());
  }
}

TEST(PrinterSimAnswers, StatusDataCarriesTheFirmwareVersionInBytes11And12) {
  PrinterSim sim(with([](SimConfig& c) {
    c.connect_result = 3;
    c.firmware_major = 3;
    c.firmware_minor = 2;
  }));
  auto answers = feed_packet(sim, b::printer_status_data());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].command, 0xB5);
  ASSERT_GE(answers[0].data.size(), 13u);
  EXPECT_EQ(answers[0].data[11], 3);
  EXPECT_EQ(answers[0].data[12], 2);
}

TEST(PrinterSimAnswers, FramesSplitAnywhereAcrossFeedsAreAnsweredOnce) {
  PrinterSim sim;
  // Two junk bytes and the 03 come before the first frame. Fed one byte per call, the two 8-byte
  // frames must yield two answers, so feed has to hold a partial frame from call to call and drop
  // it once answered.
  Bytes stream = parse_hex("00 FF 03 55 55 C1 01 01 C1 AA AA 55 55 40 01 08 49 AA AA");
  std::vector<Packet> answers;
  for (auto byte : stream) {
    auto out = sim.feed(std::span(&byte, 1));
    answers.insert(answers.end(), out.begin(), out.end());
  }
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], (Packet{0xC2, {0x01}}));
  EXPECT_EQ(answers[1], (Packet{0x48, {0x12, 0x00}}));
}

// ---- the driver's own handshake against the simulator ----------------------

struct ConnectCase {
  const char* name;
  SimConfig config;
  std::optional<std::uint8_t> protocol_version;  // set: connect succeeds
  std::string error;                             // otherwise: its display text
};

TEST(PrinterSimHandshake, DriverConnectSeesTheConfiguredPrinter) {
  // The protocol version follows the connect result: 1 gives 0 and 2 gives 1, while 3 makes the
  // driver go by the firmware, so 3.2 gives 5 and the default firmware gives 3. With silent_after
  // = 1 the connect is answered and the request after it times out. Model id 0x1300 is 4864 in the
  // error text.
  const std::vector<ConnectCase> cases{
      {"default", {}, 0, ""},
      {"connected new", with([](SimConfig& c) { c.connect_result = 2; }), 1, ""},
      {"V3 firmware 3.2", with([](SimConfig& c) {
         c.connect_result = 3;
         c.firmware_major = 3;
         c.firmware_minor = 2;
       }),
       5, ""},
      {"V3 firmware 2.4", with([](SimConfig& c) { c.connect_result = 3; }), 3, ""},
      {"refused", with([](SimConfig& c) { c.connect_result = 0; }), std::nullopt,
       "protocol error: connect refused: Disconnect"},
      {"firmware errors", with([](SimConfig& c) { c.connect_result = 0x5A; }), std::nullopt,
       "protocol error: connect refused: FirmwareErrors"},
      {"wrong model", with([](SimConfig& c) { c.model_id = 0x1300; }), std::nullopt,
       "unsupported printer model (id 4864)"},
      {"silent after connect", with([](SimConfig& c) { c.silent_after = 1; }), std::nullopt,
       "timeout waiting for printer response"},
      {"noisy, split and junk-laden link", with([](SimConfig& c) {
         c.faults.garbage = true;
         c.faults.split = true;
         c.faults.heartbeat_noise = true;
       }),
       0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Printer<SimTransport> printer(std::in_place, c.config);
    auto connected = printer.connect();
    if (c.protocol_version) {
      ASSERT_TRUE(connected) << connected.error().display();
      EXPECT_EQ(printer.profile()->protocol_version, *c.protocol_version);
      EXPECT_EQ(printer.profile()->model_id, 0x1200);
    } else {
      ASSERT_FALSE(connected);
      EXPECT_EQ(connected.error().display(), c.error);
    }
    EXPECT_TRUE(printer.transport().sim.violations().empty());
  }
}

// ---- page rebuilt from the row packets -------------------------------------

// 20 x 230: blank rows, a run of 210 identical rows (split by the encoder into
// 200 + 10), rows differing in one dot, and a last dot in the padding byte.
GrayImage sample_label() {
  // Width 20 pads to 24 columns, or 3 bytes per row, so columns 20 to 23 must come out white. Dots
  // at 7 and 8 sit on either side of a byte border, and 100 and 127 are both black at threshold
  // 128.
  GrayImage image(20, 230, 255);
  auto set = [&](std::uint32_t x, std::uint32_t y, std::uint8_t v) { image.pixels[std::size_t{y} * 20 + x] = v; };
  for (std::uint32_t y = 3; y < 213; ++y) {
    set(0, y, 0);
    set(7, y, 100);
    set(8, y, 127);
  }
  set(9, 215, 127);
  set(19, 216, 0);
  set(5, 217, 128);  // just white at threshold 128
  for (std::uint32_t x = 0; x < 20; ++x) set(x, 229, 10);
  return image;
}

// The original thresholded at 128 on a page padded to whole bytes with white.
GrayImage thresholded(const GrayImage& image, std::uint32_t padded_width) {
  GrayImage page(padded_width, image.height, 255);
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x)
      if (image.at(x, y) < 128) page.pixels[std::size_t{y} * padded_width + x] = 0;
  return page;
}

TEST(PrinterSimPage, RowPacketsRebuildTheEncodedImage) {
  const auto image = sample_label();
  const auto encoded = *encode_gray(image, 128);
  ASSERT_GT(encoded.rows.size(), 4u);  // the sample exercises repeats and both kinds

  PrinterSim sim;
  // Height goes first, then width, as on the wire. The width must be the padded one, since the
  // simulator checks the byte count of bitmap rows against it: 24 / 8 = 3.
  feed_packet(sim, b::set_page_size_6b(encoded.height, encoded.padded_width, 1));
  const auto rows = row_packets_for_image(encoded);
  ASSERT_TRUE(rows);
  for (const auto& row : *rows) EXPECT_TRUE(feed_packet(sim, row).empty());
  feed_packet(sim, b::page_end());

  // gtest evaluates the streamed message only on failure, so front() is not called on an empty
  // list.
  EXPECT_TRUE(sim.violations().empty()) << sim.violations().front();
  ASSERT_EQ(sim.pages().size(), 1u);
  EXPECT_EQ(sim.pages()[0], thresholded(image, encoded.padded_width));
}

TEST(PrinterSimPage, DriverPrintJobLeavesThePageAndPollsUntilPrinted) {
  const auto image = sample_label();
  const auto encoded = *encode_gray(image, 128);
  // With three polls per copy, this one-copy job reports 33, 66 and then 100 percent, so the
  // driver should stop after exactly three status requests.
  Printer<SimTransport> printer(std::in_place, with([](SimConfig& c) { c.status_polls = 3; }));
  ASSERT_TRUE(printer.connect());
  ManualClock clock;
  auto printed = print_b1(printer.transport(), *printer.profile(), encoded, PrintOptions{}, clock);
  ASSERT_TRUE(printed) << printed.error().display();

  const auto& sim = printer.transport().sim;
  EXPECT_TRUE(sim.violations().empty());
  ASSERT_EQ(sim.pages().size(), 1u);
  EXPECT_EQ(sim.pages()[0], thresholded(image, encoded.padded_width));
  std::size_t polls = 0;
  for (const auto& request : sim.received()) polls += request.command == 0xA3;
  EXPECT_EQ(polls, 3u);
  EXPECT_EQ(sim.received().back().command, 0xF3);
}

TEST(PrinterSimPage, SeveralPagesAreKeptInOrder) {
  PrinterSim sim;
  // The highest bit is the leftmost dot: 0x80 blackens column 0 and 0x01 column 7.
  constexpr std::uint8_t kFills[] = {0x80, 0x01};
  for (const std::uint8_t fill : kFills) {
    feed_packet(sim, b::set_page_size_6b(2, 8, 1));
    const Bytes row{fill};
    // The arguments are row 0, one black dot, repeat 2. The repeat fills both rows, which is why
    // pixel row 1 is checked on the first page.
    feed_packet(sim, b::print_bitmap_row(0, 1, 2, row));
    feed_packet(sim, b::page_end());
  }
  ASSERT_EQ(sim.pages().size(), 2u);
  EXPECT_EQ(sim.pages()[0].at(0, 1), 0);
  EXPECT_EQ(sim.pages()[0].at(7, 1), 255);
  EXPECT_EQ(sim.pages()[1].at(0, 0), 255);
  EXPECT_EQ(sim.pages()[1].at(7, 0), 0);
  EXPECT_TRUE(sim.violations().empty());
}

// ---- protocol violations -----------------------------------------------------

struct ViolationCase {
  const char* name;
  std::vector<Bytes> frames;  // sent after a page size of 4 rows x 16 columns
  const char* violation;
};

TEST(PrinterSimViolations, FaultyRequestsAreRecorded) {
  const Bytes two{0xF0, 0x00};
  // Row numbers must follow on without gap or overlap: after row 0 with repeat 1, row 1 is due. In
  // the case beyond the page, three empty rows cover 0 to 2, then a bitmap row at 3 with repeat 2
  // would cover 3 and 4, while the last row of the page is 3.
  const std::vector<ViolationCase> cases{
      {"bad checksum", {parse_hex("55 55 A3 01 01 A4 AA AA")}, "checksum mismatch (expected a3, got a4)"},
      {"bad tail", {parse_hex("55 55 A3 01 01 A3 AA AB")}, "invalid packet tail"},
      {"row too long", {b::print_bitmap_row(0, 4, 1, Bytes{0xF0, 0x00, 0x00}).to_bytes()}, "has 3 bytes, expected 2"},
      {"row too short", {b::print_bitmap_row(0, 4, 1, Bytes{0xF0}).to_bytes()}, "has 1 bytes, expected 2"},
      {"wrong black count", {b::print_bitmap_row(0, 5, 1, two).to_bytes()}, "states 5 black pixels, has 4"},
      {"blank bitmap row", {b::print_bitmap_row(0, 0, 1, Bytes{0, 0}).to_bytes()}, "has no black pixel"},
      {"gap", {b::print_empty_row(0, 1).to_bytes(), b::print_empty_row(2, 2).to_bytes()},
       "empty row 2 out of order (expected row 1)"},
      {"overlap", {b::print_empty_row(0, 2).to_bytes(), b::print_bitmap_row(1, 4, 1, two).to_bytes()},
       "bitmap row 1 out of order (expected row 2)"},
      {"beyond the page", {b::print_empty_row(0, 3).to_bytes(), b::print_bitmap_row(3, 4, 2, two).to_bytes()},
       "bitmap rows 3..4 beyond page height 4"},
      {"repeat 0", {b::print_empty_row(0, 0).to_bytes()}, "empty row 0 with repeat 0"},
      {"rows missing at page end", {b::print_empty_row(0, 2).to_bytes(), b::page_end().to_bytes()},
       "page ended after 2 of 4 rows"},
      {"short payload", {Packet{0x21, {}}.to_bytes()}, "command 0x21 with 0 payload bytes, expected 1"},
      {"unknown command", {Packet{0x77, {0x01}}.to_bytes()}, "unknown command 0x77"},
      {"page size twice", {b::set_page_size_6b(4, 16, 1).to_bytes()}, "page size set again before page end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterSim sim;
    feed_packet(sim, b::set_page_size_6b(4, 16, 1));
    // Frames go in as raw bytes because a wrong checksum or tail cannot be expressed as a Packet,
    // whose to_bytes writes both itself.
    for (const auto& frame : c.frames) sim.feed(frame);
    EXPECT_TRUE(any_violation_contains(sim, c.violation)) << (sim.violations().empty() ? "" : sim.violations()[0]);
  }
}

// A page-size request is a dozen bytes; one asking for more than the
// printhead can print must not make the simulator take gigabytes.
TEST(PrinterSimViolations, PagesBeyondThePrintheadOrAMetreAreRefused) {
  // One row over the maximum is refused, the exact maximum is accepted. kMaxPageColumns + 8 and
  // kMaxPageRows + 1 must stay constants that fit 16 bits, or the braces reject the narrowing.
  const struct {
    std::uint16_t rows;
    std::uint16_t columns;
    bool accepted;
  } cases[] = {
      {8, 65535, false},
      {8, kMaxPageColumns + 8, false},
      {65535, 8, false},
      {kMaxPageRows + 1, 8, false},
      {kMaxPageRows, kMaxPageColumns, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    PrinterSim sim;
    auto answers = feed_packet(sim, b::set_page_size_6b(c.rows, c.columns, 1));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (Packet{0x14, {static_cast<std::uint8_t>(c.accepted)}}));
    EXPECT_EQ(any_violation_contains(sim, "beyond the largest page"), !c.accepted);
    // Page end shows whether the request opened a page. After a refusal there is none to close;
    // after an accepted one the page is kept even though no rows were sent.
    feed_packet(sim, b::page_end());
    EXPECT_EQ(any_violation_contains(sim, "page end without a page"), !c.accepted);
    EXPECT_EQ(sim.pages().size(), c.accepted ? 1u : 0u);
  }
}

TEST(PrinterSimViolations, LogsStayBoundedUnderEndlessInput) {
  PrinterSim sim;
  for (std::size_t i = 0; i < kMaxLoggedRequests + 10; ++i) sim.handle(b::heartbeat(4));
  for (std::size_t i = 0; i < kMaxLoggedViolations + 10; ++i) sim.feed(Packet{0x77, {0x01}}.to_bytes());
  // Overfilling by ten must leave the sizes at the limits. The test fixes the sizes, not which
  // entries are kept.
  EXPECT_EQ(sim.received().size(), kMaxLoggedRequests);
  EXPECT_EQ(sim.violations().size(), kMaxLoggedViolations);
  for (std::size_t i = 0; i < kMaxKeptPages + 3; ++i) {
    feed_packet(sim, b::set_page_size_6b(1, 8, 1));
    feed_packet(sim, b::print_empty_row(0, 1));
    feed_packet(sim, b::page_end());
  }
  EXPECT_EQ(sim.pages().size(), kMaxKeptPages);
  EXPECT_EQ(sim.take_pages().size(), kMaxKeptPages);
  EXPECT_TRUE(sim.pages().empty());
}

TEST(PrinterSimViolations, RowsWithoutAPageAndPageEndWithoutAPage) {
  PrinterSim sim;
  sim.feed(b::print_empty_row(0, 1).to_bytes());
  sim.feed(b::page_end().to_bytes());
  EXPECT_TRUE(any_violation_contains(sim, "row packet 0x84 outside a page"));
  EXPECT_TRUE(any_violation_contains(sim, "page end without a page"));
  EXPECT_TRUE(sim.pages().empty());
}

TEST(PrinterSimViolations, MalformedFrameIsNotAnsweredAndTheNextOneIs) {
  PrinterSim sim;
  // A valid checksum would be A3, so the frame is recorded as a violation and dropped from the
  // stream, leaving the parser ready for the print end that follows.
  EXPECT_TRUE(sim.feed(parse_hex("55 55 A3 01 01 00 AA AA")).empty());
  auto answers = sim.feed(b::print_end().to_bytes());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].command, 0xF4);
  EXPECT_EQ(sim.violations().size(), 1u);
  EXPECT_EQ(sim.received().size(), 1u);  // only well-formed requests are logged
}

// ---- print status progress -----------------------------------------------------

TEST(PrinterSimStatus, CopiesComeOutOneAfterAnotherOverTheConfiguredPolls) {
  // Each copy takes three polls, with progress 100 * n / 3 rounded down: 33, 66, then the copy is
  // counted and the next starts at 0. After the last copy progress stays at 100.
  PrinterSim sim(with([](SimConfig& c) { c.status_polls = 3; }));
  // Each call advances the printing once the page has ended, so the order and number of the checks
  // below matter.
  auto poll = [&] {
    auto answers = feed_packet(sim, b::print_status());
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].command, 0xB3);
    return answers[0].data;
  };
  feed_packet(sim, b::print_start_7b(1));
  feed_packet(sim, b::set_page_size_6b(1, 8, 2));
  EXPECT_EQ(poll(), (Bytes{0, 0, 0, 0}));  // page not yet ended
  feed_packet(sim, b::print_empty_row(0, 1));
  feed_packet(sim, b::page_end());
  EXPECT_EQ(poll(), (Bytes{0, 0, 33, 33}));
  EXPECT_EQ(poll(), (Bytes{0, 0, 66, 66}));
  EXPECT_EQ(poll(), (Bytes{0, 1, 0, 0}));  // the first copy is out, the second starts
  EXPECT_EQ(poll(), (Bytes{0, 1, 33, 33}));
  EXPECT_EQ(poll(), (Bytes{0, 1, 66, 66}));
  EXPECT_EQ(poll(), (Bytes{0, 2, 100, 100}));  // both copies printed
  EXPECT_EQ(poll(), (Bytes{0, 2, 100, 100}));
}

TEST(PrinterSimStatus, DefaultCompletesAtTheFirstPollAfterPageEnd) {
  PrinterSim sim;
  feed_packet(sim, b::set_page_size_6b(1, 8, 1));
  feed_packet(sim, b::print_empty_row(0, 1));
  feed_packet(sim, b::page_end());
  // status_polls is 1 by default, so the first poll finishes the copy and no partial percentage is
  // seen.
  auto answers = feed_packet(sim, b::print_status());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].data, (Bytes{0, 1, 100, 100}));
}

// ---- silence and hang-up -----------------------------------------------------

TEST(PrinterSimFaults, SilenceAfterNFramesAndToOneCommand) {
  // The count covers frames of whatever command: connect and one heartbeat are answered, then even
  // a new connect stays unanswered.
  PrinterSim after_two(with([](SimConfig& c) { c.silent_after = 2; }));
  EXPECT_EQ(feed_packet(after_two, b::connect()).size(), 1u);
  EXPECT_EQ(feed_packet(after_two, b::heartbeat(4)).size(), 1u);
  EXPECT_TRUE(feed_packet(after_two, b::heartbeat(4)).empty());
  EXPECT_TRUE(feed_packet(after_two, b::connect()).empty());

  PrinterSim no_label_type(with([](SimConfig& c) { c.silent_to = 0x23; }));
  EXPECT_TRUE(feed_packet(no_label_type, b::set_label_type(1)).empty());
  EXPECT_EQ(feed_packet(no_label_type, b::set_density(3)).size(), 1u);
  EXPECT_EQ(no_label_type.received().size(), 2u);  // silence is not deafness
}

TEST(PrinterSimFaults, HangsUpAfterKRowPacketsAndIgnoresTheRest) {
  PrinterSim sim(with([](SimConfig& c) { c.hangup_after_rows = 2; }));
  feed_packet(sim, b::set_page_size_6b(4, 8, 1));
  // The four rows and the page end go in as one buffer, so the hang-up falls in the middle of a
  // feed and the rest of that buffer must be thrown away. The second row, which triggers it, is
  // still logged.
  Bytes burst;
  for (std::uint16_t row = 0; row < 4; ++row) {
    auto frame = b::print_empty_row(row, 1).to_bytes();
    burst.insert(burst.end(), frame.begin(), frame.end());
  }
  auto end = b::page_end().to_bytes();
  burst.insert(burst.end(), end.begin(), end.end());
  EXPECT_TRUE(sim.feed(burst).empty());
  EXPECT_TRUE(sim.hung_up());
  EXPECT_EQ(sim.received().size(), 3u);  // page size and two rows
  EXPECT_TRUE(sim.pages().empty());
  EXPECT_TRUE(feed_packet(sim, b::connect()).empty());
}

// A host that leaves after a page size without print end has left the
// printer mid-job: the next connect starts afresh but reports it, and so does
// the end of the session; a closed job or a printer that hung up itself is
// no fault of the host.
TEST(PrinterSimFaults, AJobLeftWithoutPrintEndIsAViolation) {
  // A page size opens the job and print end closes it; page end alone does not, which gives the
  // second case its violation. In the first case connect reports the open job and clears it, so
  // end_session adds nothing and the count stays 1.
  const struct {
    const char* name;
    std::vector<Packet> requests;
    bool hang_up;
    std::size_t violations;
  } cases[] = {
      {"page size, then the next host connects", {b::set_page_size_6b(4, 8, 1), b::print_empty_row(0, 1), b::connect()}, false, 1},
      {"page size, then the session ends", {b::set_page_size_6b(1, 8, 1), b::print_empty_row(0, 1), b::page_end()}, false, 1},
      {"closed with print end", {b::set_page_size_6b(1, 8, 1), b::print_empty_row(0, 1), b::page_end(), b::print_end()}, false, 0},
      {"no page size at all", {b::connect(), b::print_start_7b(1), b::page_start()}, false, 0},
      {"the printer hung up mid-rows", {b::set_page_size_6b(4, 8, 1), b::print_empty_row(0, 1)}, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterSim sim(with([&](SimConfig& config) {
      if (c.hang_up) config.hangup_after_rows = 1;
    }));
    for (const auto& request : c.requests) feed_packet(sim, request);
    sim.end_session();
    EXPECT_EQ(sim.violations().size(), c.violations);
    // Matching the text makes sure the count is not reached by another fault, such as the
    // abandoned page being reported as short with 1 of 4 rows.
    for (const auto& v : sim.violations()) EXPECT_NE(v.find("no print end"), std::string::npos) << v;
  }
}

// The connect after an abandoned page starts a fresh page.
TEST(PrinterSimFaults, ConnectStartsAFreshSessionDroppingAnAbandonedPage) {
  PrinterSim sim;
  feed_packet(sim, b::set_page_size_6b(4, 8, 1));
  feed_packet(sim, b::print_empty_row(0, 1));
  feed_packet(sim, b::connect());  // the earlier host gave up mid-page
  // Had the four-row page survived the connect, this would be a second page size on an open page,
  // and the single empty row would not fill it. A height of 1 shows that the kept page is the new
  // one.
  feed_packet(sim, b::set_page_size_6b(1, 8, 1));
  feed_packet(sim, b::print_empty_row(0, 1));
  feed_packet(sim, b::page_end());
  ASSERT_EQ(sim.pages().size(), 1u);
  EXPECT_EQ(sim.pages()[0].height, 1u);
}

// A jammed printer: the count stops at the stall and the progress stays
// below 100, however often it is polled.
TEST(PrinterSimStatus, AStallHoldsTheCountBelowTheCopies) {
  // One of three copies comes out, then printing stalls. With the default of one poll per copy the
  // first poll already counts that copy, and the five polls read the same: count 1, progress 50.
  PrinterSim sim(with([](SimConfig& c) { c.stall_after_copies = 1; }));
  feed_packet(sim, b::set_page_size_6b(1, 8, 3));
  feed_packet(sim, b::print_empty_row(0, 1));
  feed_packet(sim, b::page_end());
  for (int i = 0; i < 5; ++i) {
    auto answers = feed_packet(sim, b::print_status());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].data, (Bytes{0, 1, 50, 50}));
  }
}

}  // namespace
}  // namespace labelprinter::sim
