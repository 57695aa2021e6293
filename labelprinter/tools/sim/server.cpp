#include "sim/server.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <system_error>

#include "labelprinter/png.hpp"
#include "labelprinter/raster.hpp"
#include "sim/answer_shaper.hpp"
#include "sim/printer_sim.hpp"
#include "sim/pseudo_terminal.hpp"

namespace labelprinter::sim {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct PendingWrite {
  SteadyClock::time_point due;
  Bytes bytes;
};

// Counts the hosts that have the slave open, from inotify open/close events
// on the slave device. Best effort: without inotify the count stays unknown
// and stale answers are simply not discarded.
class HostWatch {
 public:
  explicit HostWatch(const std::string& path) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && ::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~HostWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  HostWatch(const HostWatch&) = delete;
  HostWatch& operator=(const HostWatch&) = delete;

  int fd() const { return fd_; }
  // Whether anyone is there to read answers (always assumed without inotify).
  bool has_host() const { return fd_ < 0 || open_count_ > 0; }

  // Reads pending events; true when the port went from no host to a host or
  // back. A host that opens the port twice (a probe, say) and closes one of
  // the two is still the same host.
  bool host_changed() {
    bool changed = false;
    alignas(inotify_event) std::array<char, 4096> buffer;
    for (;;) {
      const auto got = ::read(fd_, buffer.data(), buffer.size());
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        if (event->mask & IN_OPEN) {
          changed |= open_count_ == 0;
          ++open_count_;
        } else if ((event->mask & IN_CLOSE) && open_count_ > 0) {
          --open_count_;
          changed |= open_count_ == 0;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return changed;
  }

 private:
  int fd_ = -1;
  int open_count_ = 0;  // host descriptions open on the slave, ours excluded
};

void report_violations(const PrinterSim& sim, std::size_t& reported) {
  const auto& all = sim.violations();
  for (; reported < all.size(); ++reported)
    std::fprintf(stderr, "error: protocol violation: %s\n", all[reported].c_str());
}

// `saved` counts the pages of the whole session, which numbers them.
bool save_pages(PrinterSim& sim, const ProgramOptions& options, std::size_t& saved) {
  bool ok = true;
  for (const auto& page : sim.take_pages()) {
    const auto number = ++saved;
    std::string where = "-";
    if (options.out_dir) {
      const auto path = *options.out_dir / ("page-" + std::to_string(number) + ".png");
      auto written = save_png(path, to_rgba(page));
      if (written) {
        where = path.string();
      } else {
        std::fprintf(stderr, "error: could not save %s: %s\n", path.string().c_str(),
                     written.error().message().c_str());
        ok = false;
      }
    }
    std::printf("page %zu %ux%u %s\n", number, page.width, page.height, where.c_str());
    std::fflush(stdout);
  }
  return ok;
}

}  // namespace

int serve(const ProgramOptions& options) {
  if (options.out_dir) {
    std::error_code error;
    std::filesystem::create_directories(*options.out_dir, error);
    if (error) {
      std::fprintf(stderr, "error: cannot create %s: %s\n", options.out_dir->string().c_str(), error.message().c_str());
      return 1;
    }
  }

  // Signals arrive through a descriptor so the loop never sleeps through one.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  sigprocmask(SIG_BLOCK, &stop_signals, nullptr);
  const int signal_fd = ::signalfd(-1, &stop_signals, SFD_CLOEXEC);
  if (signal_fd < 0) {
    std::fprintf(stderr, "error: signalfd: %s\n", std::strerror(errno));
    return 1;
  }
  ::signal(SIGPIPE, SIG_IGN);

  auto terminal = PseudoTerminal::open();
  if (!terminal) {
    std::fprintf(stderr, "error: cannot open a pseudo-terminal: %s\n", terminal.error().c_str());
    ::close(signal_fd);
    return 1;
  }
  HostWatch hosts(terminal->slave_path());

  std::printf("%s\n", terminal->slave_path().c_str());
  std::fflush(stdout);

  PrinterSim sim(options.config);
  AnswerShaper shaper(options.config.faults);
  std::deque<PendingWrite> pending;
  std::size_t reported = 0;
  std::size_t saved = 0;
  bool save_failed = false;
  bool stdin_open = options.exit_on_stdin_eof;

  for (;;) {
    // Answers whose host has gone (it may leave before a late answer is due)
    // would otherwise wait in the terminal for the next host.
    if (!hosts.has_host()) pending.clear();
    // Write whatever is due; a full terminal keeps the rest for later.
    const auto now = SteadyClock::now();
    bool blocked = false;
    while (!pending.empty() && pending.front().due <= now) {
      auto& front = pending.front();
      const auto written = ::write(terminal->master(), front.bytes.data(), front.bytes.size());
      if (written < 0) {
        if (errno == EAGAIN || errno == EINTR) {
          blocked = true;
          break;
        }
        std::fprintf(stderr, "error: writing to %s: %s\n", terminal->slave_path().c_str(), std::strerror(errno));
        pending.clear();
        break;
      }
      front.bytes.erase(front.bytes.begin(), front.bytes.begin() + written);
      if (front.bytes.empty()) pending.pop_front();
    }

    int timeout_ms = -1;
    if (!pending.empty() && !blocked) {
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(pending.front().due - SteadyClock::now());
      timeout_ms = static_cast<int>(std::max<std::int64_t>(0, wait.count()));
    }

    std::array<pollfd, 4> fds{};
    fds[0] = {terminal->master(), static_cast<short>(POLLIN | (blocked ? POLLOUT : 0)), 0};
    fds[1] = {signal_fd, POLLIN, 0};
    fds[2] = {hosts.fd(), POLLIN, 0};
    fds[3] = {stdin_open ? STDIN_FILENO : -1, POLLIN, 0};
    if (::poll(fds.data(), fds.size(), timeout_ms) < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "error: poll: %s\n", std::strerror(errno));
      break;
    }
    if (fds[1].revents & POLLIN) break;
    if (fds[3].revents & (POLLIN | POLLHUP | POLLERR)) {
      std::array<char, 256> sink;
      const auto got = ::read(STDIN_FILENO, sink.data(), sink.size());
      if (got <= 0) break;
    }
    // A host came or went: answers meant for an earlier host must not reach
    // the next one.
    if ((fds[2].revents & POLLIN) && hosts.host_changed()) {
      pending.clear();
      terminal->discard_unread_output();
    }
    if (fds[0].revents & POLLIN) {
      std::array<std::uint8_t, 4096> buffer;
      const auto got = ::read(terminal->master(), buffer.data(), buffer.size());
      if (got > 0) {
        const auto arrived = SteadyClock::now();
        auto answers = sim.feed(std::span(buffer.data(), static_cast<std::size_t>(got)));
        // Answers go out in request order even when an earlier one is late.
        auto previous = pending.empty() ? arrived : std::max(arrived, pending.back().due);
        bool first = true;
        for (auto& chunk : shaper.shape(answers)) {
          const auto due = first ? std::max(arrived + chunk.delay, previous) : previous + chunk.delay;
          first = false;
          previous = due;
          pending.push_back({due, std::move(chunk.bytes)});
        }
        report_violations(sim, reported);
        if (!save_pages(sim, options, saved)) save_failed = true;
        if (sim.hung_up()) {
          terminal->close();
          break;
        }
      }
    }
  }

  sim.end_session();
  report_violations(sim, reported);
  ::close(signal_fd);
  return (sim.violations().empty() && !save_failed) ? 0 : 1;
}

}  // namespace labelprinter::sim
