/*
 * Checks that key events arriving within one frame are spread over several, so that a quick tap is
 * still seen as pressed for a frame. The helper run plays the window's loop: it feeds events, then
 * calls after_frame, sorting what the callback receives by frame. The second test watches the
 * return value of after_frame, which asks for another frame.
 */
#include "app/key_pacing.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tovira {
namespace {

constexpr int kRelease = 0, kPress = 1, kRepeat = 2;
constexpr int kTab = 258, kEnter = 257, kA = 65, kCtrl = 341;

// The two zero fields are the same in every event, so comparisons turn on key and action.
KeyEvent ev(int key, int action) { return {key, 0, action, 0}; }

// Feeds the events of each frame, then ends the frame; returns what each
// frame saw (the events handed on before it was drawn).
std::vector<std::vector<KeyEvent>> run(const std::vector<std::vector<KeyEvent>>& arriving, int extra_frames) {
  // Starts with one list because a press can be handed on from on_event itself, before the first
  // after_frame.
  std::vector<std::vector<KeyEvent>> seen(1);
  KeyPacing pacing([&](const KeyEvent& e) { seen.back().push_back(e); });
  const int frames = static_cast<int>(arriving.size()) + extra_frames;
  for (int f = 0; f < frames; ++f) {
    if (f < static_cast<int>(arriving.size()))
      for (const KeyEvent& e : arriving[f]) pacing.on_event(e);
    // Frame f is drawn here; what after_frame hands on is for the next one.
    seen.emplace_back();
    pacing.after_frame();
  }
  // What the last after_frame handed on belongs to a frame that is never drawn, so its list goes.
  seen.pop_back();
  return seen;
}

TEST(KeyPacing, EveryPressGetsAFrameOfItsOwn) {
  struct Case {
    const char* name;
    std::vector<std::vector<KeyEvent>> arriving;
    std::vector<std::vector<KeyEvent>> seen;
  };
  const Case cases[] = {
      {"slow tap passes straight through",
       {{ev(kTab, kPress)}, {ev(kTab, kRelease)}},
       {{ev(kTab, kPress)}, {ev(kTab, kRelease)}}},
      {"quick tap: the release waits a frame",
       {{ev(kTab, kPress), ev(kTab, kRelease)}, {}},
       {{ev(kTab, kPress)}, {ev(kTab, kRelease)}}},
      {"two quick taps: one press per frame, in order",
       {{ev(kTab, kPress), ev(kTab, kRelease), ev(kTab, kPress), ev(kTab, kRelease)}},
       {{ev(kTab, kPress)}, {ev(kTab, kRelease), ev(kTab, kPress)}, {ev(kTab, kRelease)}}},
      {"other keys are not held back by a held key",
       {{ev(kTab, kPress), ev(kTab, kRelease), ev(kEnter, kPress)}},
       {{ev(kTab, kPress), ev(kEnter, kPress)}, {ev(kTab, kRelease)}, {}}},
      {"a quick chord keeps its modifier down for a frame",
       {{ev(kCtrl, kPress), ev(kA, kPress), ev(kA, kRelease), ev(kCtrl, kRelease)}},
       {{ev(kCtrl, kPress), ev(kA, kPress)}, {ev(kA, kRelease), ev(kCtrl, kRelease)}}},
      {"repeats of a held-down key pass",
       {{ev(kEnter, kPress)}, {ev(kEnter, kRepeat), ev(kEnter, kRepeat)}},
       {{ev(kEnter, kPress)}, {ev(kEnter, kRepeat), ev(kEnter, kRepeat)}}},
  };
  for (const Case& c : cases) {
    // A row must expect at least as many frames as it feeds. Two quick taps feed one frame and
    // expect three, so two more run to let the held events out.
    const auto seen = run(c.arriving, static_cast<int>(c.seen.size() - c.arriving.size()));
    EXPECT_EQ(seen, c.seen) << c.name;
  }
}

TEST(KeyPacing, AsksForAnotherFrameWhileEventsAreHeld) {
  int delivered = 0;
  KeyPacing pacing([&](const KeyEvent&) { ++delivered; });
  pacing.on_event(ev(kTab, kPress));
  pacing.on_event(ev(kTab, kRelease));
  EXPECT_EQ(delivered, 1);
  EXPECT_TRUE(pacing.after_frame());  // the release was handed on: draw it
  EXPECT_EQ(delivered, 2);
  // Nothing was held any more, so no further frame is asked for.
  EXPECT_FALSE(pacing.after_frame());
}

}  // namespace
}  // namespace tovira
