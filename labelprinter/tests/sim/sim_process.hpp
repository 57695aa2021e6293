// Starts the labelprinter-sim program for a test and reads its standard
// output; the process is killed and reaped if the test ends early.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace labelprinter::sim::testing {

using namespace std::chrono_literals;

class SimProcess {
 public:
  // The write end goes to the child as its standard output. dup2 clears close-on-exec on the copy,
  // while both original descriptors close by themselves in the child.
  explicit SimProcess(std::vector<std::string> args) {
    int out[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> all{LABELPRINTER_SIM_PATH};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of `all`, so they are taken only after the last insert,
    // which could move the strings.
    std::vector<char*> argv;
    for (auto& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent has closed its own copy of the write end by now; with it open, read_line would
    // never see end of output after the program exits.
    stdout_ = out[0];
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) pid_ = -1;
  }
  // SIGKILL cannot be caught, so the waitpid that follows does not hang on a program that ignores
  // SIGTERM. After wait_exit has reaped the program, pid_ is -1 and this step is skipped.
  ~SimProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) ::close(stdout_);
  }

  // One line of the program's standard output, without the newline.
  std::optional<std::string> read_line(std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      // Buffered text is searched before the clock is checked, so a line that came in together
      // with an earlier one is returned without waiting.
      if (auto end = pending_.find('\n'); end != std::string::npos) {
        auto line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left <= 0ms) return std::nullopt;
      pollfd fd{stdout_, POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[256];
      const auto got = ::read(stdout_, buffer, sizeof buffer);
      if (got <= 0) return std::nullopt;
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  // The exit status once the program has ended by itself (-1: still running after the limit).
  int wait_exit(std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      const auto done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        // A death by signal is reported the way shells do it, for example 128 + 15 = 143 for
        // SIGTERM.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      ::usleep(10'000);
    }
    return -1;
  }

  int terminate() {
    ::kill(pid_, SIGTERM);
    return wait_exit();
  }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  // Output read past the last returned line, kept for the next read_line call.
  std::string pending_;
};

}  // namespace labelprinter::sim::testing
