#include "form/form_state.hpp"

#include "form/emergency_text.hpp"
#include "form/number_syntax.hpp"
#include "text/lines.hpp"
#include "text/white_space.hpp"

namespace tovira {
namespace {

bool plausible_phone(std::string_view text) {
  const std::size_t digits = phone_digits(text).size();
  return digits >= kMinPhoneDigits && digits <= kMaxPhoneDigits;
}

bool invalid_measure(std::string_view text) { return !is_blank(text) && !parse_positive_measure(text); }

}  // namespace

bool FormState::validate() {
  std::vector<std::string> messages;
  if (info.display_name().empty()) messages.emplace_back(kNameMessage);
  if (invalid_measure(info.height_inches)) messages.emplace_back(kHeightMessage);
  if (invalid_measure(info.weight_pounds)) messages.emplace_back(kWeightMessage);
  if (!is_blank(info.primary_phone) && !plausible_phone(info.primary_phone))
    messages.emplace_back(kPrimaryPhoneMessage);
  for (const std::string_view raw : split_lines(info.alternate_phones)) {
    const std::string_view line = trim(raw);
    if (line.empty() || plausible_phone(line)) continue;
    messages.push_back("Alternate phone '" + std::string(line) + "' looks invalid.");
  }
  errors = std::move(messages);
  return errors.empty();
}

void FormState::clear() {
  info = ChildInfo{};
  errors.clear();
}

void FormState::new_sibling() {
  ChildInfo kept;
  kept.parent_guardian_name = std::move(info.parent_guardian_name);
  kept.primary_phone = std::move(info.primary_phone);
  kept.alternate_phones = std::move(info.alternate_phones);
  kept.address = std::move(info.address);
  kept.city = std::move(info.city);
  kept.state = std::move(info.state);
  kept.zip = std::move(info.zip);
  kept.family_email = std::move(info.family_email);
  kept.family_name_first = info.family_name_first;
  kept.phone_on_label = info.phone_on_label;
  info = std::move(kept);
  errors.clear();
}

std::pair<std::string, std::string> label_name_parts(const ChildInfo& info) {
  const std::string_view first = trim(info.first_name);
  const std::string_view last = trim(info.last_name);
  const std::string_view nick = trim(info.nick_name);
  if (first.empty() && last.empty() && !nick.empty()) return {std::string(nick), std::string()};
  if (info.family_name_first) return {std::string(last), std::string(first)};
  return {std::string(first), std::string(last)};
}

std::string label_phone_line(const ChildInfo& info) {
  if (!info.phone_on_label) return {};
  return format_phone(info.primary_phone).value_or(std::string());
}

}  // namespace tovira
