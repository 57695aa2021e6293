// `print` of several records against labelprinter-sim on a pseudo-terminal:
// one job per record, in order, each page scanning back to its record's
// link; a bad record among them stops everything before the first job.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixture.hpp"
#include "fast_clock.hpp"
#include "form/form_state.hpp"
#include "label/label.hpp"
#include "label/label_layout.hpp"
#include "labelprinter/png.hpp"
#include "zbar_scan.hpp"
#include "sim_process.hpp"

namespace tovira::cli {
namespace {

using labelprinter::sim::testing::SimProcess;
using testing::CliRun;
using testing::kDay;
using testing::sibling;

class CliPrint : public CliRun {
 protected:
  PrintCommand command_for(std::vector<std::filesystem::path> records, const std::string& port) const {
    PrintCommand command;
    command.records = std::move(records);
    command.address = "usb:" + port;
    return command;
  }
  tovira::testing::FastClock clock_;
};

TEST_F(CliPrint, ThreeRecordsAreThreeJobsEachScanningBackToItsLink) {
  const std::vector<ChildInfo> family{sibling("Ana"), sibling("Ben"), sibling("Cleo")};
  std::vector<std::filesystem::path> records;
  for (const ChildInfo& child : family) records.push_back(save(child.first_name + ".txt", child));
  const auto pages = dir_ / "pages";
  SimProcess sim({"--out", pages.string()});
  const auto port = sim.read_line();
  ASSERT_TRUE(port);

  ASSERT_EQ(run_print(command_for(records, *port), context(clock_)), kExitDone) << err_.str();

  std::string expected_out;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string name = name_of(records[i]);
    expected_out += "Printing " + std::to_string(i + 1) + " of 3: " + name + "\u2026\nPrinted " + name + ": 1 label.\n";
  }
  EXPECT_EQ(out_.str(), expected_out + "3 records printed.\n");
  EXPECT_EQ(err_.str(), "");
  for (std::size_t i = 0; i < family.size(); ++i) {
    const auto page = pages / ("page-" + std::to_string(i + 1) + ".png");
    EXPECT_EQ(sim.read_line(), "page " + std::to_string(i + 1) + " 568x354 " + page.string());
    EXPECT_EQ(qr_test::scan_qr_codes(page), std::vector<std::string>{build_uri(family[i], kDay)}) << family[i].first_name;
  }
  EXPECT_EQ(sim.read_line(std::chrono::milliseconds(100)), std::nullopt);  // no fourth page
  EXPECT_EQ(sim.terminate(), 0);                                           // no protocol violation
}

TEST_F(CliPrint, OneBadRecordAmongThreePrintsNothing) {
  const auto ana = save("ana.txt", sibling("Ana"));
  const auto ben = write("ben.txt", "tovira-qr-record 1\nfirst_name: Ben\n");  // cut short
  const auto cleo = save("cleo.txt", sibling("Cleo"));
  SimProcess sim({});
  const auto port = sim.read_line();
  ASSERT_TRUE(port);

  EXPECT_EQ(run_print(command_for({ana, ben, cleo}, *port), context(clock_)), kExitFailed);
  EXPECT_EQ(out_.str(), "");
  const std::string err = err_.str();
  EXPECT_TRUE(err.starts_with("error: " + name_of(ben) + ": This record is damaged: ")) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  EXPECT_EQ(sim.read_line(std::chrono::milliseconds(300)), std::nullopt);  // no page
  EXPECT_EQ(sim.terminate(), 0);                                           // no job was begun
}

// Copies print as one job per record, counted out on standard error as the
// printer reports them; the window's warning about the label goes there too.
TEST_F(CliPrint, CopiesAndWarningsOfEachJob) {
  ChildInfo unassigned = ana_lee();  // dense on 50 x 30 mm
  unassigned.first_name = "\u0378";   // and no font draws it
  const auto record = save("unassigned.txt", unassigned);
  SimProcess sim({});
  const auto port = sim.read_line();
  ASSERT_TRUE(port);
  PrintCommand command = command_for({record}, *port);
  command.copies = 2;

  ASSERT_EQ(run_print(command, context(clock_)), kExitDone) << err_.str();
  const std::string name = name_of(record);
  EXPECT_EQ(out_.str(), "Printing 1 of 1: " + name + "\u2026\nPrinted " + name + ": 2 labels.\n1 record printed.\n");
  const auto [first, last] = label_name_parts(unassigned);
  EXPECT_EQ(err_.str(), "warning: " + name + ": " + std::string(kDenseQrWarning) + "\n" + "warning: " + name + ": " +
                            missing_font_warning(LabelPreset::Mm50x30, first, last) + "\n" +
                            name + ": 1 of 2 printed\n" + name + ": 2 of 2 printed\n");
  EXPECT_EQ(sim.terminate(), 0);
}

}  // namespace
}  // namespace tovira::cli
