/*
 * Checks saving and opening a record on disk: the bytes written, the round trip, and the sentence
 * each failure gives. The fixture gives every test an empty folder, where put writes raw bytes and
 * content reads them back, so files are made and judged without the record library. expect_reason
 * serves the failures whose wording comes partly from the system; the other refusals are compared
 * word for word.
 */
#include "record/record_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "labelprinter/path_text.hpp"
#include "record_fixtures.hpp"

namespace tovira {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using record_test::ana_lee;
using record_test::kAnaLeeText;

class RecordFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder carries the test's name, so tests run side by side do not share files; test names
    // must stay unique within this fixture.
    folder = fs::temp_directory_path() / (std::string("record-test-") + test->name());
    // Clears what a run that stopped before TearDown left behind.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path put(const std::string& name, const std::string& bytes) {
    const fs::path path = folder / name;
    // Binary mode keeps line feeds as given on Windows too. The temporary stream closes at the end
    // of the statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string content(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  fs::path folder;
};

TEST_F(RecordFile, SavesTheEncodingAndOpensItAgain) {
  ChildInfo info = ana_lee();
  info.first_name = "Zoë 👨‍👩‍👧";
  // Edge spaces, a line feed, a tab and a backslash: each would be lost or misread if written to a
  // line unescaped.
  info.health_notes = " Asthma\n\tinhaler \\ in bag ";
  info.date_of_birth.reset();
  // A name beyond ASCII, as a parent may type it.
  const fs::path path = folder / labelprinter::path_from_utf8("Zoë's record.txt");

  ASSERT_TRUE(save_record(path, ana_lee()).has_value());
  EXPECT_EQ(content(path), kAnaLeeText);
  const auto saved = save_record(path, info);  // over the first
  ASSERT_TRUE(saved.has_value()) << saved.error().message();
  const auto opened = open_record(path);
  ASSERT_TRUE(opened.has_value()) << opened.error().message();
  EXPECT_EQ(*opened, info);
}

TEST_F(RecordFile, RefusedSaveLeavesTheOldFile) {
  const fs::path path = folder / "ana.txt";
  ASSERT_TRUE(save_record(path, ana_lee()).has_value());
  ChildInfo bad_date = ana_lee();
  bad_date.date_of_birth = 2019y / std::chrono::February / 29d;
  ChildInfo huge = ana_lee();
  // The notes alone fill the limit, so the header and keys push the record past it.
  huge.health_notes = std::string(kMaxRecordBytes, 'a');

  for (const ChildInfo& info : {bad_date, huge}) {
    EXPECT_FALSE(save_record(path, info).has_value());
    EXPECT_EQ(content(path), kAnaLeeText);
  }
  EXPECT_EQ(fs::directory_iterator(folder)->path(), path);  // nothing left beside it
}

// The file library's reason, whose wording is the system's, inside the
// record's own sentence.
void expect_reason(const RecordError& error, std::string_view prefix, std::string_view reason_end) {
  EXPECT_TRUE(error.message().starts_with(prefix)) << error.message();
  EXPECT_TRUE(error.message().ends_with(std::string(reason_end) + ".")) << error.message();
  // Some reason must stand between the two parts: with the 25 characters of "Could not open the
  // file: " and an empty ending, the message needs at least 27.
  EXPECT_GT(error.message().size(), prefix.size() + reason_end.size() + 1) << error.message();
}

TEST_F(RecordFile, SaveFailuresNameTheCause) {
  const auto into_missing_folder = save_record(folder / "gone" / "ana.txt", ana_lee());
  ASSERT_FALSE(into_missing_folder.has_value());
  expect_reason(into_missing_folder.error(), "Could not save the record: cannot create a file in ", "");

  const auto onto_folder = save_record(folder, ana_lee());
  ASSERT_FALSE(onto_folder.has_value());
  expect_reason(onto_folder.error(), "Could not save the record: ", " is a folder");
}

TEST_F(RecordFile, RefusesBadFilesWithOneSentence) {
  const std::string golden = kAnaLeeText;
  const std::string not_a_record = "This file is not a Tovira QR record.";
  const std::string too_large = "This file is too large to be a Tovira QR record.";
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  const std::vector<Case> cases{
      {"truncated in the first line", golden.substr(0, 10), not_a_record},
      {"truncated after a field", golden.substr(0, golden.find("eyes:")),
       "This record is damaged: the field eyes is missing."},
      {"truncated in a value", golden.substr(0, golden.find("brown") + 2),
       "This record is damaged: it ends in the middle of line 11."},
      {"truncated before the last line feed", golden.substr(0, golden.size() - 1),
       "This record is damaged: it ends in the middle of line 21."},
      {"newer version", "tovira-qr-record 3\n" + golden.substr(golden.find('\n') + 1),
       "This record was saved by a newer version of Tovira QR."},
      {"another format", "BEGIN:VCARD\nVERSION:3.0\nFN:Ana Lee\nEND:VCARD\n", not_a_record},
      {"PNG image", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 29), not_a_record},
      {"invalid UTF-8", golden.substr(0, golden.find("Springfield")) + "Springfi\xC3\x28ld\nstate: IL\nzip: 62701\n",
       "This record is damaged: line 19 is not valid UTF-8 text."},
      {"exactly the limit, not a record", std::string(kMaxRecordBytes, 'x'), not_a_record},
      {"one byte over the limit", golden + std::string(kMaxRecordBytes + 1 - golden.size(), 'x'), too_large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto opened = open_record(put("bad.txt", c.bytes));
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().message(), c.message);
  }
}

TEST_F(RecordFile, RefusesATenMegabyteFile) {
  // Ten megabytes of zeros, as a video or a disk image picked by mistake.
  const fs::path path = folder / "video.mp4";
  { std::ofstream(path, std::ios::binary); }
  // resize_file needs an existing file, hence the empty one made and closed above; the added bytes
  // read as zeros.
  fs::resize_file(path, 10u * 1024 * 1024);
  const auto opened = open_record(path);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().message(), "This file is too large to be a Tovira QR record.");
}

TEST_F(RecordFile, OpenFailuresNameTheCause) {
  // A path with no file and a path that is a folder; the system words the reason, so only the
  // frame around it is checked.
  for (const fs::path& path : {folder / "nobody.txt", folder}) {
    SCOPED_TRACE(labelprinter::path_to_utf8(path));
    const auto opened = open_record(path);
    ASSERT_FALSE(opened.has_value());
    expect_reason(opened.error(), "Could not open the file: ", "");
  }
}

}  // namespace
}  // namespace tovira
