// What a save refuses, and what it does not: an existing file is never
// written in place, a read-only file is not replaced, a pipe or a device
// fails at once, and a folder that cannot be read is still saved into.
// Permissions bind only a user who is not root: scripts/test-nonroot.sh runs
// these as nobody too.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "labelprinter/file_write.hpp"
#include "scratch.hpp"

namespace labelprinter {
namespace {

using namespace file_test;
using namespace std::chrono_literals;

using SaveRefusals = ScratchFolder;

// A folder that takes no new file for whoever runs the test: mode 0555, or
// for root (who ignores modes) the immutable flag. The reason the system
// gives for each.
class LockedFolder {
 public:
  explicit LockedFolder(const fs::path& folder)
      : folder_(folder), immutable_(::geteuid() == 0 ? ImmutableFolder::make(folder) : std::nullopt) {
    if (::geteuid() == 0) {
      reason_ = std::make_error_code(std::errc::operation_not_permitted).message();
    } else {
      fs::permissions(folder, fs::perms(0555));
      reason_ = std::make_error_code(std::errc::permission_denied).message();
    }
  }
  ~LockedFolder() { unlock(); }
  void unlock() {
    immutable_.reset();
    fs::permissions(folder_, fs::perms(0755));
  }
  // False where root cannot set the flag (a file system without it, or no
  // CAP_LINUX_IMMUTABLE).
  bool locked() const { return ::geteuid() != 0 || immutable_.has_value(); }
  const std::string& reason() const { return reason_; }

 private:
  fs::path folder_;
  std::optional<ImmutableFolder> immutable_;
  std::string reason_;
};

// Writing over the old file in place would lose it to a full disk or a kill
// midway: the save is refused instead, naming the folder.
TEST_F(SaveRefusals, AFolderThatTakesNoNewFileRefusesTheSaveAndTheOldFileStaysWhole) {
  const fs::path locked = dir / "locked";
  fs::create_directories(locked);
  put(locked / "open.txt", "a longer old content");
  LockedFolder lock(locked);
  if (!lock.locked()) GTEST_SKIP() << "root cannot make a folder immutable here";

  const auto replaced = write_file_atomically(locked / "open.txt", std::string_view("new"));
  const auto created = write_file_atomically(locked / "new.txt", std::string_view("new"));
  lock.unlock();

  const std::string expected =
      "cannot create a file in " + locked.string() + ": " + lock.reason() + "; save it in another folder";
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().message(), expected);
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().message(), expected);
  EXPECT_EQ(content(locked / "open.txt"), "a longer old content");
  EXPECT_EQ(names_in(locked), std::vector<std::string>{"open.txt"});
}

// As a shell or an editor would: a file without write permission is not
// replaced, whoever owns it, and keeps its content and mode.
TEST_F(SaveRefusals, AReadOnlyFileIsRefusedAndKeepsItsContentAndMode) {
  for (const fs::perms mode : {fs::perms(0444), fs::perms(0400), fs::perms(0555), fs::perms(0500)}) {
    const fs::path target = dir / "child.png";
    put(target, "old");
    fs::permissions(target, mode);
    const auto saved = write_file_atomically(target, std::string_view("new"));
    ASSERT_FALSE(saved) << static_cast<int>(mode);
    EXPECT_EQ(saved.error().message(), target.string() + " is read-only; save it under another name");
    EXPECT_EQ(content(target), "old");
    EXPECT_EQ(fs::status(target).permissions(), mode);
    EXPECT_EQ(files(), std::vector<std::string>{"child.png"});
    fs::remove(target);
  }
}

// The window saves on its user-interface thread: opening a pipe to write
// would block it until somebody reads. Nothing but a regular file is written,
// in a folder that takes new files or not.
TEST_F(SaveRefusals, WhatIsNotARegularFileFailsAtOnce) {
  const fs::path locked = dir / "locked";
  fs::create_directories(locked);
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0666), 0);
  ASSERT_EQ(::mkfifo((locked / "pipe.png").c_str(), 0666), 0);
  fs::create_symlink("pipe.png", dir / "linked.png");
  fs::create_directories(dir / "folder.png");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (dir / "socket.png").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  struct Case {
    fs::path path;
    std::string error;
  };
  const Case cases[] = {
      {dir / "pipe.png", (dir / "pipe.png").string() + " is not a regular file"},
      {locked / "pipe.png", (locked / "pipe.png").string() + " is not a regular file"},
      {dir / "linked.png", (dir / "pipe.png").string() + " is not a regular file"},
      {dir / "socket.png", (dir / "socket.png").string() + " is not a regular file"},
      {dir / "folder.png", (dir / "folder.png").string() + " is a folder"},
  };
  LockedFolder lock(locked);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const ChildOutcome outcome = run_in_child(
        [&](int out) {
          const auto saved = write_file_atomically(c.path, std::string_view("new"));
          report(out, saved ? std::string("saved") : saved.error().message());
          return 0;
        },
        5s);
    ASSERT_TRUE(outcome.finished) << "the save blocked";
    EXPECT_EQ(outcome.report, c.error);
  }
  lock.unlock();
  ::close(listener);
  EXPECT_TRUE(fs::is_fifo(dir / "pipe.png"));
  EXPECT_TRUE(fs::is_fifo(locked / "pipe.png"));
  EXPECT_TRUE(fs::is_socket(dir / "socket.png"));
  EXPECT_EQ(files(), (std::vector<std::string>{"folder.png", "linked.png", "locked", "pipe.png", "socket.png"}));
}

// Mode 0333: new files may be made but the folder cannot be opened to flush
// it. The file was replaced: that is a save, not a failure.
TEST_F(SaveRefusals, AFolderThatCannotBeReadIsSavedIntoWithoutItsFlush) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder; scripts/test-nonroot.sh runs this as nobody";
  const fs::path hidden = dir / "hidden";
  fs::create_directories(hidden);
  put(hidden / "a.txt", "old");
  fs::permissions(hidden, fs::perms(0333));
  const auto replaced = write_file_atomically(hidden / "a.txt", std::string_view("new"));
  const auto created = write_file_atomically(hidden / "b.txt", std::string_view("made"));
  fs::permissions(hidden, fs::perms(0755));

  EXPECT_TRUE(replaced) << replaced.error().message();
  EXPECT_TRUE(created) << created.error().message();
  EXPECT_EQ(content(hidden / "a.txt"), "new");
  EXPECT_EQ(content(hidden / "b.txt"), "made");
  EXPECT_EQ(names_in(hidden), (std::vector<std::string>{"a.txt", "b.txt"}));
}

}  // namespace
}  // namespace labelprinter
