// Phone lines as parents write them: what the finder's e-mail shows, what a
// label prints, and what validation says, one row per way of writing.
#include "form/phone_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "form/emergency_text.hpp"
#include "form/form_state.hpp"
#include "text/white_space.hpp"

namespace tovira {
namespace {

using Messages = std::vector<std::string>;

enum class Verdict { Valid, Invalid, TwoNumbers };

struct PhoneCase {
  const char* typed;
  std::optional<std::string> email_line;  // format_phone: the body's line
  std::string label_line;                 // label_phone_line: the number alone
  Verdict verdict;                        // as the primary phone
};

const PhoneCase kPhoneCases[] = {
    // A note after or before the number stays beside it, never in it.
    {"503-555-0199 (dad, after 5pm)", "(503) 555-0199, dad, after 5pm", "(503) 555-0199", Verdict::Valid},
    {"(grandma, 2nd floor) 503-555-0123", "(503) 555-0123, grandma, 2nd floor", "(503) 555-0123", Verdict::Valid},
    {"Mum: 07700 900123", "07700900123, Mum", "07700900123", Verdict::Valid},
    {"dad 503 555 0199 after 5pm", "(503) 555-0199, dad, after 5pm", "(503) 555-0199", Verdict::Valid},
    {"503-555-0199 - work", "(503) 555-0199, work", "(503) 555-0199", Verdict::Valid},
    {"Oma [Berlin] +49 30 1234567", "+49301234567, Oma [Berlin]", "+49301234567", Verdict::Valid},
    // Extensions, however written, follow the number.
    {"+1 503 555 0199 ext. 12", "(503) 555-0199 ext. 12", "(503) 555-0199 ext. 12", Verdict::Valid},
    {"503-555-0199x12", "(503) 555-0199 ext. 12", "(503) 555-0199 ext. 12", Verdict::Valid},
    {"503.555.0199, extension 7", "(503) 555-0199 ext. 7", "(503) 555-0199 ext. 7", Verdict::Valid},
    {"503 555 0199 #4 (front desk)", "(503) 555-0199 ext. 4, front desk", "(503) 555-0199 ext. 4", Verdict::Valid},
    {"503 555 0199 x-ray dept", "(503) 555-0199, x-ray dept", "(503) 555-0199", Verdict::Valid},
    // International numbers keep their '+', however bracketed.
    {"(+44) 20 7946 0958 (aunt)", "+442079460958, aunt", "+442079460958", Verdict::Valid},
    {"+1 (503) 555-0199", "(503) 555-0199", "(503) 555-0199", Verdict::Valid},
    // Digits and separators alone: the number as it has always been written.
    {"555 123 4567", "(555) 123-4567", "(555) 123-4567", Verdict::Valid},
    {"555/123-4567", "(555) 123-4567", "(555) 123-4567", Verdict::Valid},
    {"555-123-4567 +1", "55512345671", "55512345671", Verdict::Valid},
    {"\xC2\xA0" "555.1234\xC2\xA0", "555-1234", "555-1234", Verdict::Valid},
    // Digits in the note are not counted, so a short number stays short.
    {"555 12 (room 2045)", "55512, room 2045", "55512", Verdict::Invalid},
    // A second number in the note: the finder gets both, the parent is asked to split them.
    {"503-555-0199 or 503-555-0123", "(503) 555-0199, or 503-555-0123", "(503) 555-0199", Verdict::TwoNumbers},
    {"mum 503 555 0199, dad 503 555 0123", "(503) 555-0199, mum, dad 503 555 0123", "(503) 555-0199",
     Verdict::TwoNumbers},
    // No number at all.
    {"call grandma", std::nullopt, "", Verdict::Invalid},
    {"+", std::nullopt, "", Verdict::Invalid},
};

TEST(PhoneLines, NumberAndNoteAsWritten) {
  for (const PhoneCase& c : kPhoneCases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(format_phone(c.typed), c.email_line);

    ChildInfo info;
    info.primary_phone = c.typed;
    EXPECT_EQ(label_phone_line(info), "") << "not asked for";
    info.phone_on_label = true;
    EXPECT_EQ(label_phone_line(info), c.label_line);

    FormState form;
    form.info.first_name = "Ana";
    form.info.primary_phone = c.typed;
    form.validate();
    const Messages expected = c.verdict == Verdict::Valid       ? Messages{}
                              : c.verdict == Verdict::Invalid   ? Messages{std::string(kPrimaryPhoneMessage)}
                                                                : Messages{std::string(kPrimaryPhoneTwoNumbersMessage)};
    EXPECT_EQ(form.errors, expected);

    // The same line among the alternates: its own message, naming it.
    form.info.primary_phone.clear();
    form.info.alternate_phones = std::string("555-765-4321\n") + c.typed + "\n";
    form.validate();
    const std::string line = std::string(trim(c.typed));
    const Messages alternate = c.verdict == Verdict::Valid ? Messages{}
                               : c.verdict == Verdict::Invalid
                                   ? Messages{"Alternate phone '" + line + "' looks invalid."}
                                   : Messages{"Alternate phone '" + line +
                                              "' holds a second number; put each number on a line of its own."};
    EXPECT_EQ(form.errors, alternate);
  }
}

// The e-mail's body carries each line with its note, primary first.
TEST(PhoneLines, BodyKeepsEveryNoteBesideItsNumber) {
  ChildInfo info;
  info.first_name = "Ana";
  info.primary_phone = "503-555-0199 (dad, after 5pm)";
  info.alternate_phones = "(grandma, 2nd floor) 503-555-0123\n+1 503 555 0199 ext. 12\n";
  EXPECT_EQ(info.to_body_text(),
            "Ana\n(503) 555-0199, dad, after 5pm\n(503) 555-0123, grandma, 2nd floor\n(503) 555-0199 ext. 12");
}

}  // namespace
}  // namespace tovira
