/*
 * Checks an address in two passes: first character by character for ill-formed UTF-8 and forbidden
 * characters, then by shape around the '@'.
 */
#include "form/email_address.hpp"

#include "text/utf8.hpp"
#include "text/white_space.hpp"

namespace tovira {

bool is_plain_email_address(std::string_view text) {
  constexpr std::string_view kForbidden = "<>()[]\\,;:\"";
  for (auto it = Utf8Scalars(text).begin(); it != Utf8Scalars(text).end(); ++it) {
    const char32_t c = *it;
    if (!it.step().valid || is_white_space(c) || c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    if (c < 0x80 && kForbidden.find(static_cast<char>(c)) != std::string_view::npos) return false;
  }
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos || at == 0 || text.find('@', at + 1) != std::string_view::npos) return false;
  const std::string_view domain = text.substr(at + 1);
  if (domain.find('.') == std::string_view::npos || domain.starts_with('.') || domain.ends_with('.') ||
      domain.find("..") != std::string_view::npos)
    return false;
  return true;
}

}  // namespace tovira
