// Undoing "Clear form" and "New sibling": what comes back, how long the link
// shows, and that an undo never throws away what was typed since.
#include "form/form_undo.hpp"

#include <gtest/gtest.h>

#include "form/form_state.hpp"
#include "sample_record.hpp"

namespace tovira {
namespace {

using namespace std::chrono_literals;
using Clock = FormUndo::Clock;

const Clock::time_point t0{100s};

TEST(FormUndo, ClearAndNewSiblingComeBackWithTheirCode) {
  for (const bool sibling : {false, true}) {
    SCOPED_TRACE(sibling ? "new sibling" : "clear");
    FormState form;
    form.info = ana_lee();
    const UndoSnapshot before{form.info, "mailto:?to=pd&subject=Ana"};
    sibling ? form.new_sibling() : form.clear();
    FormUndo undo;
    undo.remember(before, form.info, t0);

    EXPECT_TRUE(undo.available(form.info));
    const auto back = undo.take(form.info);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, before);
    // One step: a second undo has nothing left.
    EXPECT_FALSE(undo.available(form.info));
    EXPECT_FALSE(undo.take(form.info));
  }
}

TEST(FormUndo, LinkShowsForAFewSecondsButCtrlZStillWorks) {
  FormUndo undo;
  EXPECT_FALSE(undo.link_visible(ChildInfo{}, t0));
  undo.remember({ana_lee(), std::nullopt}, ChildInfo{}, t0);
  const struct {
    Clock::duration since;
    bool visible;
  } cases[] = {{0s, true}, {7999ms, true}, {8s, false}, {60s, false}, {-1s, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.since.count());
    EXPECT_EQ(undo.link_visible(ChildInfo{}, t0 + c.since), c.visible);
    EXPECT_EQ(undo.link_hides_in(ChildInfo{}, t0 + c.since).has_value(), c.visible);
  }
  EXPECT_EQ(undo.link_hides_in(ChildInfo{}, t0 + 3s), std::optional<Clock::duration>(5s));
  EXPECT_TRUE(undo.available(ChildInfo{}));  // the link has gone, the step has not
}

TEST(FormUndo, TypingAfterTheChangeWithdrawsTheStep) {
  FormUndo undo;
  undo.remember({ana_lee(), std::nullopt}, ChildInfo{}, t0);
  ChildInfo typed;
  typed.first_name = "M";
  EXPECT_FALSE(undo.available(typed));
  EXPECT_FALSE(undo.link_visible(typed, t0));
  EXPECT_FALSE(undo.take(typed));
  // Typing it away again brings the offer back: nothing would be lost.
  EXPECT_TRUE(undo.take(ChildInfo{}));
}

TEST(FormUndo, ANewChangeReplacesTheOlderStep) {
  FormUndo undo;
  FormState form;
  form.info = ana_lee();
  form.new_sibling();
  undo.remember({ana_lee(), std::nullopt}, form.info, t0);
  const ChildInfo after_sibling = form.info;
  form.clear();
  undo.remember({after_sibling, std::nullopt}, form.info, t0 + 1s);
  const auto back = undo.take(form.info);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->record, after_sibling);
  EXPECT_FALSE(undo.available(after_sibling));
}

}  // namespace
}  // namespace tovira
