// Whether a text is one plain e-mail address, the kind a finder's mail app
// takes as a recipient without question.
#pragma once

#include <string_view>

namespace tovira {

// "name@example.com": exactly one '@', a non-empty part before it, and after
// it a domain of dot-separated non-empty labels with at least one dot. No
// white space, control characters or the characters that would make it a
// list or a display name (< > ( ) [ ] \ , ; : "). Letters beyond ASCII are
// allowed (international addresses). The caller trims the text.
bool is_plain_email_address(std::string_view text);

}  // namespace tovira
