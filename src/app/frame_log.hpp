// Measurement aid: with TOVIRA_FRAME_LOG=/path/file set, the window appends
// "first_frame_unix_us <microseconds since the epoch>" once, when the first
// frame has been presented, and "frame_us <microseconds>" for every frame
// (from the start of the frame to the end of its buffer swap). Off by default.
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

  void frame_started();
  void frame_presented();

 private:
  std::FILE* file_ = nullptr;
  bool first_written_ = false;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace tovira
