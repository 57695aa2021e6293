// A helper program started by a test: its standard output is read line by
// line; it is stopped with SIGTERM and waited for when the handle goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace ble_test {

class ChildProcess {
 public:
  // Runs argv[0] with the current environment; stderr goes to /dev/null
  // unless `keep_stderr`. nullopt when it cannot be started.
  static std::optional<ChildProcess> start(const std::vector<std::string>& argv, bool keep_stderr = true);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ~ChildProcess();

  // The next line of standard output without its newline; nullopt at end of
  // output or when none arrives in time.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);

  // SIGTERM, then waits for the exit. Returns the wait status.
  int stop();

 private:
  ChildProcess(pid_t pid, int out) : pid_(pid), out_(out) {}

  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
};

}  // namespace ble_test
