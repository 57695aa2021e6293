// What the file tests share: a scratch folder per test, a look at what a
// folder holds, a child process with a time limit (a save that blocks must
// fail the test, not hang it), and a folder that refuses new files even to
// root.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace labelprinter::file_test {

namespace fs = std::filesystem;

inline std::string content(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void put(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// The names in `folder`, sorted.
inline std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / (std::string("file-test-") + test->name() + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // Whatever a test left locked must not stop the clean-up.
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(dir, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(dir, ignored);
  }

  std::vector<std::string> files() const { return names_in(dir); }

  fs::path dir;
};

// What a child process reported through its pipe, and how it ended.
struct ChildOutcome {
  bool finished = false;  // false: still running at the limit, then killed
  int exit_code = -1;
  std::string report;
};

// Runs `body` in a forked child, which writes its findings to the descriptor
// it is given; waits at most `limit`.
inline ChildOutcome run_in_child(const std::function<int(int report)>& body, std::chrono::milliseconds limit) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    const int code = body(pipe_fds[1]);
    ::close(pipe_fds[1]);
    ::_exit(code);
  }
  ::close(pipe_fds[1]);
  ChildOutcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ::close(pipe_fds[0]);
      return outcome;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  outcome.finished = true;
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    outcome.report.append(buffer, static_cast<std::size_t>(got));
  ::close(pipe_fds[0]);
  return outcome;
}

inline void report(int fd, std::string_view text) { (void)!::write(fd, text.data(), text.size()); }

// A folder flagged immutable: no entry may be added, removed or renamed in
// it, by root either, while its files can still be written. Root ignores
// permissions, so this is how a test run by root gets a folder that takes
// no new file. Cleared when it goes.
class ImmutableFolder {
 public:
  static std::optional<ImmutableFolder> make(const fs::path& folder) {
    ImmutableFolder made(folder);
    if (!made.set(true)) return std::nullopt;
    return made;
  }
  ImmutableFolder(ImmutableFolder&& other) noexcept : folder_(std::move(other.folder_)) { other.folder_.clear(); }
  ImmutableFolder& operator=(ImmutableFolder&&) = delete;
  ~ImmutableFolder() {
    if (!folder_.empty()) (void)set(false);
  }

 private:
  explicit ImmutableFolder(fs::path folder) : folder_(std::move(folder)) {}
  bool set(bool on) const {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }
  fs::path folder_;
};

}  // namespace labelprinter::file_test
