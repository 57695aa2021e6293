// Whole print jobs through print_label over a pseudo-terminal, against the
// labelprinter-sim printer: the printed page dot for dot, and the way the
// job ends on a faulty link.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "codes.hpp"
#include "fast_clock.hpp"
#include "labelprinter/png.hpp"
#include "print/print_job.hpp"
#include "print/print_state.hpp"
#include "qr/qr_image.hpp"
#include "sim_process.hpp"

namespace tovira {
namespace {

using labelprinter::sim::testing::SimProcess;
using testing::FastClock;

constexpr std::string_view kUri =
    "mailto:?to=pd&subject=Ada%20Lovelace%20%E2%80%93%2014%20Dec%202026&body=Name%3A%20Ada%20Lovelace%0A"
    "Parent%3A%20Anne%20Lovelace%0APhone%3A%20%2B44%2020%207946%200000";

// Threads of this process, from /proc.
int thread_count() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
  }
  return -1;
}

// The thread count once it has come down to `expected`, or after 2 s. The
// kernel wakes a joining thread before it drops the joined one from the
// count, so for a moment a joined thread is still counted; a thread that was
// never joined stays counted.
int thread_count_settled(int expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int count = thread_count();
  while (count > expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    count = thread_count();
  }
  return count;
}

// What zbarimg reads from the image, without its line end.
std::string scan_with_zbar(const std::filesystem::path& image) {
  const std::string command = "zbarimg --quiet --raw '" + image.string() + "' 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "<zbarimg did not start>";
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  ::pclose(pipe);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class PrintJobSim : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sanitizer runtimes start a helper thread along with the first thread
    // of the process; have it running before threads are counted.
    std::thread([] {}).join();
    out_ = std::filesystem::temp_directory_path() / ("tovira-print-job-sim-" + std::to_string(::getpid()));
    std::filesystem::remove_all(out_);
    auto qr = render_qr(kUri, QrBackground::Solid);
    ASSERT_TRUE(qr) << qr.error();
    qr_ = *qr;
  }
  void TearDown() override { std::filesystem::remove_all(out_); }

  std::filesystem::path out_;
  QrImage qr_;
};

TEST_F(PrintJobSim, A50x30LabelWithThePhoneLineArrivesDotForDotAndScansBackToTheLink) {
  SimProcess sim({"--out", out_.string()});
  auto port = sim.read_line();
  ASSERT_TRUE(port);
  const int threads_before = thread_count();

  FastClock clock;
  auto printed = print_label("usb:" + *port, qr_, 3, LabelPreset::Mm50x30, "Ada", "Lovelace", "(503) 555-0199", clock);
  ASSERT_TRUE(printed) << printed.error();
  EXPECT_EQ(thread_count_settled(threads_before), threads_before);  // the heartbeat went with the transport

  const auto page_path = out_ / "page-1.png";
  EXPECT_EQ(sim.read_line(), "page 1 568x354 " + page_path.string());
  auto page = labelprinter::load_png(page_path);
  ASSERT_TRUE(page) << page.error().display();
  const labelprinter::GrayImage label =
      labelprinter::to_gray(compose_m2_label(qr_, LabelPreset::Mm50x30, "Ada", "Lovelace", "(503) 555-0199"));
  // The phone line is on this label: without it the dots would differ.
  ASSERT_NE(label.pixels, labelprinter::to_gray(compose_m2_label(qr_, LabelPreset::Mm50x30, "Ada", "Lovelace")).pixels);
  ASSERT_EQ(page->width, 568u);  // 567 dots padded to whole bytes
  ASSERT_EQ(page->height, 354u);
  for (std::uint32_t y = 0; y < page->height; ++y) {
    for (std::uint32_t x = 0; x < page->width; ++x) {
      const bool black = x < label.width && label.at(x, y) < 128;
      ASSERT_EQ(page->pixel(x, y), black ? labelprinter::kOpaqueBlack : labelprinter::kOpaqueWhite)
          << "dot " << x << "," << y;
    }
  }
  EXPECT_EQ(scan_with_zbar(page_path), kUri);
  EXPECT_EQ(sim.terminate(), 0);  // no protocol violation
}

