/*
 * Checks how a ChildInfo becomes text: to_body_text for the e-mail body, display_name for the
 * short name, and format_phone for a single phone line. One test runs the full sample record. The
 * others walk tables that fill in only the fields under test, so whatever a row leaves out must
 * leave no trace in the result. Expected values are whole strings, which means a stray empty line,
 * label or space fails just as a missing one does. The tests share no state and can run in any
 * order.
 */
#include "form/child_info.hpp"

#include <gtest/gtest.h>

#include <string>

#include "form/emergency_text.hpp"
#include "sample_record.hpp"

namespace tovira {
namespace {

using namespace std::chrono_literals;

TEST(BodyText, WorkedExample) {
  const ChildInfo c = ana_lee();
  // Pins the order of the lines. An empty line stands only before "Notes" and before "child of".
  // The sample's alternate phones end in a line break, which must not add a line after the last
  // number.
  EXPECT_EQ(c.to_body_text(),
            "Ana Lee\n"
            "goes by: Annie\n"
            "Girl\n"
            "born: 4 Mar 2018\n"
            "42 in tall\n"
            "40.5 lbs\n"
            "Eyes: brown\n"
            "Hair: black\n"
            "Glasses: no\n"
            "\n"
            "Notes\n"
            "Peanut allergy\n"
            "Carries an inhaler\n"
            "\n"
            "child of\n"
            "Sam Lee\n"
            "12 Oak St\n"
            "Springfield, IL 62701\n"
            "(555) 123-4567\n"
            "(555) 765-4321");
  // The nick name Annie is set too, but it stays out while a first or last name is there; the body
  // carries it as "goes by".
  EXPECT_EQ(c.display_name(), "Ana Lee");
}

TEST(BodyText, PartialRecords) {
  struct Case {
    const char* what;
    ChildInfo info;
    std::string text;
  };
  // Builds a row's record in place: a default ChildInfo goes to the row's setter by reference and
  // is then returned by value, so no row sees another's fields.
  auto with = [](auto set) {
    ChildInfo c;
    set(c);
    return c;
  };
  // On the largest measure: 2^64 is 18446744073709551616 and the next lower double is 2048 less,
  // 18446744073709549568. That one must print in full, while 1e20 drops its line.
  const Case cases[] = {
      {"empty record", {}, ""},
      {"nick name only", with([](ChildInfo& c) { c.nick_name = " Annie "; }), "goes by: Annie"},
      {"middle name joins the full name",
       with([](ChildInfo& c) {
         c.first_name = " Ana";
         // The bytes C2 A0 are a no-break space in UTF-8, so trimming has to reach beyond ASCII.
         // Each part is trimmed before the parts are joined by single spaces.
         c.middle_name = "\xC2\xA0Mae ";
         c.last_name = "Lee ";
       }),
       "Ana Mae Lee"},
      {"notes alone have no empty line in front",
       with([](ChildInfo& c) { c.health_notes = "\n  Asthma\n"; }), "Notes\nAsthma"},
      {"notes keep inner lines as typed",
       with([](ChildInfo& c) {
         c.gender = "boy";
         // Each CR LF comes out as one line break. The break at the end goes, but the empty line
         // between a and b stays, because only the two ends of the notes are trimmed.
         c.health_notes = "a\r\n\r\nb\r\n";
       }),
       "boy\n\nNotes\na\n\nb"},
      {"notes keep inner indentation",
       with([](ChildInfo& c) { c.health_notes = "Meds:\n  inhaler \nend\n"; }), "Notes\nMeds:\n  inhaler \nend"},
      {"parent first", with([](ChildInfo& c) { c.parent_guardian_name = "Sam"; c.address = "1 Elm"; }),
       "child of\nSam\n1 Elm"},
      {"notes then parent",
       with([](ChildInfo& c) {
         // The empty line separates blocks and is not part of a heading: with notes in front, one
         // precedes "child of", while the parent-first row begins with the heading itself.
         c.health_notes = "x";
         c.parent_guardian_name = "Sam";
       }),
       "Notes\nx\n\nchild of\nSam"},
      {"unparsable and non-positive measures are left out",
       with([](ChildInfo& c) {
         c.height_inches = "tall";
         c.weight_pounds = "-3";
       }),
       ""},
      {"measures", with([](ChildInfo& c) { c.height_inches = " 48.0 "; c.weight_pounds = "1e2"; }),
       "48 in tall\n100 lbs"},
      {"fractional height", with([](ChildInfo& c) { c.height_inches = "0.5"; }), "0.5 in tall"},
      {"infinite or NaN measures are left out",
       with([](ChildInfo& c) { c.height_inches = "inf"; c.weight_pounds = "NaN"; }), ""},
      {"measures beyond 64 bits are left out, not saturated",
       with([](ChildInfo& c) { c.height_inches = "1e20"; c.weight_pounds = "1.7976931348623157e308"; }), ""},
      {"the largest measure below 2^64", with([](ChildInfo& c) { c.height_inches = "18446744073709549568"; }),
       "18446744073709549568 in tall"},
      {"blank labelled fields are left out",
       with([](ChildInfo& c) { c.eyes = " "; c.race = "\xE3\x80\x80"; c.glasses = "yes"; }), "Glasses: yes"},
      {"alternate phones skip lines without digits",
       with([](ChildInfo& c) { c.alternate_phones = "555.1234\n   \n+44 20 7946 0958\nn/a"; }),
       "555-1234\n+442079460958"},
      {"primary before alternates",
       with([](ChildInfo& c) { c.primary_phone = "1 (555) 123-4567"; c.alternate_phones = "12345"; }),
       "(555) 123-4567\n12345"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.info.to_body_text(), c.text) << c.what;
}

TEST(BodyText, CityLineTable) {
  struct Case {
    const char* city;
    const char* state;
    const char* zip;
    std::string line;
  };
  // The comma appears only when a city is followed by something, and state and zip are joined by a
  // space. A blank state therefore gives "Springfield, 62701", with no doubled space.
  const Case cases[] = {
      {"Springfield", "IL", "62701", "Springfield, IL 62701"},
      {"Springfield", "IL", "", "Springfield, IL"},
      {"Springfield", " ", "62701", "Springfield, 62701"},
      {" Springfield ", "", "", "Springfield"},
      {"", "IL", "62701", "IL 62701"},
      {"", " IL ", "", "IL"},
      {"", "", "62701", "62701"},
      {" ", "\t", "", ""},
  };
  for (const Case& c : cases) {
    ChildInfo info;
    info.city = c.city;
    info.state = c.state;
    info.zip = c.zip;
    EXPECT_EQ(info.to_body_text(), c.line) << c.city << "|" << c.state << "|" << c.zip;
  }
}

TEST(DisplayName, TrimmedFirstAndLastThenNick) {
  struct Case {
    const char* first;
    const char* last;
    const char* nick;
    const char* middle;
    std::string name;
  };
  // The nick name counts only when first and last are both blank after trimming. In the last row
  // they hold an ideographic space and a no-break space, so "Bo" is used.
  const Case cases[] = {
      {"", "", "", "", ""},
      {"", "", " Annie ", "", "Annie"},
      {"  ", "Lee", "", "", "Lee"},
      {"Ana ", "Lee", "", "", "Ana Lee"},
      {"Ana ", "", "Annie", "", "Ana"},
      {"", "", "", "Mae", ""},  // the middle name never counts
      {"\xE3\x80\x80", "\xC2\xA0", "Bo", "", "Bo"},
  };
  for (const Case& c : cases) {
    ChildInfo info;
    info.first_name = c.first;
    info.last_name = c.last;
    info.nick_name = c.nick;
    info.middle_name = c.middle;
    EXPECT_EQ(info.display_name(), c.name) << c.first << "|" << c.last << "|" << c.nick;
  }
}

TEST(FormatPhone, ByDigitCount) {
  struct Case {
    const char* text;
    // No value means the line holds no ASCII digit, as with "+" or "n/a"; it is distinct from an
    // empty string.
    std::optional<std::string> formatted;
  };
  // Ten digits, or eleven starting with 1, take the (555) 123-4567 form, and seven take 555-1234.
  // Other counts stay bare digits. A leading '+' is kept unless the country code is 1.
  const Case cases[] = {
      {"1 (555) 123-4567", "(555) 123-4567"},
      {"555 123 4567", "(555) 123-4567"},
      {"+44 20 7946 0958", "+442079460958"},
      {"(+44) 20 7946 0958", "+442079460958"},
      {"Mum: +33 1 23 45 67 89", "+33123456789, Mum"},  // the note stays beside the number
      {"+49 30 1234567", "+49301234567"},  // ten digits, but not a US number
      {"+1 555 123 4567", "(555) 123-4567"},
      {"+1 (555) 123-4567 ext 12", "(555) 123-4567 ext. 12"},  // the extension is not part of the number
      {"44 20 7946 0958", "442079460958"},   // no '+': as before
      {"555-123-4567 +1", "55512345671"},  // a '+' after the first digit is not a prefix
      {"+", std::nullopt},
      {"555.1234", "555-1234"},
      {"12345", "12345"},
      {"25551234567", "25551234567"},  // 11 digits not starting with 1
      {"55512345", "55512345"},
      {"n/a", std::nullopt},
      {"", std::nullopt},
      {"\xD9\xA5\xD9\xA5\xD9\xA5", std::nullopt},  // Arabic-Indic digits are not digits here
  };
  for (const Case& c : cases) EXPECT_EQ(format_phone(c.text), c.formatted) << c.text;
}

}  // namespace
}  // namespace tovira
