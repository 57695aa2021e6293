// The commands run in the process with a fixed day: the link of the
// documented example record byte for byte, and every way a record is
// refused, one line naming its file, with nothing else done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixture.hpp"
#include "form/form_state.hpp"
#include "mailto/finder_view.hpp"
#include "record/record_format.hpp"
#include "record_fixtures.hpp"

namespace tovira::cli {
namespace {

using testing::CliRun;

// The example of docs/record-format.md, on 4 January 2027.
constexpr std::string_view kAnaLeeLink =
    "mailto:?to=pd&subject=Ana%20Lee%201%2F4%2F27&body=Ana%20Lee%0Agoes%20by%3A%20Annie%0AGirl%0Aborn%3A%204%20Mar%"
    "202018%0A42%20in%20tall%0A40.5%20lbs%0AEyes%3A%20brown%0AHair%3A%20black%0AGlasses%3A%20no%0A%0ANotes%0APeanut%"
    "20allergy%0ACarries%20an%20inhaler%0A%0Achild%20of%0ASam%20Lee%0A12%20Oak%20St%0ASpringfield%2C%20IL%2062701%0A%"
    "28555%29%20123-4567%0A%28555%29%20765-4321";

TEST_F(CliRun, LinkPrintsTheExampleRecordsLinkOnOneLine) {
  const auto path = write("ana.txt", record_test::kAnaLeeText);
  EXPECT_EQ(run_link(LinkCommand{path}, context()), kExitDone);
  EXPECT_EQ(out_.str(), std::string(kAnaLeeLink) + "\n");
  EXPECT_EQ(err_.str(), "");
}

// A version 2 record, written by hand as a parent might: the link goes to the
// family, and each phone's note stands beside its own number.
TEST_F(CliRun, LinkOfAVersionTwoRecordIsAddressedToTheFamily) {
  const auto path = write("mia.txt",
                          "tovira-qr-record 2\n"
                          "first_name: Mia\n"
                          "last_name: Chen\n"
                          "primary_phone: 503-555-0199 (dad, after 5pm)\n"
                          "alternate_phones: (grandma, 2nd floor) 503-555-0123\\n+1 503 555 0199 ext. 12\n"
                          "family_email: chen.family@example.org\n");
  EXPECT_EQ(run_link(LinkCommand{path}, context()), kExitDone);
  EXPECT_EQ(err_.str(), "");
  const std::string line = out_.str();
  ASSERT_TRUE(line.ends_with('\n')) << line;
  EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  EXPECT_TRUE(line.starts_with("mailto:chen.family@example.org?subject=Mia%20Chen%201%2F4%2F27&body=")) << line;
  const auto message = read_mailto(std::string_view(line).substr(0, line.size() - 1));
  ASSERT_TRUE(message.has_value()) << message.error();
  EXPECT_EQ(message->to, "chen.family@example.org");
  EXPECT_EQ(message->body_lines, (std::vector<std::string>{"Mia Chen", "(503) 555-0199, dad, after 5pm",
                                                           "(503) 555-0123, grandma, 2nd floor",
                                                           "(503) 555-0199 ext. 12"}));
}

// Each record the window would not make a code from, or that cannot print
// on the label, with the one sentence that says why.
struct Refusal {
  const char* what;
  std::string file;  // bytes of the record file; empty: no file at all
  std::string reason;
};

std::vector<Refusal> refusals() {
  ChildInfo nameless = ana_lee();
  nameless.first_name = nameless.last_name = nameless.nick_name = "";
  ChildInfo bad_phone = ana_lee();
  bad_phone.primary_phone = "12";
  return {
      {"missing", "", "Could not open the file: "},
      {"damaged", "tovira-qr-record 1\nfirst_name Ana\n", "This record is damaged: "},
      {"newer", "tovira-qr-record 9\n", "This record was saved by a newer version of Tovira QR."},
      {"another format", "\x89PNG\r\n", "This file is not a Tovira QR record."},
      {"no name", *encode_record(nameless), std::string(kNameMessage)},
      {"no name, bad phone", [&] {
         ChildInfo both = nameless;
         both.primary_phone = "12";
         return *encode_record(both);
       }(),
       std::string(kNameMessage) + " " + std::string(kPrimaryPhoneMessage)},
      {"bad phone", *encode_record(bad_phone), std::string(kPrimaryPhoneMessage)},
  };
}

// "error: FILE: reason…" and nothing more.
void expect_one_line_naming(const std::string& err, const std::string& file, const std::string& reason) {
  const std::string start = "error: " + file + ": " + reason;
  EXPECT_TRUE(err.starts_with(start)) << err << "\nwanted it to start with " << start;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

TEST_F(CliRun, EveryCommandRefusesABadRecordWithOneLineNamingIt) {
  for (const Refusal& refusal : refusals()) {
    SCOPED_TRACE(refusal.what);
    const auto path = dir_ / "child.txt";
    std::filesystem::remove(path);
    if (!refusal.file.empty()) write("child.txt", refusal.file);
    const auto out = dir_ / "out.png";
    const int statuses[] = {
        run_link(LinkCommand{path}, context()),
        run_export(ExportCommand{path, ExportedImage::Sticker, LabelPreset::Mm50x30, out}, context()),
        // No such port: a job that started would fail differently.
        run_print(PrintCommand{{path}, "usb:/nonexistent-port", LabelPreset::Mm50x30, 1, 3}, context()),
    };
    for (const int status : statuses) EXPECT_EQ(status, kExitFailed);
    EXPECT_EQ(out_.str(), "");
    std::istringstream lines(err_.str());
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) expect_one_line_naming(line + "\n", name_of(path), refusal.reason);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(std::filesystem::exists(out));
    err_.str("");
  }
}

// A record that makes a code too dense for the smallest label is refused
// before any job, as the print panel refuses it; other labels take it.
TEST_F(CliRun, PrintRefusesACodeTooDenseForTheLabel) {
  ChildInfo wordy = ana_lee();
  wordy.health_notes = std::string(900, 'x');
  const auto path = save("wordy.txt", wordy);
  const int status = run_print(PrintCommand{{path}, "usb:/nonexistent-port", LabelPreset::Mm25x25QrOnly, 1, 3}, context());
  EXPECT_EQ(status, kExitFailed);
  EXPECT_EQ(out_.str(), "");
  expect_one_line_naming(err_.str(), name_of(path), "This QR code is too dense to print on 25 \u00d7 25 mm; choose ");
}

// With a stop already asked for, no job starts.
TEST_F(CliRun, AStoppedPrintStartsNoJob) {
  const auto path = save("ana.txt", ana_lee());
  std::stop_source stop;
  stop.request_stop();
  const int status =
      run_print(PrintCommand{{path}, "usb:/nonexistent-port", LabelPreset::Mm50x30, 1, 3}, context(labelprinter::steady_clock(), stop.get_token()));
  EXPECT_EQ(status, kInterruptedExitCode);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "error: " + name_of(path) + ": not printed: the print was stopped\n");
}

}  // namespace
}  // namespace tovira::cli