// A label whose code does not read back is refused before the printer is
// asked: the printer gets nothing, and the next good job is its first page.
TEST_F(PrintJobSim, ALabelWhoseCodeDoesNotReadBackIsNotPrinted) {
  SimProcess sim({"--out", out_.string()});
  auto port = sim.read_line();
  ASSERT_TRUE(port);
  FastClock clock;
  for (const LabelPreset preset : {LabelPreset::Mm50x30, LabelPreset::Mm50x70}) {
    SCOPED_TRACE(size_text(preset));
    auto refused = print_label("usb:" + *port, testing::with_band_wiped(qr_), 3, preset, "Ada", "Lovelace", "", clock);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "This label's QR code did not read back as its link, so it was not printed; choose a larger label or "
              "shorten the notes.");
  }
  EXPECT_FALSE(std::filesystem::exists(out_ / "page-1.png"));

  auto printed = print_label("usb:" + *port, qr_, 3, LabelPreset::Mm50x30, "Ada", "Lovelace", "", clock);
  ASSERT_TRUE(printed) << printed.error();
  EXPECT_EQ(sim.read_line(), "page 1 568x354 " + (out_ / "page-1.png").string());
  EXPECT_EQ(sim.terminate(), 0);
}

TEST_F(PrintJobSim, FaultyLinksEndTheJobWithItsMessage) {
  const struct {
    std::vector<std::string> sim_options;
    std::string expected;  // empty: the job succeeds
    bool exact = true;     // else: a "Print failed: " message containing `expected`
  } cases[] = {
      {{"--garbage"}, ""},
      {{"--split"}, ""},
      {{"--heartbeat-noise"}, ""},
      // connect, nine info queries, heartbeat and model id are answered.
      {{"--silent-after", "12"},
       "Print failed: protocol error: set_density failed: timeout waiting for printer response"},
      // Depending on timing the burst itself or the page end meets the
      // closed link; either way the user reads the link's failure.
      {{"--hangup-after-rows", "40"}, "transport error: ", false},
      {{"--model-id", "1300"}, "Handshake failed: unsupported printer model (id 4864)"},
      {{"--connect-result", "90"}, "Handshake failed: protocol error: connect refused: FirmwareErrors"},
      {{"--connect-result", "0"}, "Handshake failed: protocol error: connect refused: Disconnect"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sim_options.front());
    SimProcess sim(c.sim_options);
    auto port = sim.read_line();
    ASSERT_TRUE(port);
    const int threads_before = thread_count();

    FastClock clock;
    auto printed = print_label("usb:" + *port, qr_, 3, LabelPreset::Mm50x30, "Ada", "Lovelace", "", clock);
    EXPECT_EQ(thread_count_settled(threads_before), threads_before);
    if (c.expected.empty()) {
      EXPECT_TRUE(printed) << printed.error();
      EXPECT_EQ(sim.read_line(), "page 1 568x354 -");
      EXPECT_EQ(sim.terminate(), 0);  // no protocol violation
    } else if (!c.exact) {
      ASSERT_FALSE(printed);
      EXPECT_TRUE(printed.error().starts_with("Print failed: ")) << printed.error();
      EXPECT_NE(printed.error().find(c.expected), std::string::npos) << printed.error();
    } else {
      ASSERT_FALSE(printed);
      EXPECT_EQ(printed.error(), c.expected);
    }
  }
}

