// Runs the labelprinter-sim program itself on a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hex_bytes.hpp"
#include "sim_process.hpp"
#include "labelprinter/commands.hpp"
#include "labelprinter/png.hpp"

namespace labelprinter::sim {
namespace {

using testing::hex_bytes;
using testing::SimProcess;
namespace b = labelprinter::builder;
using namespace std::chrono_literals;

// The host end of the simulated port, in raw mode.
class Port {
 public:
  // O_NOCTTY keeps the simulated port from becoming the controlling terminal of the test process.
  explicit Port(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY)) {
    EXPECT_GE(fd_, 0) << path << ": " << std::strerror(errno);
    // Without raw mode the terminal would hold answers back until a newline and echo them to the
    // simulator as if the host had sent them.
    termios settings{};
    ::tcgetattr(fd_, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(fd_, TCSANOW, &settings);
  }
  ~Port() {
    if (fd_ >= 0) ::close(fd_);
  }
  // The whole frame must go out in one write; a short write fails the test. The assertion returns
  // from this helper only, so the test body carries on.
  void send(const Bytes& bytes) { ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void send(const Packet& packet) { send(packet.to_bytes()); }
  // Bytes until `count` have arrived or the limit passes; a hang-up ends it early.
  Bytes receive(std::size_t count, std::chrono::milliseconds limit = 5s) {
    Bytes got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (got.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left <= 0ms) break;
      pollfd fd{fd_, POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
      std::uint8_t buffer[256];
      const auto n = ::read(fd_, buffer, sizeof buffer);
      // End of input and a read error both count as a hang-up, while running out of time leaves
      // hung_up_ false.
      if (n <= 0) {
        hung_up_ = true;
        break;
      }
      // A read can bring more than was still wanted, and the surplus is returned too. Comparing
      // with an exact frame therefore also catches extra bytes that arrived along with it.
      got.insert(got.end(), buffer, buffer + n);
    }
    return got;
  }
  bool hung_up() const { return hung_up_; }

 private:
  int fd_;
  bool hung_up_ = false;
};

TEST(SimProcess, AnswersConnectOnThePortNamedOnItsFirstLineAndStopsOnSigterm) {
  SimProcess sim({});
  auto path = sim.read_line();
  ASSERT_TRUE(path);
  ASSERT_TRUE(path->starts_with("/dev/")) << *path;
  for (int job = 0; job < 2; ++job) {  // the port serves one host after another
    Port port(*path);
    port.send(hex_bytes("03 55 55 C1 01 01 C1 AA AA"));
    // In the answers compared here, the byte before AA AA is the XOR of those after 55 55: C2 ^ 01
    // ^ 01 = C2.
    EXPECT_EQ(port.receive(8), hex_bytes("55 55 C2 01 01 C2 AA AA"));
  }
  EXPECT_EQ(sim.terminate(), 0);
}

TEST(SimProcess, SavesEachPageAsPngAndReportsViolationsInTheExitStatus) {
  // The process id keeps test processes running side by side out of each other's folders;
  // remove_all then clears what an earlier process with the same id left.
  const auto out = std::filesystem::temp_directory_path() / ("labelprinter-sim-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(out);
  SimProcess sim({"--out", out.string()});
  auto path = sim.read_line();
  ASSERT_TRUE(path);
  {
    Port port(*path);
    port.send(b::set_page_size_6b(3, 8, 1));
    port.send(b::print_empty_row(0, 1));
    // 0xC0 is 11000000 with the leftmost pixel in the highest bit, so x 0 and 1 are black. The
    // single packet covers rows 1 and 2, which with the empty row 0 makes the page height of 3.
    const Bytes row{0xC0};
    port.send(b::print_bitmap_row(1, 2, 2, row));
    port.send(b::page_end());
    // Two answers of 8 bytes, one to the page size and one to the page end; the rows between them
    // get none.
    EXPECT_EQ(port.receive(16), hex_bytes("55 55 14 01 01 14 AA AA 55 55 E4 01 01 E4 AA AA"));

    const auto page = out / "page-1.png";
    EXPECT_EQ(sim.read_line(), "page 1 8x3 " + page.string());
    auto image = load_png(page);
    ASSERT_TRUE(image) << image.error().display();
    ASSERT_EQ(image->width, 8u);
    ASSERT_EQ(image->height, 3u);
    for (std::uint32_t y = 0; y < 3; ++y)
      for (std::uint32_t x = 0; x < 8; ++x)
        EXPECT_EQ(image->pixel(x, y), (y > 0 && x < 2 ? kOpaqueBlack : kOpaqueWhite)) << x << "," << y;

    // The checksum would have to be A3 ^ 01 ^ 01 = A3, but 00 is sent. The next answer read is
    // already the one to print_end, so the damaged frame gets no reply and shows only in the exit
    // status of 1.
    port.send(hex_bytes("55 55 A3 01 01 00 AA AA"));  // bad checksum
    port.send(b::print_end());
    EXPECT_EQ(port.receive(8), hex_bytes("55 55 F4 01 01 F4 AA AA"));
  }
  EXPECT_EQ(sim.terminate(), 1);
  std::filesystem::remove_all(out);
}

TEST(SimProcess, HangsUpInTheMiddleOfTheRows) {
  SimProcess sim({"--hangup-after-rows", "2"});
  auto path = sim.read_line();
  ASSERT_TRUE(path);
  Port port(*path);
  port.send(b::set_page_size_6b(4, 8, 1));
  // Takes the page size answer off the line, so that the final receive can find nothing but the
  // hang-up.
  EXPECT_EQ(port.receive(8).size(), 8u);
  for (std::uint16_t row = 0; row < 2; ++row) port.send(b::print_empty_row(row, 1));
  // Waiting for the exit first means the simulator's end is closed for certain before the port is
  // read again.
  EXPECT_EQ(sim.wait_exit(), 0);
  EXPECT_TRUE(port.receive(1).empty());
  EXPECT_TRUE(port.hung_up());
}

TEST(SimProcess, LateAnswersArriveAfterTheDelay) {
  SimProcess sim({"--late-ms", "300"});
  auto path = sim.read_line();
  ASSERT_TRUE(path);
  Port port(*path);
  // Taken before the request is sent, so the time measured below cannot come out shorter than the
  // real delay.
  const auto sent = std::chrono::steady_clock::now();
  port.send(b::connect());
  // 150 ms is half the configured delay, which leaves room for a slow machine on either side.
  EXPECT_TRUE(port.receive(8, 150ms).empty());
  EXPECT_EQ(port.receive(8), hex_bytes("55 55 C2 01 01 C2 AA AA"));
  EXPECT_GE(std::chrono::steady_clock::now() - sent, 300ms);
  EXPECT_EQ(sim.terminate(), 0);
}

TEST(SimProcess, AnswersForAHostThatLeftNeverReachTheNextHost) {
  SimProcess sim({"--late-ms", "300"});
  auto path = sim.read_line();
  ASSERT_TRUE(path);
  {
    Port gone(*path);
    gone.send(b::connect());
  }  // closes before its answer is due
  // 500 ms is past the 300 ms delay, so the first host's answer falls due while no host has the
  // port open.
  std::this_thread::sleep_for(500ms);
  Port next(*path);
  next.send(b::printer_info(8));
  EXPECT_EQ(next.receive(9), hex_bytes("55 55 48 02 12 00 58 AA AA"));
  // The frame above must be the first thing to arrive; this further wait shows that the old
  // connect answer does not trail in behind it.
  EXPECT_TRUE(next.receive(1, 200ms).empty());
  EXPECT_EQ(sim.terminate(), 0);
}

}  // namespace
}  // namespace labelprinter::sim
