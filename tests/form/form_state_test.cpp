/*
 * Pins how FormState checks and resets the record it holds. The tests fill form.info, call
 * validate() and then read both its result and form.errors, which that call fills with messages in
 * a fixed order. The two resets, clear() and new_sibling(), change the record and empty the
 * messages as well. The last test covers label_name_parts(), which picks the names from a record
 * without a form.
 */
#include "form/form_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovira {
namespace {

using namespace std::chrono_literals;
using Messages = std::vector<std::string>;

// A form that already passes the name check. Starting from an empty form, the tests of other
// fields would also get the message about the missing name.
FormState named_form() {
  FormState form;
  form.info.first_name = "Ana";
  return form;
}

// One non-blank first, last or nick name is enough, while a middle name alone is not. Spaces and
// tabs count as blank, so the row made of them fails like the empty one.
TEST(Validate, NameCheck) {
  struct Case {
    const char* first;
    const char* middle;
    const char* last;
    const char* nick;
    bool name_message;
  };
  const Case cases[] = {
      {"Ana", "", "", "", false}, {"", "", "Lee", "", false}, {"", "", "", "Annie", false},
      {"", "Mae", "", "", true},  {" ", "", "\t", " ", true},  {"", "", "", "", true},
  };
  for (const Case& c : cases) {
    FormState form;
    form.info.first_name = c.first;
    form.info.middle_name = c.middle;
    form.info.last_name = c.last;
    form.info.nick_name = c.nick;
    EXPECT_EQ(form.validate(), !c.name_message);
    EXPECT_EQ(form.errors, c.name_message ? Messages{"Enter a first and last name, or a nick name."} : Messages{})
        << c.first << "|" << c.middle << "|" << c.last << "|" << c.nick;
  }
}

TEST(Validate, HeightAndWeightTexts) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Blank text is valid because the measures are optional. The upper limit is 2^64: 1e19 lies
  // below it and passes, while 18446744073709551616 is exactly 2^64 and is refused.
  const Case cases[] = {
      {" 72 ", true}, {"1e2", true},   {"0.5", true},  {"", true},      {"  ", true},   {"0", false},
      {"-5", false},  {"5 ft", false}, {"nan", false}, {"1,5", false},  {"inf", false}, {"-Infinity", false},
      {"1e20", false}, {"1.7976931348623157e308", false}, {"18446744073709551616", false}, {"1e19", true},
  };
  for (const Case& c : cases) {
    FormState form = named_form();
    // The same text goes into both fields, so a bad one must give two messages, height before
    // weight.
    form.info.height_inches = c.text;
    form.info.weight_pounds = c.text;
    const Messages expected = c.valid ? Messages{}
                                      : Messages{"Height must be a positive number of inches.",
                                                 "Weight must be a positive number of pounds."};
    EXPECT_EQ(form.validate(), c.valid) << c.text;
    EXPECT_EQ(form.errors, expected) << c.text;
  }
}

// A number needs 7 to 15 digits, and other characters are not counted: "(55) 51-23" has six and
// fails. Blank text passes, but "call me" fails, as it is not blank and has no digits.
TEST(Validate, PrimaryPhoneDigitCount) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"555.1234", true},             // 7 digits
      {"(55) 51-23", false},          // 6
      {"1234567890123456", false},    // 16
      {"123456789012345", true},      // 15
      {"+1 (555) 123-4567 x12", true},  // 13 with a country code and an extension
      {"+44 20 7946 0958", true},     // 12; the plus is not a digit
      {"   ", true},                  // blank is not checked
      {"call me", false},
  };
  for (const Case& c : cases) {
    FormState form = named_form();
    form.info.primary_phone = c.text;
    EXPECT_EQ(form.validate(), c.valid) << c.text;
    EXPECT_EQ(form.errors, c.valid ? Messages{} : Messages{"Primary phone number looks invalid."}) << c.text;
  }
}

// The text is split into lines, which are trimmed, and blank ones are skipped. The message quotes
// the trimmed line, so " call grandma \r" is reported as 'call grandma'.
TEST(Validate, AlternatePhonesOneMessagePerBadLine) {
  struct Case {
    const char* text;
    Messages messages;
  };
  // In the last row the literal is split after \xA0 because a hex escape takes in all hex digits
  // that follow, and "123" would become part of it.
  const Case cases[] = {
      {"555-123-4567\n\n555 765 4321", {}},
      {" \n  \r\n\t\n", {}},
      {"555-123-4567\n call grandma \r\n12\n", {"Alternate phone 'call grandma' looks invalid.",
                                                 "Alternate phone '12' looks invalid."}},
      {"\xC2\xA0" "123\xC2\xA0", {"Alternate phone '123' looks invalid."}},
  };
  for (const Case& c : cases) {
    FormState form = named_form();
    form.info.alternate_phones = c.text;
    // An empty message list is the same as a valid form, so the table needs no separate flag.
    EXPECT_EQ(form.validate(), c.messages.empty());
    EXPECT_EQ(form.errors, c.messages) << c.text;
  }
}

