// One step back after something replaced the whole record at once ("Clear
// form", "New sibling", opening a record file), so that no click loses a
// record. Pure state: the caller passes the time, and the window decides how
// to show the offer.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "form/child_info.hpp"

namespace tovira {

// What an undo brings back: the record as it was and the QR link that had
// been generated for it (none when no code was shown).
struct UndoSnapshot {
  ChildInfo record;
  std::optional<std::string> payload;

  friend bool operator==(const UndoSnapshot&, const UndoSnapshot&) = default;
};

class FormUndo {
 public:
  using Clock = std::chrono::steady_clock;
  // How long the "Undo" link stays beside the status after the change.
  static constexpr std::chrono::seconds kLinkShownFor{8};

  // Remembers `before`, replacing any older step. `after` is the record the
  // change left: the step applies only while the form still holds exactly
  // that, so an undo never throws away what was typed since.
  void remember(UndoSnapshot before, ChildInfo after, Clock::time_point now);

  // True while a step is held and the form still holds what the change left.
  [[nodiscard]] bool available(const ChildInfo& current) const;
  // available() and less than kLinkShownFor since the change.
  [[nodiscard]] bool link_visible(const ChildInfo& current, Clock::time_point now) const;
  // Time until the link hides; nothing when it is not visible.
  [[nodiscard]] std::optional<Clock::duration> link_hides_in(const ChildInfo& current, Clock::time_point now) const;

  // The snapshot to restore, given up by the undo; nothing when no step is
  // available for `current`.
  [[nodiscard]] std::optional<UndoSnapshot> take(const ChildInfo& current);

 private:
  struct Step {
    UndoSnapshot before;
    ChildInfo after;
    Clock::time_point at;
  };
  std::optional<Step> step_;
};

}  // namespace tovira
