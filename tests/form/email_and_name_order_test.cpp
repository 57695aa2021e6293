// The family's e-mail as validation judges it, and the name in the family's
// order wherever the finder reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/email_address.hpp"
#include "form/form_state.hpp"

namespace tovira {
namespace {

using Parts = std::pair<std::string, std::string>;

TEST(FamilyEmail, PlainAddressesOnly) {
  struct Case {
    const char* typed;
    bool plain;
  };
  // Exactly one address may stand here, so a list or a name with angle brackets fails. Each dot in
  // the domain needs text on both sides, which rules out a dot at its start, at its end or next to
  // another.
  const Case cases[] = {
      {"sam@example.org", true},
      {"sam.lee+kids@mail.example.co.uk", true},
      {"nguy\xE1\xBB\x85n@v\xC3\xAD-d\xE1\xBB\xA5.vn", true},  // letters beyond ASCII
      {"sam", false},
      {"sam@example", false},           // no dot in the domain
      {"@example.org", false},          // nothing before the @
      {"sam@@example.org", false},
      {"sam@home@example.org", false},  // two @
      {"sam lee@example.org", false},   // a space
      {"sam@example.org, pat@example.org", false},
      {"Sam Lee <sam@example.org>", false},
      {"sam@.example.org", false},
      {"sam@example.org.", false},
      {"sam@example..org", false},
      {"sam@exa\tmple.org", false},
      {"sam;@example.org", false},
      {"sam@exam\xFFple.org", false},   // not UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(is_plain_email_address(c.typed), c.plain) << c.typed;
}

TEST(FamilyEmail, ValidationMessageOnlyForABadAddress) {
  struct Case {
    const char* typed;
    bool message;
  };
  // The address is optional: blank input gives no message, and spaces around a good address are
  // tolerated. Only text that is still no address after that is reported.
  const Case cases[] = {{"", false}, {"  \t", false}, {" sam@example.org ", false}, {"sam at example.org", true}};
  for (const Case& c : cases) {
    FormState form;
    // A first name is filled in so that the e-mail is the only thing under test and the whole
    // error list can be compared.
    form.info.first_name = "Ana";
    form.info.family_email = c.typed;
    EXPECT_EQ(form.validate(), !c.message) << c.typed;
    EXPECT_EQ(form.errors, c.message ? std::vector<std::string>{std::string(kFamilyEmailMessage)}
                                     : std::vector<std::string>{})
        << c.typed;
  }
}

TEST(NameOrder, FamilyNameFirstEverywhereTheNameIsRead) {
  ChildInfo info;
  info.first_name = " Anh";
  info.middle_name = "Th\xE1\xBB\x8B Minh";
  info.last_name = "NGUY\xE1\xBB\x84N ";
  const std::string given_first = "Anh Th\xE1\xBB\x8B Minh NGUY\xE1\xBB\x84N";
  // Only first and last change places; the middle name stays between them.
  const std::string family_first = "NGUY\xE1\xBB\x84N Th\xE1\xBB\x8B Minh Anh";

  EXPECT_EQ(info.display_name(), "Anh NGUY\xE1\xBB\x84N");
  EXPECT_EQ(info.to_body_text(), given_first);
  // The pair holds the two names in reading order, without the middle name.
  EXPECT_EQ(label_name_parts(info), Parts("Anh", "NGUY\xE1\xBB\x84N"));

  // Only the flag changes on the same record. The name fields keep what was typed, and the order
  // is worked out at each read.
  info.family_name_first = true;
  EXPECT_EQ(info.display_name(), "NGUY\xE1\xBB\x84N Anh");
  EXPECT_EQ(info.to_body_text(), family_first);
  EXPECT_EQ(label_name_parts(info), Parts("NGUY\xE1\xBB\x84N", "Anh"));

  // One name part, or a nick name alone: nothing to reorder.
  ChildInfo nick;
  nick.nick_name = "Bé";
  nick.family_name_first = true;
  EXPECT_EQ(nick.display_name(), "Bé");
  // A nick name alone fills the first part and leaves the second empty, whatever the flag says.
  EXPECT_EQ(label_name_parts(nick), Parts("Bé", ""));
  ChildInfo family_only;
  family_only.last_name = "Kim";
  family_only.family_name_first = true;
  // With a single name part, no joining space may appear.
  EXPECT_EQ(family_only.display_name(), "Kim");
}

TEST(NameOrder, NewSiblingKeepsTheFamilysChoicesAndAddress) {
  FormState form;
  form.info.first_name = "Ana";
  form.info.family_email = "sam@example.org";
  form.info.family_name_first = true;
  form.info.phone_on_label = true;
  // Works on the record in place: the child's own first name is emptied, while the family's
  // address, name order and label choice carry over to the next child.
  form.new_sibling();
  EXPECT_EQ(form.info.first_name, "");
  EXPECT_EQ(form.info.family_email, "sam@example.org");
  EXPECT_TRUE(form.info.family_name_first);
  EXPECT_TRUE(form.info.phone_on_label);
}

}  // namespace
}  // namespace tovira
