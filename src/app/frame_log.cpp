/*
 * Appends timing lines to a log file, or does nothing when no file is open. Within a frame the
 * calls must come in the order frame_started, ui_built, frame_presented, because the last one
 * subtracts the times the other two stored.
 */
#include "app/frame_log.hpp"

#include <cstdlib>

namespace tovira {

FrameLog::FrameLog() {
  // An empty value counts as unset, and a failed open leaves file_ null, which turns logging off.
  if (const char* path = std::getenv("TOVIRA_FRAME_LOG"); path && *path) file_ = std::fopen(path, "a");
}

FrameLog::~FrameLog() {
  if (file_) std::fclose(file_);
}

void FrameLog::mark(const char* name) {
  if (!file_) return;
  using namespace std::chrono;
  const auto now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  std::fprintf(file_, "%s_unix_us %lld\n", name, static_cast<long long>(now));
}

void FrameLog::frame_started() {
  if (file_) started_ = std::chrono::steady_clock::now();
}

void FrameLog::ui_built() {
  if (file_) built_ = std::chrono::steady_clock::now();
}

void FrameLog::frame_presented() {
  if (!file_) return;
  using namespace std::chrono;
  if (!first_written_) {
    first_written_ = true;
    const auto now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    std::fprintf(file_, "first_frame_unix_us %lld\n", static_cast<long long>(now));
  }
  // Durations use the steady clock, which adjustments of the system time do not move.
  const auto total = duration_cast<microseconds>(steady_clock::now() - started_).count();
  const auto ui = duration_cast<microseconds>(built_ - started_).count();
  std::fprintf(file_, "frame_us %lld build_us %lld\n", static_cast<long long>(total), static_cast<long long>(ui));
  std::fflush(file_);
}

void FrameLog::font_atlas(int width, int height, int bytes_per_pixel) {
  if (!file_) return;
  // Widened before multiplying, so the product is not computed in int. atlas_bytes_ starts at -1,
  // so the first call always writes.
  const long long bytes = static_cast<long long>(width) * height * bytes_per_pixel;
  if (bytes == atlas_bytes_) return;
  atlas_bytes_ = bytes;
  std::fprintf(file_, "font_atlas %dx%d bytes %lld\n", width, height, bytes);
  std::fflush(file_);
}

}  // namespace tovira
