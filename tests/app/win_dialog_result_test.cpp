// The shell's save dialog: Cancel is silent, every other failure is told with
// the system's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/win_dialog_result.hpp"

namespace tovira {
namespace {

TEST(WinDialogResult, CancelIsNoAnswerAndNoMessage) {
  const SaveDialogAnswer answer = answer_for_failure(HRESULT_FROM_WIN32(ERROR_CANCELLED));
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->has_value());
}

TEST(WinDialogResult, FailuresCarryTheSystemsText) {
  struct Case {
    HRESULT result;
    std::string expected;  // the whole text
  };
  const std::vector<Case> cases = {
      {E_OUTOFMEMORY, "Out of memory."},
      {HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), "Access denied."},
      // No text in the system's table: the code, so the user can look it up.
      {static_cast<HRESULT>(0x8badf00d), "error 0x8badf00d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const SaveDialogAnswer answer = answer_for_failure(c.result);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), c.expected);
  }
}

}  // namespace
}  // namespace tovira
