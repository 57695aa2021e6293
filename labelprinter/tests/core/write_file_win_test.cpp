// Saving on Windows: the file is replaced whole through a temporary that its
// save holds open; a read-only file or a device name is refused; the
// temporaries of saves killed midway go with the next save, those of running
// saves stay.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "labelprinter/file_write.hpp"
#include "labelprinter/path_text.hpp"

namespace labelprinter {
namespace {

namespace fs = std::filesystem;

// Each test saves through write_file_atomically into a scratch folder named after the process,
// then compares the returned error, the bytes on disk and the folder's listing. The folder is
// emptied before a test and removed after it, so the listing holds only what that test and its
// saves put there. Names are made from wide strings, listed back as UTF-8 and sorted, so that a
// whole list can be compared.
class WriteFileWin : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("write-file-win-" + std::to_string(::GetCurrentProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // Windows can refuse to delete a read-only file, and one test leaves such a file behind.
    for (const auto& entry : fs::directory_iterator(dir))
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(dir);
  }
  std::string content(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(path_to_utf8(entry.path().filename()));
    // Directory order is unspecified. By bytes '.' sorts before letters and capitals before small
    // ones, so "Zoë.png" comes before "new.png".
    std::ranges::sort(names);
    return names;
  }
  fs::path dir;
};

TEST_F(WriteFileWin, ReplacesTheFileWholeAndLeavesNothingBeside) {
  const fs::path target = dir / L"Zoë.png";
  std::ofstream(target, std::ios::binary) << "a much longer previous content";
  ASSERT_TRUE(write_file_atomically(target, std::string_view("new")));
  EXPECT_EQ(content(target), "new");
  ASSERT_TRUE(write_file_atomically(dir / L"new.png", std::string_view("made")));
  EXPECT_EQ(files(), (std::vector<std::string>{"Zoë.png", "new.png"}));
}

TEST_F(WriteFileWin, RefusesReadOnlyFilesFoldersAndDevices) {
  const fs::path read_only = dir / L"kept.png";
  std::ofstream(read_only, std::ios::binary) << "old";
  // Set only after the old content is written, as a read-only file cannot be opened for writing.
  ASSERT_TRUE(::SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_READONLY));
  fs::create_directories(dir / L"folder.png");
  struct Case {
    fs::path path;
    std::string error;
  };
  const Case cases[] = {
      {read_only, path_to_utf8(read_only) + " is read-only; save it under another name"},
      {dir / L"folder.png", path_to_utf8(dir / L"folder.png") + " is a folder"},
      {dir / L"com5.png", path_to_utf8(dir / L"com5.png") + " is not a regular file"},
      {L"NUL", "NUL is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const auto saved = write_file_atomically(c.path, std::string_view("new"));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message(), c.error);
  }
  EXPECT_EQ(content(read_only), "old");
  // Neither com5.png nor a temporary may appear here: a refused save makes no file.
  EXPECT_EQ(files(), (std::vector<std::string>{"folder.png", "kept.png"}));
}

TEST_F(WriteFileWin, TemporariesOfKilledSavesGoAndThoseInUseStay) {
  // The three differ only in name. Nothing holds .tovira-ABCDEF, yet it is expected to stay, so
  // being free is not enough for a file to be swept: its name counts too.
  for (const wchar_t* name : {L".tovira-dead01", L".tovira-busy01", L".tovira-ABCDEF"})
    std::ofstream(dir / name, std::ios::binary) << "left";
  // A running save holds its temporary open, sharing it for deletion only.
  const HANDLE busy = ::CreateFileW((dir / L".tovira-busy01").c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(write_file_atomically(dir / L"a.png", std::string_view("new")));
  ::CloseHandle(busy);
  EXPECT_EQ(files(), (std::vector<std::string>{".tovira-ABCDEF", ".tovira-busy01", "a.png"}));
}

}  // namespace
}  // namespace labelprinter