// Copies against the simulator, which counts out the copies its page size
// asked for, each after a number of status polls: one page, the status
// poll's count passed on as it rises, and a stop between two copies that
// ends the job cleanly.
TEST_F(PrintJobSim, CopiesAreOnePageCountedOutByThePrinter) {
  const struct {
    const char* name;
    std::string polls_per_copy;
    std::uint16_t copies;
    int clock_factor;
    std::optional<std::uint16_t> stop_at;  // stop once this many are out
    std::vector<std::uint16_t> counts;     // what on_pages saw
    std::string expected;                  // empty: the job succeeds
  } cases[] = {
      {"three copies", "2", 3, 5, std::nullopt, {0, 1, 2, 3}, ""},
      // 150 polls in all: more than a whole job was once allowed.
      {"a printer slow to count", "50", 3, 20, std::nullopt, {0, 1, 2, 3}, ""},
      {"stopped after the first", "3", 3, 5, 1, {0, 1}, "Print cancelled."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimProcess sim({"--status-polls", c.polls_per_copy});
    auto port = sim.read_line();
    ASSERT_TRUE(port);
    const int threads_before = thread_count();

    FastClock clock(c.clock_factor);
    std::stop_source stop;
    std::vector<std::uint16_t> counts;
    JobControl job{.copies = c.copies, .stop = stop.get_token(), .on_pages = [&](std::uint16_t printed, std::uint16_t copies) {
      EXPECT_EQ(copies, c.copies);
      counts.push_back(printed);
      if (c.stop_at && printed >= *c.stop_at) stop.request_stop();
    }};
    auto printed = print_label("usb:" + *port, qr_, 3, LabelPreset::Mm50x30, "Ada", "Lovelace", "", clock, job);
    EXPECT_EQ(thread_count_settled(threads_before), threads_before);
    if (c.expected.empty()) {
      EXPECT_TRUE(printed) << printed.error();
    } else {
      ASSERT_FALSE(printed);
      EXPECT_EQ(printed.error(), c.expected);
    }
    EXPECT_EQ(counts, c.counts);
    EXPECT_EQ(sim.read_line(), "page 1 568x354 -");
    EXPECT_EQ(sim.read_line(std::chrono::milliseconds(100)), std::nullopt);  // one page only
    EXPECT_EQ(sim.terminate(), 0);  // no protocol violation: the job was closed properly
  }
}


// "Cancel" in the window during a five-copy job, at two moments: while the
// rows settle before page end, and while the copies come out. Whenever the
// printer has been given a page size it must hear print end (the simulator
// reports a job left open as a violation), and the status line says
// "Print cancelled." only once that is so.
TEST_F(PrintJobSim, CancelInTheWindowEndsTheJobOnThePrinter) {
  const struct {
    const char* name;
    bool after_page_end;  // else 400 ms into the job: handshake, rows or settle
  } cases[] = {
      {"while the rows settle", false},
      {"while the copies come out", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimProcess sim({"--status-polls", "4"});
    auto port = sim.read_line();
    ASSERT_TRUE(port);
    const auto memory = out_ / "memory";
    PrintState state(PrintSeams{.memory_dir = memory, .discovery = {}, .print = default_print_seams().print});
    state.selected = "usb:" + *port;
    state.copies = 5;
    state.start_print(qr_, LabelPreset::Mm50x30, "Ada", "Lovelace", "", [] {});
    if (c.after_page_end) {
      EXPECT_EQ(sim.read_line(), "page 1 568x354 -");
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    state.cancel();
    const auto cancelled = std::chrono::steady_clock::now();
    const auto give_up = cancelled + std::chrono::seconds(15);
    while (state.receiver && std::chrono::steady_clock::now() < give_up) {
      state.drain_messages([] {});
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(state.receiver) << "the job did not end";
    std::printf("%s: cancel to final status %lld ms\n", c.name,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - cancelled)
                                           .count()));
    EXPECT_EQ(state.status, PrintStatus::failed("Print cancelled."));
    EXPECT_EQ(sim.terminate(), 0);  // no job left open on the printer
  }
}

// A printer that jams after the first of three copies: the job gives up at
// its limit, says how far it got and what the printer last reported, and
// still closes the job with print end.
TEST_F(PrintJobSim, AStallBetweenCopiesSaysWhereItStoppedAndEndsTheJob) {
  SimProcess sim({"--stall-after", "1"});
  auto port = sim.read_line();
  ASSERT_TRUE(port);
  FastClock clock(20);
  auto printed = print_label("usb:" + *port, qr_, 3, LabelPreset::Mm50x30, "Ada", "Lovelace", "", clock,
                             JobControl{.copies = 3, .stop = {}, .on_pages = {}});
  ASSERT_FALSE(printed);
  EXPECT_EQ(printed.error(),
            "Print failed: stopped after 1 of 3 labels: protocol error: timed out waiting for print to finish after "
            "120 attempts; the printer last reported 1 of 3 printed, print progress 50 %, feed progress 50 %");
  EXPECT_EQ(sim.read_line(), "page 1 568x354 -");
  EXPECT_EQ(sim.terminate(), 0);  // print end arrived
}

}  // namespace
}  // namespace tovira
