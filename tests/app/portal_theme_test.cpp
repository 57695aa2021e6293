// The desktop portal asked for its colour scheme over a private session bus,
// with a fake portal (fake_portal.py) answering each way a portal can.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/theme/system_preference.hpp"
#include "child_process.hpp"

namespace tovira::theme {
namespace {

using ble_test::ChildProcess;
using namespace std::chrono_literals;

constexpr auto kStartTimeout = 20s;
// Short, so the case whose portal never answers stays quick.
constexpr auto kLimit = 300ms;

class PortalTheme : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_.emplace(ChildProcess::start(
        {"/usr/bin/dbus-daemon", "--config-file=" THEME_TEST_BUS_CONFIG, "--nofork", "--print-address"}, false));
    ASSERT_TRUE(bus_->has_value()) << "cannot start dbus-daemon";
    const auto address = (**bus_).read_line(kStartTimeout);
    ASSERT_TRUE(address && !address->empty()) << "dbus-daemon printed no address";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
  }
  static void TearDownTestSuite() { bus_.reset(); }

  // The fake portal with `options`, once it owns its name.
  static std::optional<ChildProcess> start_portal(const std::vector<std::string>& options) {
    std::vector<std::string> argv{"/usr/bin/python3", THEME_TEST_FAKE_PORTAL};
    argv.insert(argv.end(), options.begin(), options.end());
    auto portal = ChildProcess::start(argv);
    if (!portal || portal->read_line(kStartTimeout) != "ready") return std::nullopt;
    return portal;
  }

  static inline std::optional<std::optional<ChildProcess>> bus_;
};

TEST_F(PortalTheme, ReadsEachAnswerOfCurrentAndOlderPortals) {
  const struct {
    std::vector<std::string> options;
    Preference preference;
  } cases[] = {
      {{"--color-scheme", "0"}, Preference::none},  {{"--color-scheme", "1"}, Preference::dark},
      {{"--color-scheme", "2"}, Preference::light}, {{"--color-scheme", "5"}, Preference::none},
      {{"--read-only", "1"}, Preference::dark},     {{"--read-only", "2"}, Preference::light},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.front() + " " + c.options.back());
    auto portal = start_portal(c.options);
    ASSERT_TRUE(portal) << "the fake portal did not come up";
    const auto read = read_system_preference(kLimit);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, c.preference);
  }
}

// No answer, a malformed one, or no portal at all: a one-line reason, never
// a wait beyond the limit (the caller then takes the dark theme).
TEST_F(PortalTheme, FailsWithinTheLimitWhenThePortalCannotTell) {
  const struct {
    const char* name;
    std::vector<std::string> options;  // empty: no portal on the bus
    std::string reason;
  } cases[] = {
      {"silent", {"--silent"}, "the desktop portal gave no colour scheme: "},
      {"text", {"--text"}, "the portal's color-scheme is of type 's', not a number"},
      {"absent", {}, "the desktop portal gave no colour scheme: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto portal = c.options.empty() ? std::nullopt : start_portal(c.options);
    ASSERT_TRUE(portal || c.options.empty()) << "the fake portal did not come up";
    const auto started = std::chrono::steady_clock::now();
    const auto read = read_system_preference(kLimit);
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(read) << "read " << static_cast<int>(*read);
    EXPECT_TRUE(read.error().starts_with(c.reason)) << read.error();
    EXPECT_EQ(read.error().find('\n'), std::string::npos) << read.error();
    // Twice the limit: ReadOne and, for a portal without it, Read. The
    // margin covers a loaded machine, not a wait that ignores the limit.
    EXPECT_LT(waited, 2 * kLimit + 1s);
  }
}

TEST_F(PortalTheme, FailsWithoutASessionBus) {
  const std::string address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tovira-theme-test", 1);
  const auto read = read_system_preference(kLimit);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().starts_with("the desktop portal gave no colour scheme: ")) << read.error();
}

}  // namespace
}  // namespace tovira::theme
