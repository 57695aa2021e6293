// What the finder's mail app shows, read back from the link the code carries.
#include "mailto/finder_view.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mailto/mailto.hpp"

namespace tovira {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// A fixed day, so the expected subject holds on every run: it appears there month first, without
// leading zeros and with a two-digit year, as "1/4/27".
constexpr auto kDay = 2027y / std::chrono::January / 4d;

// The notes stand after a number, before one and as an extension, and the last line repeats the
// primary number with +1. The email keeps its default here; each test sets it before building the
// link.
ChildInfo ana_with_notes() {
  ChildInfo info;
  info.first_name = "Ana";
  info.last_name = "Lee";
  info.primary_phone = "503-555-0199 (dad, after 5pm)";
  info.alternate_phones = "(grandma, 2nd floor) 503-555-0123\n+1 503 555 0199 ext. 12";
  return info;
}

TEST(FamilyAddress, LinkIsAddressedToTheFamily) {
  struct Case {
    const char* email;
    std::string link_start;  // up to the subject
    std::string to;          // as the finder's app shows it
  };
  // A literal % has to become %25: left raw, "%b?" would read back as a broken escape. The plus
  // sign and apostrophe stay as they are, while é turns into its two UTF-8 bytes, %C3%A9.
  const Case cases[] = {
      {"", "mailto:?to=pd&subject=", "pd"},  // no address: the link as every code so far had it
      {" \t", "mailto:?to=pd&subject=", "pd"},
      {" sam.lee@example.org ", "mailto:sam.lee@example.org?subject=", "sam.lee@example.org"},
      {"sam+kids@example.org", "mailto:sam+kids@example.org?subject=", "sam+kids@example.org"},
      {"o'neil@example.org", "mailto:o'neil@example.org?subject=", "o'neil@example.org"},
      // Characters that would end or split the address are escaped.
      {"a%b?c#d&e@example.org", "mailto:a%25b%3Fc%23d%26e@example.org?subject=", "a%b?c#d&e@example.org"},
      {"b\xC3\xA9@example.org", "mailto:b%C3%A9@example.org?subject=", "b\xC3\xA9@example.org"},
  };
  for (const Case& c : cases) {
    ChildInfo info = ana_with_notes();
    info.family_email = c.email;
    const std::string link = build_uri(info, kDay);
    EXPECT_TRUE(link.starts_with(c.link_start)) << link;
    const auto message = read_mailto(link);
    // Stops here on failure, since reading through an expected that holds an error is undefined.
    ASSERT_TRUE(message.has_value()) << message.error();
    EXPECT_EQ(message->to, c.to);
    EXPECT_EQ(message->subject, "Ana Lee 1/4/27");
  }
}

TEST(FamilyAddress, TheFinderReadsEveryNoteBesideItsNumber) {
  ChildInfo info = ana_with_notes();
  info.family_email = "sam@example.org";
  const auto message = read_mailto(build_uri(info, kDay));
  ASSERT_TRUE(message.has_value()) << message.error();
  // A note loses its parentheses and follows its number after a comma, wherever it was typed. The
  // repeated number keeps its own line, with its extension and without the +1.
  EXPECT_EQ(message->body_lines, (Lines{"Ana Lee", "(503) 555-0199, dad, after 5pm", "(503) 555-0123, grandma, 2nd floor",
                                        "(503) 555-0199 ext. 12"}));
}

TEST(ReadMailto, DecodesWhatMailAppsShow) {
  struct Case {
    const char* link;
    std::string to;
    std::string subject;
    Lines body;
  };
  // Scheme and field names match in any case, a To field joins the address before the question
  // mark, and cc is not shown. %0D%0A and %0A each end one line, a blank line survives, and the
  // fragment is dropped.
  const Case cases[] = {
      {"mailto:?to=pd&subject=Ana%20Lee%203%2F7%2F25&body=Ana%20Lee%0Agoes%20by%3A%20Annie", "pd", "Ana Lee 3/7/25",
       {"Ana Lee", "goes by: Annie"}},
      {"MAILTO:a@b.org,c@d.org?To=e@f.org&cc=x@y.org&Subject=Hi", "a@b.org,c@d.org, e@f.org", "Hi", {}},
      {"mailto:a@b.org?body=one%0D%0Atwo%0A%0Athree#frag", "a@b.org", "", {"one", "two", "", "three"}},
      {"mailto:?subject=%FF%41", "", "\xEF\xBF\xBD" "A", {}},  // a bad byte shows, never passes on
      {"mailto:", "", "", {}},
  };
  for (const Case& c : cases) {
    const auto message = read_mailto(c.link);
    ASSERT_TRUE(message.has_value()) << c.link << ": " << message.error();
    EXPECT_EQ(message->to, c.to) << c.link;
    EXPECT_EQ(message->subject, c.subject) << c.link;
    EXPECT_EQ(message->body_lines, c.body) << c.link;
  }
}

TEST(ReadMailto, RefusesWhatIsNoMailtoLink) {
  const struct {
    const char* link;
    const char* error;
  } cases[] = {
      {"https://example.org", "This link is not a mailto: link."},
      {"", "This link is not a mailto: link."},
      {"mailto:?subject=%4", "This link holds a broken percent escape."},
      {"mailto:?body=%G1", "This link holds a broken percent escape."},
      {"mailto:a%2@b.org", "This link holds a broken percent escape."},
  };
  // Comparing with std::unexpected also fails cleanly if a link is accepted, because a held value
  // never equals an error.
  for (const auto& c : cases) EXPECT_EQ(read_mailto(c.link), std::unexpected(std::string(c.error))) << c.link;
}

}  // namespace
}  // namespace tovira