TEST(Validate, MessagesInOrderAndReplacedEachTime) {
  FormState form;
  form.info.height_inches = "x";
  form.info.weight_pounds = "y";
  form.info.primary_phone = "1";
  form.info.alternate_phones = "2\n3";
  form.info.date_of_birth = 2018y / std::chrono::February / 30d;  // never validated
  // The byte FF can never occur in UTF-8. Like the date above, it must not add a message to the
  // list.
  form.info.gender = "\xFF";
  EXPECT_FALSE(form.validate());
  EXPECT_EQ(form.errors, (Messages{"Enter a first and last name, or a nick name.",
                                   "Height must be a positive number of inches.",
                                   "Weight must be a positive number of pounds.", "Primary phone number looks invalid.",
                                   "Alternate phone '2' looks invalid.", "Alternate phone '3' looks invalid."}));
  // The same form is checked again with a good record. The six messages of the first call must be
  // gone, which shows that validate() starts a new list rather than adding to the old one.
  form.info = ChildInfo{};
  form.info.nick_name = "Bo";
  EXPECT_TRUE(form.validate());
  EXPECT_TRUE(form.errors.empty());
}

// Fills the fields of both kinds, those a sibling keeps and those it loses. A field added to
// ChildInfo needs a value here as well, or the reset tests cannot tell whether it was emptied.
ChildInfo full_record() {
  ChildInfo c;
  c.first_name = "Ana";
  c.middle_name = "Mae";
  c.last_name = "Lee";
  c.nick_name = "Annie";
  // The outer spaces, here and in the phone and address, tell an exact copy from a trimmed one
  // when the contacts are carried over.
  c.parent_guardian_name = " Sam Lee ";
  c.gender = "Girl";
  c.date_of_birth = 2018y / std::chrono::March / 4d;
  c.height_inches = "42";
  c.weight_pounds = "40";
  c.eyes = "brown";
  c.hair = "black";
  c.glasses = "no";
  c.race = "x";
  c.health_notes = "notes";
  c.primary_phone = " 555 123 4567 ";
  c.alternate_phones = "555-765-4321\n";
  c.address = "12 Oak St ";
  c.city = "Springfield";
  c.state = "IL";
  c.zip = "62701";
  return c;
}

TEST(FormResets, ClearEmptiesEverything) {
  FormState form;
  form.info = full_record();
  // Put in by hand, so that an empty list afterwards can come only from the reset.
  form.errors = {"old"};
  form.clear();
  EXPECT_EQ(form.info, ChildInfo{});
  EXPECT_TRUE(form.errors.empty());
}

TEST(FormResets, NewSiblingKeepsFamilyContactsExactly) {
  FormState form;
  form.info = full_record();
  form.errors = {"old"};
  form.new_sibling();

  // Starts empty and sets just the seven fields that are kept. Comparing whole records then also
  // proves that the others, such as the health notes, were emptied.
  ChildInfo expected;
  expected.parent_guardian_name = " Sam Lee ";
  expected.primary_phone = " 555 123 4567 ";
  expected.alternate_phones = "555-765-4321\n";
  expected.address = "12 Oak St ";
  expected.city = "Springfield";
  expected.state = "IL";
  expected.zip = "62701";
  EXPECT_EQ(form.info, expected);
  EXPECT_TRUE(form.errors.empty());
  EXPECT_FALSE(form.validate());  // the name is gone again
  // A single message also shows that the phone numbers carried over still pass their checks.
  EXPECT_EQ(form.errors, Messages{"Enter a first and last name, or a nick name."});
}

// The nick name takes the first part, with the second left empty, when first and last name are
// both blank after trimming. If one of them is there, its partner stays empty: "Lee" with nick
// name "Annie" gives "" and "Lee".
TEST(LabelNameParts, FirstAndLastOrNickAlone) {
  struct Case {
    const char* first;
    const char* last;
    const char* nick;
    std::pair<std::string, std::string> parts;
  };
  const Case cases[] = {
      {" Ana ", " Lee", "Annie", {"Ana", "Lee"}},
      {"", "Lee", "Annie", {"", "Lee"}},
      {"Ana", "", "Annie", {"Ana", ""}},
      {" ", "\xE3\x80\x80", " Annie ", {"Annie", ""}},
      {"", "", "", {"", ""}},
  };
  for (const Case& c : cases) {
    ChildInfo info;
    info.first_name = c.first;
    info.last_name = c.last;
    info.nick_name = c.nick;
    EXPECT_EQ(label_name_parts(info), c.parts) << c.first << "|" << c.last << "|" << c.nick;
  }
}

}  // namespace
}  // namespace tovira
