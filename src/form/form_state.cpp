/*
 * Validates, resets and summarises the record being edited. Validation reads the fields as typed
 * and leaves them so, replacing only the message list; both resets also empty that list, so no
 * message outlives the record it was about. The label and file name helpers work on any record and
 * do not depend on validate() having run.
 */
#include "form/form_state.hpp"

#include "form/email_address.hpp"
#include "form/number_syntax.hpp"
#include "form/phone_line.hpp"
#include "text/lines.hpp"
#include "text/white_space.hpp"

namespace tovira {
namespace {

// What a phone line's check says, if anything: its number holds too few or
// too many digits, or its note holds what reads as another number.
enum class PhoneProblem { None, Invalid, SecondNumber };

// Text without a digit yields no phone line and counts as Invalid, so callers skip blank fields
// first. The digit count is checked before the note, so a line with both problems reports only
// Invalid.
PhoneProblem check_phone(std::string_view text) {
  const std::optional<PhoneLine> phone = read_phone_line(text);
  if (!phone || phone->digits.size() < kMinPhoneDigits || phone->digits.size() > kMaxPhoneDigits)
    return PhoneProblem::Invalid;
  if (holds_phone_number(phone->note, kMinPhoneDigits)) return PhoneProblem::SecondNumber;
  return PhoneProblem::None;
}

// Blank passes because the measures are optional; only text that was typed and does not parse is
// an error.
bool invalid_measure(std::string_view text) { return !is_blank(text) && !parse_positive_measure(text); }

}  // namespace

bool FormState::validate() {
  std::vector<std::string> messages;
  if (info.display_name().empty()) messages.emplace_back(kNameMessage);
  if (invalid_measure(info.height_inches)) messages.emplace_back(kHeightMessage);
  if (invalid_measure(info.weight_pounds)) messages.emplace_back(kWeightMessage);
  if (!is_blank(info.primary_phone)) {
    const PhoneProblem problem = check_phone(info.primary_phone);
    if (problem == PhoneProblem::Invalid) messages.emplace_back(kPrimaryPhoneMessage);
    if (problem == PhoneProblem::SecondNumber) messages.emplace_back(kPrimaryPhoneTwoNumbersMessage);
  }
  // Each line is judged alone and its message quotes the trimmed text, so several bad lines give
  // several messages in the order typed.
  for (const std::string_view raw : split_lines(info.alternate_phones)) {
    const std::string_view line = trim(raw);
    if (line.empty()) continue;
    const PhoneProblem problem = check_phone(line);
    if (problem == PhoneProblem::Invalid) messages.push_back("Alternate phone '" + std::string(line) + "' looks invalid.");
    if (problem == PhoneProblem::SecondNumber)
      messages.push_back("Alternate phone '" + std::string(line) +
                         "' holds a second number; put each number on a line of its own.");
  }
  if (!is_blank(info.family_email) && !is_plain_email_address(trim(info.family_email)))
    messages.emplace_back(kFamilyEmailMessage);
  errors = std::move(messages);
  return errors.empty();
}

void FormState::clear() {
  info = ChildInfo{};
  errors.clear();
}

void FormState::new_sibling() {
  // Starting from an empty record means a field added to ChildInfo is dropped for a sibling unless
  // it is carried over here. The moved-from strings in info do not matter, as the whole record is
  // replaced below.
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
  // The nick name stands in only when both names are blank. With just a first name "Mia" and the
  // family name first, the result is "" and "Mia", so the first part can be empty.
  if (first.empty() && last.empty() && !nick.empty()) return {std::string(nick), std::string()};
  if (info.family_name_first) return {std::string(last), std::string(first)};
  return {std::string(first), std::string(last)};
}

std::string child_name_for_files(const ChildInfo& info) {
  const std::string_view first = trim(info.first_name);
  return std::string(first.empty() ? trim(info.nick_name) : first);
}

std::string label_phone_line(const ChildInfo& info) {
  if (!info.phone_on_label) return {};
  const std::optional<PhoneLine> phone = read_phone_line(info.primary_phone);
  return phone ? format_phone_number(*phone) : std::string();
}

}  // namespace tovira
