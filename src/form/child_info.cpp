/*
 * Turns the child record into text: a one-line name and the multi-line emergency body. The body is
 * gathered as a list of lines in reading order and joined only at the end, so a blank field adds
 * no line and leaves no gap. Trimming works on views, and the record itself stays unchanged.
 */
#include "form/child_info.hpp"

#include <array>

#include "form/emergency_text.hpp"
#include "form/number_syntax.hpp"
#include "text/lines.hpp"
#include "text/white_space.hpp"

namespace tovira {
namespace {

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += separator;
    text += parts[i];
  }
  return text;
}

// Text that does not parse as a positive measure adds no line and raises no error here;
// FormState::validate() reports it. A parsed 48.0 prints as "48 in tall".
void push_measure(std::vector<std::string>& lines, std::string_view text, std::string_view suffix) {
  if (const std::optional<double> value = parse_positive_measure(text))
    lines.push_back(format_compact_number(*value) + std::string(suffix));
}

// Expects trimmed parts, since only emptiness is tested. "Salem", "OR" and "97301" give "Salem, OR
// 97301"; without the city, "OR 97301"; three empty parts give no line.
std::optional<std::string> city_line(std::string_view city, std::string_view state, std::string_view zip) {
  // "{state} {zip}" is the tail after the comma; the comma appears only
  // when there is a city and something after it.
  std::string tail(state);
  if (!zip.empty()) {
    if (!tail.empty()) tail += ' ';
    tail += zip;
  }
  if (city.empty()) return tail.empty() ? std::nullopt : std::optional(tail);
  std::string line(city);
  if (!tail.empty()) line += ", " + tail;
  return line;
}

}  // namespace

std::string ChildInfo::display_name() const {
  const std::string_view given = trim(first_name);
  const std::string_view family = trim(last_name);
  std::string joined(family_name_first ? family : given);
  joined += ' ';
  joined += family_name_first ? given : family;
  // With one part blank the joining space ends up at an edge, and with both blank only it remains;
  // trimming again removes it in either case.
  const std::string_view name = trim(joined);
  if (!name.empty()) return std::string(name);
  return std::string(trim(nick_name));
}

std::string ChildInfo::to_body_text() const {
  std::vector<std::string> lines;

  std::vector<std::string> names;
  const auto order = family_name_first ? std::array{&last_name, &middle_name, &first_name}
                                       : std::array{&first_name, &middle_name, &last_name};
  for (const std::string* part : order)
    if (const std::string_view t = trim(*part); !t.empty()) names.emplace_back(t);
  if (!names.empty()) lines.push_back(join(names, " "));

  push_labeled_line(lines, "goes by", nick_name);
  if (const std::string_view t = trim(gender); !t.empty()) lines.emplace_back(t);
  if (date_of_birth) lines.push_back("born: " + format_day_month_year(*date_of_birth));
  push_measure(lines, height_inches, " in tall");
  push_measure(lines, weight_pounds, " lbs");
  push_labeled_line(lines, "Eyes", eyes);
  push_labeled_line(lines, "Hair", hair);
  push_labeled_line(lines, "Glasses", glasses);
  push_labeled_line(lines, "Race", race);

  if (const std::string_view notes = trim(health_notes); !notes.empty()) {
    // The empty line separates blocks, so it is added only below existing text; otherwise the body
    // could open with a line feed.
    if (!lines.empty()) lines.emplace_back();
    lines.emplace_back("Notes");
    for (const std::string_view line : split_lines(notes)) lines.emplace_back(line);
  }
  if (const std::string_view parent = trim(parent_guardian_name); !parent.empty()) {
    if (!lines.empty()) lines.emplace_back();
    lines.emplace_back("child of");
    lines.emplace_back(parent);
  }
  if (const std::string_view street = trim(address); !street.empty()) lines.emplace_back(street);
  if (auto line = city_line(trim(city), trim(state), trim(zip))) lines.push_back(std::move(*line));

  // Only text without a digit is dropped here; a number too short for validate() still prints.
  if (auto phone = format_phone(primary_phone)) lines.push_back(std::move(*phone));
  for (const std::string_view line : split_lines(alternate_phones))
    if (auto phone = format_phone(line)) lines.push_back(std::move(*phone));

  return join(lines, "\n");
}

}  // namespace tovira
