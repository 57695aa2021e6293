// The B1 print sequence: one encoded label, one page, `copies` copies, on a
// printer that Printer::connect has brought into a session. Written once for
// every RequestTransport; all waiting goes through a Clock.
#pragma once

#include <algorithm>
#include <optional>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "labelprinter/clock.hpp"
#include "labelprinter/commands.hpp"
#include "labelprinter/encoding.hpp"
#include "labelprinter/error.hpp"
#include "labelprinter/protocol.hpp"
#include "labelprinter/transport.hpp"

namespace labelprinter {

struct PrintOptions {
  LabelSize label_size;        // carried with the job; not read by print_b1
  std::uint16_t copies = 1;    // sent in the page size, awaited by the status poll
  std::uint8_t density = 3;    // sent unchanged
  std::uint8_t label_type = 1; // sent unchanged

  friend bool operator==(const PrintOptions&, const PrintOptions&) = default;
};

// The most copies one job prints, in the window and on the command line:
// more is a typing error, not a job.
inline constexpr std::uint16_t kMaxCopies = 99;

// Pacing and limits of the sequence.
inline constexpr std::chrono::milliseconds kPollInterval{300};
// Each page must be reported printed within this time and within
// kMaxStatusPolls polls: the first after page end, each further copy after
// the count last rose. Either limit ends the wait with the same error. A
// poll never waits past the time limit, so a slow answer cannot stretch it.
// With instant answers the poll cap fires first (120 polls, 300 ms apart:
// 36 s); from 75 ms per answer on, the time limit does. A label takes a few
// seconds to print and feed, so a job of any size that keeps printing never
// runs into them, while one that stalls is given up 45 s after its last page.
inline constexpr std::chrono::seconds kPrintFinishLimit{45};
inline constexpr std::uint32_t kMaxStatusPolls = 120;
// Print end must be acknowledged within kMaxPrintEndAttempts attempts and
// within their pacing, 60 x 300 ms; a slow answer cannot stretch this either.
inline constexpr std::uint32_t kMaxPrintEndAttempts = 60;
inline constexpr std::chrono::milliseconds kPrintEndLimit = kMaxPrintEndAttempts * kPollInterval;
// The print end that closes a job which failed or was stopped after its
// page size: short, since the user is waiting to hear that the printer has
// let go, and its own, since the job's waits may all have run out by then.
inline constexpr std::chrono::milliseconds kClosingPrintEndLimit{5000};
inline constexpr std::chrono::milliseconds kMaxRowsSettle{15000};
// Number of requests that each wait up to kResponseTimeout: the five setup
// steps and page end.
inline constexpr int kJobSteps = 6;

// The longest a job of `copies` copies can take, apart from writing the rows
// (which each transport bounds by its write time-outs): six requests of 5 s,
// the 15 s settle, 45 s for each copy and 18 s for print end (a job that
// fails instead closes with the shorter kClosingPrintEndLimit). One copy:
// 108 s; 99 copies: 75 min 33 s. Before the limits were bounded, a printer
// answering print end "not done" every 4.9 s kept a job alive for 313 s.
constexpr std::chrono::milliseconds job_time_limit(std::uint16_t copies) {
  return kJobSteps * kResponseTimeout + kMaxRowsSettle + kPrintFinishLimit * std::max<std::uint16_t>(copies, 1) +
         kPrintEndLimit;
}
inline constexpr std::chrono::milliseconds kJobTimeLimit = job_time_limit(1);
static_assert(kJobTimeLimit == std::chrono::seconds{108});

// What a caller may watch and steer while the job runs. Both are optional.
struct PrintControl {
  // Called on the printing thread with the status poll's first count of
  // printed pages and whenever it rises: pages printed so far (at most
  // `copies`), copies.
  std::function<void(std::uint16_t printed, std::uint16_t copies)> on_pages;
  // May be requested at any moment, from any thread. The job then starts no
  // further step and its current wait (a pause, an answer, the row burst)
  // ends at once. Before the page size nothing prints, and the job fails
  // with Protocol kPrintCancelledText; from the page size on, the printer
  // is first told to end the job (print end, within kClosingPrintEndLimit,
  // on real time of `clock` and the transport, which must not run out with
  // the stop), and the job fails with Protocol kPrintCancelledText only
  // once print end is acknowledged, else with kCancelNotAcknowledgedText.
  std::stop_token stop;
};

inline constexpr std::string_view kPrintCancelledText = "print cancelled";
// Followed by the closing print end's error.
inline constexpr std::string_view kCancelNotAcknowledgedText =
    "print cancelled, but the printer did not acknowledge print end: ";

// The pause between the row burst and page end: 500 ms up to 166 rows, then
// 3 ms per row, at most 15 s.
constexpr std::chrono::milliseconds rows_settle_time(std::uint16_t height) {
  return std::chrono::milliseconds{std::clamp<std::uint32_t>(3u * height, 500, kMaxRowsSettle.count())};
}

// The status answer says the page is out: code 0xB3, pages printed
// (big-endian data[0..1]) >= copies, print progress data[2] >= 100 unless
// absent, feed progress data[3] >= 100 unless absent.
bool page_complete(const Packet& status, std::uint16_t copies);

// The pages-printed count of a status answer (code 0xB3, at least 2 data
// bytes), capped at `copies`; nothing for any other answer.
std::optional<std::uint16_t> pages_printed(const Packet& status, std::uint16_t copies);

// A status answer as a user reads it: "1 of 3 printed, print progress 50 %,
// feed progress 50 %" (the progress parts only when present; the count as
// reported), or "answer 0xDB with data 01 02" / "answer 0xDB with no data"
// for anything that is not a print status.
std::string describe_status(const Packet& status, std::uint16_t copies);

// Calls pause on construction and resume on destruction, so every way out
// of a job resumes the heartbeat.
template <RequestTransport T>
class HeartbeatPause {
 public:
  explicit HeartbeatPause(T& transport) : transport_(transport) { transport_.pause_heartbeat(); }
  ~HeartbeatPause() { transport_.resume_heartbeat(); }
  HeartbeatPause(const HeartbeatPause&) = delete;
  HeartbeatPause& operator=(const HeartbeatPause&) = delete;

