/*
 * Holds a single undo step: remember overwrites the previous one, and take hands back the earlier
 * snapshot and forgets the step, so it works once. A step counts only while the current record
 * equals the one stored after the change; editing suspends it, and restoring the same values
 * revives it.
 */
#include "form/form_undo.hpp"

#include <utility>

namespace tovira {

void FormUndo::remember(UndoSnapshot before, ChildInfo after, Clock::time_point now) {
  step_ = Step{std::move(before), std::move(after), now};
}

bool FormUndo::available(const ChildInfo& current) const { return step_ && step_->after == current; }

bool FormUndo::link_visible(const ChildInfo& current, Clock::time_point now) const {
  return link_hides_in(current, now).has_value();
}

std::optional<FormUndo::Clock::duration> FormUndo::link_hides_in(const ChildInfo& current,
                                                                 Clock::time_point now) const {
  if (!available(current)) return std::nullopt;
  const Clock::time_point hides = step_->at + kLinkShownFor;
  // The end is exclusive, so a returned duration is always above zero. Past it only the link goes;
  // take still works.
  if (now < step_->at || now >= hides) return std::nullopt;
  return hides - now;
}

std::optional<UndoSnapshot> FormUndo::take(const ChildInfo& current) {
  if (!available(current)) return std::nullopt;
  UndoSnapshot before = std::move(step_->before);
  step_.reset();
  return before;
}

}  // namespace tovira
