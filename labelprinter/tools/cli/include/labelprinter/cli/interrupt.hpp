// Ctrl-C and SIGTERM (on Windows: Ctrl-C, Ctrl-Break and closing the
// console) as a request to stop the running job, instead of the end of the
// process: a job stopped this way still tells the printer to end it before
// the tool exits. One at a time per process.
#pragma once

#include <stop_token>

namespace labelprinter::cli {

class InterruptStop {
 public:
  // Must be made before any other thread starts (POSIX: the threads inherit
  // the blocked signals, and only this one's watcher takes them).
  InterruptStop();
  // Puts the default handling back; a signal that came meanwhile stays
  // recorded in interrupted().
  ~InterruptStop();
  InterruptStop(const InterruptStop&) = delete;
  InterruptStop& operator=(const InterruptStop&) = delete;

  // Requested at the first interrupt.
  std::stop_token token() const;
  bool interrupted() const { return token().stop_requested(); }
};

// The exit status of a tool stopped by an interrupt, as shells report a
// process that SIGINT ended.
inline constexpr int kInterruptedExitCode = 130;

}  // namespace labelprinter::cli