 private:
  T& transport_;
};

// Sends one configuration request; the answer is not examined. Any failure
// becomes Protocol "{step} failed: {inner display text}". The wait ends
// early once `stop` is requested.
template <RequestTransport T>
Result<void> send_step(T& transport, std::string_view step, const Packet& request, const std::stop_token& stop = {}) {
  auto answer = transport.send_and_wait(request, kResponseTimeout, stop);
  if (!answer) return fail(NiimbotError::protocol(std::string(step) + " failed: " + answer.error().display()));
  return {};
}

namespace detail {

// What is left of `limit` since `start`, never negative, in milliseconds.
inline std::chrono::milliseconds remaining(Clock& clock, Clock::time_point start, std::chrono::milliseconds limit) {
  const auto left = std::chrono::floor<std::chrono::milliseconds>(start + limit - clock.now());
  return std::max(left, std::chrono::milliseconds{0});
}

// False when `stop` cut the pause short.
inline bool pause(Clock& clock, std::chrono::milliseconds duration, const std::stop_token& stop) {
  if (duration <= std::chrono::milliseconds{0}) return !stop.stop_requested();
  return clock.wait_for(duration, stop);
}

inline std::unexpected<NiimbotError> cancelled() { return fail(NiimbotError::protocol(std::string(kPrintCancelledText))); }

}  // namespace detail

// Polls print_status every 300 ms until all `copies` are out. If the
// printer answers but reports no further page within 45 s or 120 polls
// (counted from the start, then from each rise in the count), Protocol "timed
// out waiting for print to finish after {n} attempts; the printer last
// reported {describe_status}" with n the polls since that point. A poll waits
// at most what is left of the 45 s; a printer that falls silent before that
// gives Timeout, and other request failures pass unchanged. `control` sees
// each rise in the count; its stop ends the wait at once (Protocol
// kPrintCancelledText). Sends no print end: print_b1 does.
template <RequestTransport T>
Result<void> wait_for_page_complete(T& transport, std::uint16_t copies, Clock& clock = steady_clock(),
                                    const PrintControl& control = {}) {
  const std::stop_token& stop = control.stop;
  auto start = clock.now();
  std::uint32_t attempts = 0;
  std::optional<std::uint16_t> reported;  // the count last passed to on_pages
  std::optional<Packet> last;             // the last answer to a poll
  auto unfinished = [&] {
    std::string text = "timed out waiting for print to finish after " + std::to_string(attempts) + " attempts";
    if (last) text += "; the printer last reported " + describe_status(*last, copies);
    return fail(NiimbotError::protocol(std::move(text)));
  };
  for (;;) {
    if (stop.stop_requested()) return detail::cancelled();
    const auto left = detail::remaining(clock, start, kPrintFinishLimit);
    if (left == std::chrono::milliseconds{0}) return unfinished();
    auto status = transport.send_and_wait(builder::print_status(), std::min(kResponseTimeout, left), stop);
    if (!status) {
      if (stop.stop_requested()) return detail::cancelled();
      // A poll cut short by the time limit is the limit firing, not silence.
      if (status.error() == NiimbotError::timeout() && left < kResponseTimeout) return unfinished();
      return fail(std::move(status.error()));
    }
    last = *status;
    if (const auto printed = pages_printed(*status, copies); printed && (!reported || *printed > *reported)) {
      if (reported) {
        // Another page is out: the next one gets the full allowance again.
        start = clock.now();
        attempts = 0;
      }
      reported = *printed;
      if (control.on_pages) control.on_pages(*printed, copies);
    }
    if (page_complete(*status, copies)) return {};
    if (!detail::pause(clock, std::min(kPollInterval, detail::remaining(clock, start, kPrintFinishLimit)), stop)) {
      return detail::cancelled();
    }
    if (++attempts >= kMaxStatusPolls) return unfinished();
  }
}

// Sends print_end until it is acknowledged (0xF4 with data[0] == 1), 300 ms
// apart. Not acknowledged within 60 attempts or `limit`: Protocol "timed out
// waiting for print end to be acknowledged after {n} attempts"; a request
// waits at most what is left of the limit. Request failures pass unchanged.
// Takes no stop: it is what ends a stopped job.
template <RequestTransport T>
Result<void> finalize_print(T& transport, Clock& clock = steady_clock(),
                            std::chrono::milliseconds limit = kPrintEndLimit) {
  const auto start = clock.now();
  std::uint32_t attempts = 0;
  auto unacknowledged = [&] {
    return fail(NiimbotError::protocol("timed out waiting for print end to be acknowledged after " +
                                       std::to_string(attempts) + " attempts"));
  };
  for (;;) {
    const auto left = detail::remaining(clock, start, limit);
    if (left == std::chrono::milliseconds{0}) return unacknowledged();
    auto answer = transport.send_and_wait(builder::print_end(), std::min(kResponseTimeout, left));
    if (!answer) {
      if (answer.error() == NiimbotError::timeout() && left < kResponseTimeout) return unacknowledged();
      return fail(std::move(answer.error()));
    }
    if (answer->command == answer::kPrintEnd && !answer->data.empty() && answer->data[0] == 1) return {};
    detail::pause(clock, std::min(kPollInterval, detail::remaining(clock, start, limit)), {});
    if (++attempts >= kMaxPrintEndAttempts) return unacknowledged();
  }
}

namespace detail {

// Page size, rows, settle, page end and the status poll: the part of the
// job after which the printer holds a page.
template <RequestTransport T>
Result<void> print_page(T& transport, const EncodedImage& image, const std::vector<Packet>& rows,
                        const PrintOptions& options, Clock& clock, const PrintControl& control) {
  const std::stop_token& stop = control.stop;
  if (auto r = send_step(transport, "set_page_size",
                         builder::set_page_size_6b(image.height, image.padded_width, options.copies), stop);
      !r) {
    return r;
  }
  if (auto r = transport.write_burst(rows, stop); !r) return r;
  if (!pause(clock, rows_settle_time(image.height), stop)) return cancelled();
  if (stop.stop_requested()) return cancelled();
  if (auto r = send_step(transport, "page_end", builder::page_end(), stop); !r) return r;
  return wait_for_page_complete(transport, options.copies, clock, control);
}

}  // namespace detail

// The whole job with the heartbeat paused; the heartbeat is resumed on every
// path. The first failing step ends it; nothing is retried. From the moment
// the page size has been sent the printer holds a job, so every way out ends
// it with print end: finalize_print after the last copy; after a failure or a
// stop, print end within kClosingPrintEndLimit, whose outcome decides a
// stopped job's error (see PrintControl::stop) while a failed job keeps its
// own error. Every wait is bounded, so the job ends within
// job_time_limit(copies) plus the time the transport takes to write the rows.
template <RequestTransport T>
Result<void> print_b1(T& transport, const PrinterProfile& profile, const EncodedImage& image,
                      const PrintOptions& options, Clock& clock = steady_clock(), const PrintControl& control = {}) {
  HeartbeatPause<T> paused(transport);

  if (profile.printhead_width < image.width) {
    return fail(NiimbotError::invalid_image("image width " + std::to_string(image.width) + " exceeds printhead " +
                                            std::to_string(profile.printhead_width)));
  }
  // Built before anything is sent, so a malformed image sends nothing.
  const auto rows = row_packets_for_image(image);
  if (!rows) return fail(rows.error());
  const std::stop_token& stop = control.stop;
  const struct {
    std::string_view name;
    Packet request;
  } setup[] = {
      {"set_density", builder::set_density(options.density)},
      {"set_label_type", builder::set_label_type(options.label_type)},
      {"print_start", builder::print_start_7b(1)},
      {"page_start", builder::page_start()},
  };
  for (const auto& step : setup) {
    if (stop.stop_requested()) return detail::cancelled();
    if (auto r = send_step(transport, step.name, step.request, stop); !r) {
      return stop.stop_requested() ? detail::cancelled() : r;
    }
  }
  if (stop.stop_requested()) return detail::cancelled();

  auto printed = detail::print_page(transport, image, *rows, options, clock, control);
  if (printed) return finalize_print(transport, clock);
  // The printer is told the job is over rather than left printing it.
  auto closed = finalize_print(transport, clock, kClosingPrintEndLimit);
  if (!stop.stop_requested()) return printed;
  if (!closed) return fail(NiimbotError::protocol(std::string(kCancelNotAcknowledgedText) + closed.error().display()));
  return detail::cancelled();
}

}  // namespace labelprinter
