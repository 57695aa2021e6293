// Measurement aid: with TOVIRA_FRAME_LOG=/path/file set, the window appends
// "first_frame_unix_us <microseconds since the epoch>" once, when the first
// frame has been presented, and "frame_us <total> build_us <ui>" for every
// frame: total from the start of the frame to the end of its buffer swap, ui
// the part spent building the frame (up to ImGui::Render, the
// program's own work; the rest is the GL driver). Off by default.
#pragma once

#include <chrono>
#include <cstdio>

namespace tovira {

class FrameLog {
 public:
  FrameLog();  // reads the environment variable
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;
  ~FrameLog();

  // Writes "<name>_unix_us <microseconds since the epoch>" (start-up stages).
  void mark(const char* name);
  void frame_started();
  void ui_built();
  void frame_presented();
  // The font atlas texture after a frame; written only when it changed.
  void font_atlas(int width, int height, int bytes_per_pixel);

 private:
  std::FILE* file_ = nullptr;
  bool first_written_ = false;
  long long atlas_bytes_ = -1;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point built_;
};

}  // namespace tovira
