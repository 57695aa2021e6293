/*
 * Checks the simulator's command-line parser: which configuration a list of arguments yields,
 * which defaults hold without any, and which message comes back for bad input. Each test passes
 * its arguments through parse and reads either the parsed options or the error text.
 */
#include "sim/options.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace labelprinter::sim {
namespace {

using namespace std::chrono_literals;

// Takes a vector so that tests can write a braced list; the views in it point at string literals,
// which outlive the call.
std::expected<ProgramOptions, std::string> parse(std::vector<std::string_view> args) { return parse_options(args); }

TEST(SimOptions, EveryOptionReachesTheConfiguration) {
  auto parsed = parse({"--out", "/tmp/pages", "--connect-result", "90", "--model-id", "0x1300", "--garbage", "--split",
                       "--heartbeat-noise", "--silent-after", "12", "--silent-to", "A3", "--late-ms", "6000",
                       "--hangup-after-rows", "5", "--status-polls", "4", "--stall-after", "2", "--exit-on-eof"});
  ASSERT_TRUE(parsed) << parsed.error();
  const auto& c = parsed->config;
  EXPECT_EQ(parsed->out_dir, std::filesystem::path("/tmp/pages"));
  // Number bases differ by option: 90 is read as decimal, while A3 is read as hex even without a
  // 0x prefix.
  EXPECT_EQ(c.connect_result, 90);
  EXPECT_EQ(c.model_id, 0x1300);
  EXPECT_TRUE(c.faults.garbage && c.faults.split && c.faults.heartbeat_noise);
  EXPECT_EQ(c.silent_after, 12u);
  EXPECT_EQ(c.silent_to, 0xA3);
  EXPECT_EQ(c.faults.late, 6000ms);
  EXPECT_EQ(c.hangup_after_rows, 5u);
  EXPECT_EQ(c.status_polls, 4u);
  EXPECT_EQ(c.stall_after_copies, 2u);
  EXPECT_TRUE(parsed->exit_on_stdin_eof);
  EXPECT_FALSE(parsed->help);
}

TEST(SimOptions, DefaultsAreAHealthyPrinter) {
  auto parsed = parse({});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->config.connect_result, 1);
  EXPECT_EQ(parsed->config.model_id, 0x1200);
  EXPECT_EQ(parsed->config.status_polls, 1u);
  EXPECT_FALSE(parsed->out_dir);
}

TEST(SimOptions, FirmwareImpliesTheV3PathUnlessTheResultIsGiven) {
  auto v3 = parse({"--firmware", "3.2"});
  ASSERT_TRUE(v3);
  EXPECT_EQ(v3->config.connect_result, 3);
  EXPECT_EQ(v3->config.firmware_major, 3);
  EXPECT_EQ(v3->config.firmware_minor, 2);
  // The order of the two options must not matter: an explicit 1 stands whether --firmware comes
  // before or after it. The minor part is a whole number, so 2.99 gives 99.
  for (auto args : {std::vector<std::string_view>{"--connect-result", "1", "--firmware", "2.99"},
                    std::vector<std::string_view>{"--firmware", "2.99", "--connect-result", "1"}}) {
    auto explicit_result = parse(args);
    ASSERT_TRUE(explicit_result);
    EXPECT_EQ(explicit_result->config.connect_result, 1);
    EXPECT_EQ(explicit_result->config.firmware_minor, 99);
  }
}

TEST(SimOptions, BadInputIsRefusedWithALine) {
  // Several values sit just outside a range or carry trailing text: 256 no longer fits a byte, and
  // 12000 read as hex is 73728, above 65535. The message repeats the argument as typed.
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases{
      {{"--bogus"}, "unknown option --bogus"},
      {{"--out"}, "option --out needs a value"},
      {{"--connect-result", "256"}, "invalid value for --connect-result: 256"},
      {{"--connect-result", "-1"}, "invalid value for --connect-result: -1"},
      {{"--model-id", "12000"}, "invalid value for --model-id: 12000"},
      {{"--model-id", "xyz"}, "invalid value for --model-id: xyz"},
      {{"--firmware", "3"}, "invalid value for --firmware: 3"},
      {{"--firmware", "3.x"}, "invalid value for --firmware: 3.x"},
      {{"--status-polls", "0"}, "invalid value for --status-polls: 0"},
      {{"--late-ms", "5s"}, "invalid value for --late-ms: 5s"},
  };
  for (const auto& [args, error] : cases) {
    auto parsed = parse(args);
    ASSERT_FALSE(parsed) << error;
    EXPECT_EQ(parsed.error(), error);
  }
}

}  // namespace
}  // namespace labelprinter::sim
