// Reading a file the user named must never open anything else: a device node
// or a pipe in its place is refused before it is opened, as opening one can
// act (a watchdog arms, a pipe's writer is released).
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "labelprinter/file_read.hpp"

namespace labelprinter {
namespace {

namespace fs = std::filesystem;

class ReadRegularFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("read-regular-file-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// Counts opens of one file system object, by whatever name.
class OpenWatch {
 public:
  explicit OpenWatch(const fs::path& watched) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(::inotify_add_watch(fd_, watched.c_str(), IN_OPEN), 0) << std::strerror(errno);
  }
  ~OpenWatch() { ::close(fd_); }
  int opens() {
    int count = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if ((event->mask & IN_OPEN) != 0) ++count;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return count;
  }

 private:
  int fd_;
};

TEST_F(ReadRegularFile, RefusesWhatIsNotARegularFileWithoutOpeningIt) {
  const fs::path fifo = dir / "label.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("label.png", dir / "linked.png");
  fs::create_directories(dir / "folder.png");
  struct Case {
    fs::path path;
    fs::path object;  // what the name leads to
    std::string error;
  };
  const Case cases[] = {
      {fifo, fifo, "not a regular file"},
      {dir / "linked.png", fifo, "not a regular file"},
      {dir / "folder.png", dir / "folder.png", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    OpenWatch watch(c.object);
    const auto read = read_regular_file(c.path, 1024);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message(), c.error);
    EXPECT_EQ(watch.opens(), 0);
  }
}

TEST_F(ReadRegularFile, ReadsAFileByItsNameOrThroughALink) {
  std::ofstream(dir / "a.txt", std::ios::binary) << "content";
  fs::create_symlink("a.txt", dir / "b.txt");
  for (const char* name : {"a.txt", "b.txt"}) {
    const auto read = read_regular_file(dir / name, 1024);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(std::string(read->begin(), read->end()), "content");
  }
  const auto too_large = read_regular_file(dir / "a.txt", 3);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().message(), "larger than 3 bytes");
}

}  // namespace
}  // namespace labelprinter
