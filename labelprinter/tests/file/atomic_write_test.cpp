// Replacing a file: all of the new content or all of the old, never a mix,
// and nothing left beside it.
#include "labelprinter/file_write.hpp"
#include "labelprinter/png.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dlfcn.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace labelprinter {
namespace {

namespace fs = std::filesystem;

// Each test saves into a scratch folder named after the process id, then checks the bytes, the
// mode or what else lies in the folder. Some change state of the whole process (umask, file size
// limit, signal handler) and put it back, so they must not run beside other tests in one process.
// The last test relies on the fsync defined here, which records each flushed descriptor in a
// global list before passing the call on.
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
  // The order is the file system's, unsorted, so the tests compare lists of at most one name, or
  // just the count.
  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path dir;
};

TEST_F(AtomicWrite, ReplacesTheWholeFileWithTheUsualPermissions) {
  const fs::path target = dir / "a.txt";
  std::ofstream(target, std::ios::binary) << "a much longer previous content";
  ASSERT_TRUE(write_file_atomically(target, std::string_view("new")));
  EXPECT_EQ(content(target), "new");
  EXPECT_EQ(files(), std::vector<std::string>{"a.txt"});
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(write_file_atomically(target, std::string_view("")));
  ::umask(mask);
  struct stat info {};
  // Checked before the content, as content() gives "" for a missing file too.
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
  // Only the soft limit drops: an ordinary user may raise it again up to the hard limit, but could
  // not raise a lowered hard limit.
  tiny.rlim_cur = 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  // The text is 21 bytes, so a first write can store 8 and only a later one fail. The result is
  // checked after the limit is restored, as a failing ASSERT leaves the test at once.
  const auto written = write_file_atomically(target, std::string_view("more than eight bytes"));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);

  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(), std::make_error_code(std::errc::file_too_large).message());
  EXPECT_EQ(content(target), "old");
  EXPECT_EQ(files(), std::vector<std::string>{"a.txt"});

  const auto missing = write_file_atomically(dir / "no-such-folder" / "a.txt", std::string_view("x"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "cannot create a file in " + (dir / "no-such-folder").string() + ": " +
                                         std::make_error_code(std::errc::no_such_file_or_directory).message());
}

TEST_F(AtomicWrite, WritesThroughSymbolicLinksToTheFinalFileInItsOwnFolder) {
  fs::create_directories(dir / "real");
  std::ofstream(dir / "real" / "last.txt", std::ios::binary) << "old";
  // A relative link target is resolved from the link's own folder, here dir, not from the working
  // directory.
  fs::create_symlink("real/last.txt", dir / "hop");
  fs::create_symlink("hop", dir / "link.txt");  // link -> link -> file
  ASSERT_TRUE(write_file_atomically(dir / "link.txt", std::string_view("new")));
  // A rename onto the link's own name would replace the link with a regular file.
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_TRUE(fs::is_symlink(dir / "hop"));
  EXPECT_EQ(content(dir / "real" / "last.txt"), "new");
  EXPECT_EQ(files().size(), 3u);  // nothing left beside the links
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);

  // A link to a file not made yet makes it.
  fs::create_symlink("real/new.txt", dir / "dangling");
  ASSERT_TRUE(write_file_atomically(dir / "dangling", std::string_view("made")));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
  EXPECT_EQ(content(dir / "real" / "new.txt"), "made");
}

TEST_F(AtomicWrite, KeepsTheModeAndOwnerOfTheFileItReplaces) {
  // With this mask a plainly created file gets 0666 & ~022 = 0644, which is none of the modes
  // below, so a match means the old mode was carried over.
  const mode_t mask = ::umask(022);
  for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0604)}) {
    const fs::path target = dir / "child.png";
    fs::remove(target);
    std::ofstream(target, std::ios::binary) << "old";
    fs::permissions(target, mode);
    ASSERT_TRUE(write_file_atomically(target, std::string_view("new")));
    EXPECT_EQ(fs::status(target).permissions(), mode);
  }
  ::umask(mask);
  if (::geteuid() == 0) {  // only root can give a file away
    const fs::path target = dir / "theirs.txt";
    std::ofstream(target, std::ios::binary) << "old";
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(write_file_atomically(target, std::string_view("new")));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
  }
}

TEST_F(AtomicWrite, SavesAnyNameTheFileSystemTakes) {
  // File names commonly end at 255 bytes, so a temporary named by adding to the target's name
  // would fail at 255, and with six more characters already at 250.
  for (const std::size_t length : {1u, 200u, 250u, 255u}) {
    const fs::path target = dir / std::string(length, 'n');
    ASSERT_TRUE(write_file_atomically(target, std::string_view("x"))) << length;
    EXPECT_EQ(content(target), "x");
    fs::remove(target);
  }
  EXPECT_TRUE(files().empty());
}

// The driver saves its PNGs (simulator pages, labels) with the same writer.
TEST_F(AtomicWrite, SavingAPngKeepsLinksAndAPrivateMode) {
  fs::create_directories(dir / "real");
  std::ofstream(dir / "real" / "page.png", std::ios::binary) << "old";
  fs::permissions(dir / "real" / "page.png", fs::perms(0600));
  fs::create_symlink("real/page.png", dir / "page.png");
  ASSERT_TRUE(save_png(dir / "page.png", RgbaImage(2, 2)));
  EXPECT_TRUE(fs::is_symlink(dir / "page.png"));
  // A PNG starts with a non-ASCII byte, then these three letters.
  EXPECT_EQ(content(dir / "real" / "page.png").substr(1, 3), "PNG");
  EXPECT_EQ(fs::status(dir / "real" / "page.png").permissions(), fs::perms(0600));
}

}  // namespace

// Which descriptors were flushed, and whether each was a folder: the writer is
// linked statically, so this definition stands in for the C library's.
std::vector<bool> flushed_folders;
extern "C" int fsync(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) == 0) flushed_folders.push_back(S_ISDIR(info.st_mode));
  // RTLD_NEXT finds the C library's function behind this one; calling fsync by name here would
  // recurse without end.
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  return real(fd);
}

namespace {

TEST_F(AtomicWrite, FlushesTheFileThenItsFolderSoTheRenameLasts) {
  // Saves of earlier tests in the same process may have added to the list.
  flushed_folders.clear();
  ASSERT_TRUE(write_file_atomically(dir / "a.txt", std::string_view("new")));
  // One flush of the file, then one of its folder. Were the rename to reach the disk before the
  // data, a power cut could leave the name on an incomplete file.
  EXPECT_EQ(flushed_folders, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace labelprinter
