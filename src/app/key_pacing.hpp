// Paces key events so that every press is seen by at least one frame.
// ImGui 1.86 reads keys as a per-frame "is down" table: a press and its
// release arriving between two frames (a quick tap, or a scripted one) would
// never be seen at all, and a modifier let go in the same batch would turn
// Ctrl+A into a plain "a". Once a key went down since the last frame, every
// release (and anything after it for the same key) is held back and handed
// on after the next frame, so each press gets a frame of its own.
#pragma once

#include <deque>
#include <functional>
#include <set>

namespace tovira {

struct KeyEvent {
  int key = 0;
  int scancode = 0;
  int action = 0;  // GLFW_PRESS, GLFW_RELEASE or GLFW_REPEAT
  int mods = 0;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

class KeyPacing {
 public:
  using Sink = std::function<void(const KeyEvent&)>;
  explicit KeyPacing(Sink sink) : sink_(std::move(sink)) {}

  // A key event from the window system.
  void on_event(const KeyEvent& event);
  // Called after each frame: hands on what the next frame may see. True when
  // events are still held, so the loop must draw another frame.
  bool after_frame();

 private:
  bool must_hold(const KeyEvent& event) const;
  void pass(const KeyEvent& event);

  Sink sink_;
  std::set<int> pressed_this_frame_;
  std::deque<KeyEvent> held_;
};

}  // namespace tovira
