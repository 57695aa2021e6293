#include "app/key_pacing.hpp"

#include <algorithm>

namespace tovira {
namespace {
constexpr int kPress = 1;    // GLFW_PRESS
constexpr int kRelease = 0;  // GLFW_RELEASE
}  // namespace

bool KeyPacing::must_hold(const KeyEvent& event) const {
  const bool key_has_held = std::any_of(held_.begin(), held_.end(), [&](const KeyEvent& h) { return h.key == event.key; });
  // Any release after a press in this frame waits: the key itself would be
  // missed, and a modifier let go early would break a chord such as Ctrl+A.
  return key_has_held || (event.action == kRelease && !pressed_this_frame_.empty());
}

void KeyPacing::pass(const KeyEvent& event) {
  if (event.action == kPress) pressed_this_frame_.insert(event.key);
  sink_(event);
}

void KeyPacing::on_event(const KeyEvent& event) {
  if (must_hold(event))
    held_.push_back(event);
  else
    pass(event);
}

bool KeyPacing::after_frame() {
  pressed_this_frame_.clear();
  std::deque<KeyEvent> waiting;
  waiting.swap(held_);
  for (const KeyEvent& event : waiting) on_event(event);
  return !held_.empty() || !waiting.empty();
}

}  // namespace tovira
