// Replacing a file: all of the new content or all of the old, never a mix,
// and nothing left beside it.
#include "files/atomic_write.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tovira {
namespace {

namespace fs = std::filesystem;

// Calls write_file_atomically on real files, then compares the target's content and the folder's
// listing to see that no helper file remains. The folder is named after the process id, which can
// come round again, so SetUp first removes what an interrupted run may have left. The listing has
// no fixed order, which is harmless while one file is expected.
class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("atomic-write-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string content(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path dir;
};

TEST_F(AtomicWrite, ReplacesTheWholeFileWithTheUsualPermissions) {
  const fs::path target = dir / "a.txt";
  // The old content is longer than the new, so a tail left over from it would show.
  std::ofstream(target, std::ios::binary) << "a much longer previous content";
  ASSERT_TRUE(write_file_atomically(target, std::string_view("new")));
  EXPECT_EQ(content(target), "new");
  EXPECT_EQ(files(), std::vector<std::string>{"a.txt"});
  // A fixed umask makes the expected mode independent of the caller's: 0666 without 022 is 0644.
  // The old mask returns before the mode is checked.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(write_file_atomically(target, std::string_view("")));
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_EQ(content(target), "");
}

TEST_F(AtomicWrite, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
  const fs::path target = dir / "a.txt";
  std::ofstream(target, std::ios::binary) << "old";
  // Writes beyond 8 bytes fail (EFBIG), as on a full disk; works even as root.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit tiny = saved;
  // The text written below has 21 bytes. Only the soft limit drops, so it can be raised again.
  tiny.rlim_cur = 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const auto written = write_file_atomically(target, std::string_view("more than eight bytes"));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);

  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), std::errc::file_too_large);
  EXPECT_EQ(content(target), "old");
  EXPECT_EQ(files(), std::vector<std::string>{"a.txt"});

  // A missing parent folder is reported, not created.
  const auto missing = write_file_atomically(dir / "no-such-folder" / "a.txt", std::string_view("x"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace tovira
