// Ctrl-C (or SIGTERM) during `tovira-qr print`, as a process against
// labelprinter-sim: the job under way ends on the printer (the simulator
// reports a job left open as a violation), the records after it are not
// printed, and the program says how far it got and exits with 130. The
// time limits are hang guards.
#include <gtest/gtest.h>

#include <signal.h>

#include "cli_fixture.hpp"
#include "run_tool.hpp"
#include "sim_process.hpp"

namespace tovira::cli {
namespace {

using labelprinter::cli::testing::RunningTool;
using labelprinter::sim::testing::SimProcess;
using testing::CliRun;
using testing::sibling;

TEST_F(CliRun, AnInterruptedPrintEndsTheJobOnThePrinterAndExitsWith130) {
  const auto ana = save("ana.txt", sibling("Ana"));
  const auto ben = save("ben.txt", sibling("Ben"));
  for (const int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    SimProcess sim({"--status-polls", "3"});
    const auto port = sim.read_line();
    ASSERT_TRUE(port);
    RunningTool program({"print", "--address", "usb:" + *port, "--copies", "20", ana.string(), ben.string()});
    const std::string first_count = name_of(ana) + ": 1 of 20 printed";
    EXPECT_EQ(program.read_err_line(std::chrono::seconds(15)), first_count);
    program.signal(signal_number);
    const auto run = program.finish(std::chrono::seconds(15));
    EXPECT_EQ(run.exit_code, kInterruptedExitCode);
    EXPECT_EQ(run.err, first_count + "\nerror: " + name_of(ana) + ": Print cancelled after 1 of 20 labels.\n");
    EXPECT_EQ(sim.read_line(std::chrono::milliseconds(100)), "page 1 568x354 -") << "one page, Ana's";
    EXPECT_EQ(sim.terminate(), 0);  // print end arrived
  }
}

}  // namespace
}  // namespace tovira::cli
