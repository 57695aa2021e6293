// The labelprinter tool as a process: exit codes, messages, and output
// formats, with printing against labelprinter-sim on a pseudo-terminal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "labelprinter/encoding.hpp"
#include "labelprinter/png.hpp"
#include "labelprinter/serial.hpp"
#include "png_fixtures.hpp"
#include "run_tool.hpp"
#include "sim_process.hpp"

namespace labelprinter::cli {
namespace {

using sim::testing::SimProcess;
using testing::run_tool;
using testing::RunningTool;

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("labelprinter-cli-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // 120 x 80: a black frame and, inside it, a square of gray 150 that only
  // a threshold above 150 prints.
  std::filesystem::path write_picture() const {
    RgbaImage picture(120, 80);
    for (std::uint32_t y = 0; y < 80; ++y) {
      for (std::uint32_t x = 0; x < 120; ++x) {
        std::uint8_t* p = picture.at(x, y);
        if (x < 4 || y < 4 || x >= 116 || y >= 76) p[0] = p[1] = p[2] = 0;
        if (x >= 40 && x < 80 && y >= 20 && y < 60) p[0] = p[1] = p[2] = 150;
      }
    }
    const auto path = dir_ / "picture.png";
    EXPECT_TRUE(save_png(path, picture));
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(CliTest, UsageErrorsExitWithTwoAndShowTheUsage) {
  const struct {
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {{}, "no command given"},
      {{"frobnicate"}, "unknown command frobnicate"},
      {{"list", "extra"}, "list takes no arguments"},
      {{"list", "--first"}, "list takes no arguments"},
      {{"scan", "--all"}, "scan takes only --first"},
      {{"scan", "--first", "--first"}, "scan takes only --first"},
      {{"print"}, "no image given"},
      {{"print", "a.png", "b.png"}, "more than one image given"},
      {{"print", "--density", "6", "a.png"}, "invalid value for --density: '6'"},
      {{"print", "--density", "0", "a.png"}, "invalid value for --density: '0'"},
      {{"print", "--copies", "0", "a.png"}, "invalid value for --copies: '0'"},
      // The window's range: a hundred labels is a typing error, not a job.
      {{"print", "--copies", "100", "a.png"}, "invalid value for --copies: '100'"},
      {{"print", "--copies", "65535", "a.png"}, "invalid value for --copies: '65535'"},
      {{"print", "--label", "50x", "a.png"}, "invalid value for --label: '50x'"},
      {{"print", "--label", "0x30", "a.png"}, "invalid value for --label: '0x30'"},
      {{"print", "--threshold", "256", "a.png"}, "invalid value for --threshold: '256'"},
      {{"print", "--label-type", "x1", "a.png"}, "invalid value for --label-type: 'x1'"},
      {{"print", "a.png", "--address"}, "missing value for --address"},
      {{"print", "--speed", "9", "a.png"}, "unknown option --speed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    auto run = run_tool(c.args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(run.out.empty()) << run.out;
    // The reason, the usage lines and where to read more: not the whole help.
    EXPECT_TRUE(run.err.starts_with("error: " + c.reason + "\nusage: labelprinter list\n")) << run.err;
    EXPECT_TRUE(run.err.ends_with("\ntry 'labelprinter --help' for the options, examples and exit statuses\n"))
        << run.err;
    EXPECT_EQ(run.err.find("exit status:"), std::string::npos) << run.err;
  }
}

TEST_F(CliTest, HelpAndVersionPrintAndSucceed) {
  const std::string usage_start = "usage: labelprinter list\n";
  const struct {
    std::vector<std::string> args;
    bool whole;  // the output is exactly `out`, or starts with it
    std::string out;
  } cases[] = {
      {{"--help"}, false, usage_start},
      {{"print", "--help"}, false, usage_start},
      {{"--version"}, true, "labelprinter " LABELPRINTER_EXPECTED_VERSION "\n"},
      // Answered before the image is read or a port opened: neither exists.
      {{"print", "--address", "usb:/no/such/port", "no-such.png", "--version"},
       true,
       "labelprinter " LABELPRINTER_EXPECTED_VERSION "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    auto run = run_tool(c.args);
    EXPECT_EQ(run.exit_code, 0);
    if (c.whole) {
      EXPECT_EQ(run.out, c.out);
    } else {
      EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
    }
    EXPECT_TRUE(run.err.empty()) << run.err;
  }
}

// Every print example of --help is a valid command line: with its image
// missing, it fails on that image (status 1), not on its usage (status 2),
// and before any printer is opened.
TEST_F(CliTest, TheHelpsPrintExamplesAreValidCommandLines) {
  const std::string help = run_tool({"--help"}).out;
  const auto examples_at = help.find("\nexamples:\n");
  ASSERT_NE(examples_at, std::string::npos) << help;
  const auto missing = (dir_ / "label.png").string();
  int checked = 0;
  std::size_t at = examples_at + 11;
  while (help.compare(at, 2, "  ") == 0) {
    const auto end = help.find('\n', at);
    const std::string line = help.substr(at + 2, end - at - 2);
    at = end + 1;
    if (!line.starts_with("labelprinter print ")) continue;
    SCOPED_TRACE(line);
    std::vector<std::string> args;
    for (std::size_t from = 13; from < line.size();) {
      const auto space = std::min(line.find(' ', from), line.size());
      args.push_back(line.substr(from, space - from));
      from = space + 1;
    }
    ASSERT_EQ(args.back(), "label.png");
    args.back() = missing;
    const auto run = run_tool(args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "error: " + missing + ": No such file or directory\n");
    ++checked;
  }
  EXPECT_GE(checked, 2) << help;
}

TEST_F(CliTest, AMissingImageFailsWithOneLine) {
  const auto missing = dir_ / "missing.png";
  auto run = run_tool({"print", "--address", "usb:/dev/null", missing.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_EQ(run.err, "error: " + missing.string() + ": No such file or directory\n");
}

// Files no picture should be, each refused on one line before the printer is
// even opened (the address names no port, so reaching it would say so).
TEST_F(CliTest, HostileImagesFailWithOneLine) {
  using namespace labelprinter::testing;
  const Bytes sound = gray_png(16, 16, false, [](std::uint32_t x, std::uint32_t) { return x < 8 ? 0 : 255; });
  Bytes truncated(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(sound.size() / 2));
  Bytes bad_crc = sound;
  bad_crc[bad_crc.size() - 13] ^= 0xFF;  // last byte of the image data chunk's checksum
  const auto declared = [](std::uint32_t width, std::uint32_t height) {
    return png({ihdr({width, height, 1, 0, 0}), chunk("IDAT", deflate_zeros(64)), iend()});
  };
  // A sound file of 20000 x 20000 one-bit dots: 40 KiB that expand to 1.6 GB of pixels.
  const Bytes bomb =
      png({ihdr({20000, 20000, 1, 0, 0}), chunk("IDAT", deflate_zeros(std::size_t{20000} * 2501)), iend()});
  const struct {
    const char* name;
    Bytes content;
    std::string reason;
  } files[] = {
      {"empty.png", {}, "not a PNG image"},
      {"text.png", {'h', 'e', 'l', 'l', 'o', '\n'}, "not a PNG image"},
      {"truncated.png", truncated, "the file is truncated"},
      {"bad-crc.png", bad_crc, "damaged file (a chunk checksum does not match)"},
      {"zero-width.png", declared(0, 10), "invalid image width"},
      {"wide.png", declared(2147483647, 1),
       "image of 2147483647 x 1 pixels is larger than the limit of 32000000 pixels"},
      {"huge.png", declared(100000, 100000),
       "image of 100000 x 100000 pixels is larger than the limit of 32000000 pixels"},
      {"bomb.png", bomb, "image of 20000 x 20000 pixels is larger than the limit of 32000000 pixels"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const auto path = dir_ / f.name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.content.data()), static_cast<std::streamsize>(f.content.size()));
    auto run = run_tool({"print", "--address", "usb:" + (dir_ / "no-such-port").string(), path.string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(run.err, "error: " + path.string() + ": " + f.reason + "\n");
  }
}

// Paths that are not regular files fail at once with one line: nothing
// blocks on a pipe without a writer and nothing reads a device without end.
TEST_F(CliTest, PathsThatAreNotRegularFilesFailWithOneLine) {
  const auto pipe = dir_ / "pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const auto linked_zero = dir_ / "zero.png";
  std::filesystem::create_symlink("/dev/zero", linked_zero);
  const auto large = dir_ / "large.png";
  std::ofstream(large).close();
  std::filesystem::resize_file(large, kMaxPngFileBytes + 1);
  const struct {
    std::filesystem::path path;
    std::string reason;
  } cases[] = {
      {dir_, "Is a directory"},
      {pipe, "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {linked_zero, "not a regular file"},
      {large, "larger than " + std::to_string(kMaxPngFileBytes) + " bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto run = run_tool({"print", "--address", "usb:" + (dir_ / "no-such-port").string(), c.path.string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(run.err, "error: " + c.path.string() + ": " + c.reason + "\n");
  }
}

TEST_F(CliTest, AFailedJobShowsTheDriverErrorOnOneLine) {
  const auto picture = write_picture();
  const struct {
    std::vector<std::string> sim_options;
    std::string error;
  } cases[] = {
      {{"--model-id", "1300"}, "unsupported printer model (id 4864)\n"},
      {{"--connect-result", "90"}, "protocol error: connect refused: FirmwareErrors\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    SimProcess sim(c.sim_options);
    auto port = sim.read_line();
    ASSERT_TRUE(port);
    auto run = run_tool({"print", "--address", "usb:" + *port, picture.string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(run.err, "error: usb:" + *port + ": " + c.error);
  }
  // A port that is not there: the system's text after the port's name.
  const std::string missing = (dir_ / "no-such-port").string();
  auto run = run_tool({"print", "--address", "usb:" + missing, picture.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "error: usb:" + missing + ": transport error: " + missing + ": No such file or directory\n");
}

TEST_F(CliTest, PrintsTheFittedImageAtTheChosenThreshold) {
  const auto picture = write_picture();
  auto loaded = load_png(picture);
  ASSERT_TRUE(loaded);
  const struct {
    std::vector<std::string> options;
    LabelSize label;
    std::uint8_t threshold;
    std::string page_size;
  } cases[] = {
      {{}, LabelSize::Size50x30{}, 128, "568x354"},
      {{"--label", "40x30", "--threshold", "200", "--density", "5"}, LabelSize::Size40x30{}, 200, "472x354"},
      {{"--label", "20x10", "--label-type", "2"}, LabelSize::Custom{20, 10}, 128, "240x118"},
  };
  const auto out = dir_ / "pages";
  SimProcess sim({"--out", out.string()});
  auto port = sim.read_line();
  ASSERT_TRUE(port);
  int page_number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page_size);
    std::vector<std::string> args{"print", "--address", "usb:" + *port};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(picture.string());
    auto run = run_tool(args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;

    auto fitted = fit_to_label(*loaded, c.label);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(run.out, "printed " + picture.string() + " (" + std::to_string(fitted->width) + "x" +
                           std::to_string(fitted->height) + " dots, 1 copy) on usb:" + *port + "\n");
    const auto page_path = out / ("page-" + std::to_string(++page_number) + ".png");
    EXPECT_EQ(sim.read_line(), "page " + std::to_string(page_number) + " " + c.page_size + " " + page_path.string());
    auto page = load_png(page_path);
    ASSERT_TRUE(page) << page.error().display();
    ASSERT_EQ(page->height, fitted->height);
    for (std::uint32_t y = 0; y < page->height; ++y) {
      for (std::uint32_t x = 0; x < page->width; ++x) {
        const bool black = x < fitted->width && fitted->at(x, y) < c.threshold;
        ASSERT_EQ(page->pixel(x, y), black ? kOpaqueBlack : kOpaqueWhite) << "dot " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(sim.terminate(), 0);  // no protocol violation
}

// Three copies are one job: one page whose size carries the count, and the
// tool waits while the printer reports them one by one (the simulator counts
// the copies its page size asked for, each after two polls).
TEST_F(CliTest, CopiesPrintAsOneJobAndTheToolWaitsForEveryOne) {
  const auto picture = write_picture();
  SimProcess sim({"--status-polls", "2"});
  auto port = sim.read_line();
  ASSERT_TRUE(port);
  auto run = run_tool({"print", "--address", "usb:" + *port, "--copies", "3", picture.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "1 of 3 printed\n2 of 3 printed\n3 of 3 printed\n");
  EXPECT_TRUE(run.out.ends_with("dots, 3 copies) on usb:" + *port + "\n")) << run.out;
  EXPECT_EQ(sim.read_line(), "page 1 568x354 -");
  EXPECT_EQ(sim.read_line(std::chrono::milliseconds(100)), std::nullopt);  // no second page
  EXPECT_EQ(sim.terminate(), 0);                                           // no protocol violation
}

// Ctrl-C (or SIGTERM) in the middle of a 20-copy job stops it as "Cancel"
// does in the window: print end reaches the printer (the simulator reports a
// job left open as a violation), the tool says how far it got and exits
// with 130. The time limits are hang guards.
TEST_F(CliTest, AnInterruptedJobEndsOnThePrinterAndExitsWith130) {
  const auto picture = write_picture();
  for (const int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    SimProcess sim({"--status-polls", "3"});
    auto port = sim.read_line();
    ASSERT_TRUE(port);
    RunningTool tool({"print", "--address", "usb:" + *port, "--copies", "20", picture.string()});
    EXPECT_EQ(tool.read_err_line(std::chrono::seconds(15)), "1 of 20 printed");
    tool.signal(signal_number);
    const auto run = tool.finish(std::chrono::seconds(15));
    EXPECT_EQ(run.exit_code, 130);
    EXPECT_EQ(run.err, "1 of 20 printed\nerror: usb:" + *port + ": print cancelled after 1 of 20 labels\n");
    EXPECT_EQ(sim.terminate(), 0);  // print end arrived
  }
}

TEST_F(CliTest, ListShowsEachSerialPortWithItsDescription) {
  auto ports = SerialTransport::list_ports();
  ASSERT_TRUE(ports) << ports.error().display();
  std::string expected;
  for (const auto& port : *ports) expected += port.port_name + "\t" + port.description + "\n";
  auto run = run_tool({"list"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, expected);
}

}  // namespace
}  // namespace labelprinter::cli
