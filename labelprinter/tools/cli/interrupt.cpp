#include "labelprinter/cli/interrupt.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <time.h>

#include <thread>
#endif

namespace labelprinter::cli {
namespace {

std::stop_source& interrupts() {
  static std::stop_source source;
  return source;
}

#ifdef _WIN32

// Runs on a thread of its own that Windows starts for the event.
BOOL WINAPI on_console_event(DWORD) {
  interrupts().request_stop();
  return TRUE;  // handled: the job ends first, then the tool
}

#else

sigset_t interrupt_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// Takes the blocked signals as they come; a thread, not a handler, so the
// stop request (which may lock and run callbacks) is made outside a signal
// handler. Looks at its own stop every 100 ms.
std::jthread& watcher() {
  static std::jthread thread;
  return thread;
}

#endif

}  // namespace

InterruptStop::InterruptStop() {
#ifdef _WIN32
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
#else
  const sigset_t set = interrupt_signals();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  watcher() = std::jthread([set](std::stop_token stop) {
    const timespec period{0, 100'000'000};
    while (!stop.stop_requested()) {
      if (::sigtimedwait(&set, nullptr, &period) > 0) interrupts().request_stop();
    }
  });
#endif
}

InterruptStop::~InterruptStop() {
#ifdef _WIN32
  ::SetConsoleCtrlHandler(on_console_event, FALSE);
#else
  watcher() = std::jthread();  // stops and joins the watcher
  const sigset_t set = interrupt_signals();
  // Interrupts that came after the watcher's last look are taken here, not
  // left to end the process the moment they are unblocked.
  const timespec none{0, 0};
  while (::sigtimedwait(&set, nullptr, &none) > 0) interrupts().request_stop();
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
#endif
}

std::stop_token InterruptStop::token() const { return interrupts().get_token(); }

}  // namespace labelprinter::cli
