#include "form/phone_line.hpp"

#include <array>
#include <vector>

#include "text/ascii.hpp"
#include "text/utf8.hpp"
#include "text/white_space.hpp"

namespace tovira {
namespace {

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// What may stand between the digits of one number.
bool is_separator(char32_t c) {
  return is_white_space(c) || c == U'-' || c == U'.' || c == U'/' || c == U'(' || c == U')' || c == U'+' ||
         c == U'\u2010' || c == U'\u2011' || c == U'\u2012' || c == U'\u2013';
}

// A run of digits and separators: [begin, end) in bytes, ending on its last digit.
struct Run {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string digits;
  bool international = false;
};

std::vector<Run> number_runs(std::string_view text) {
  std::vector<Run> runs;
  Run current;
  bool in_run = false;
  const auto close = [&] {
    if (in_run && !current.digits.empty()) runs.push_back(current);
    in_run = false;
  };
  for (auto it = Utf8Scalars(text).begin(); it != Utf8Scalars(text).end(); ++it) {
    const char32_t c = *it;
    if (in_run && (is_digit(c) || is_separator(c))) {
      if (is_digit(c)) {
        current.digits += static_cast<char>(c);
        current.end = it.offset() + 1;
      }
      continue;
    }
    close();
    if (is_digit(c) || c == U'+') {
      in_run = true;
      current = Run{it.offset(), it.offset(), {}, c == U'+'};
      if (is_digit(c)) {
        current.digits += static_cast<char>(c);
        current.end = it.offset() + 1;
      }
    }
  }
  close();
  return runs;
}

std::string_view skip_white_space(std::string_view text) {
  const std::string_view trimmed = trim(text);
  // trim() cuts both ends; only the front is wanted here.
  return trimmed.empty() ? std::string_view{} : text.substr(static_cast<std::size_t>(trimmed.data() - text.data()));
}

// An extension right after the number: "ext. 12", "extension 12", "x12",
// "#12", perhaps after a comma. Its digits and the text after it.
std::optional<std::pair<std::string, std::string_view>> read_extension(std::string_view after) {
  std::string_view rest = skip_white_space(after);
  if (rest.starts_with(',')) rest = skip_white_space(rest.substr(1));
  bool marked = false;
  for (const std::string_view word : {"extension", "ext.", "ext", "x", "#"}) {
    if (starts_with_ignoring_case(rest, word)) {
      rest.remove_prefix(word.size());
      marked = true;
      break;
    }
  }
  if (!marked) return std::nullopt;
  rest = skip_white_space(rest);
  if (rest.starts_with(':') || rest.starts_with('.')) rest = skip_white_space(rest.substr(1));
  std::size_t count = 0;
  while (count < rest.size() && rest[count] >= '0' && rest[count] <= '9') ++count;
  // "x-ray" or "#2 floor" read as a note, not an extension; "x12b" too.
  if (count == 0 || (count < rest.size() && ((rest[count] >= 'a' && rest[count] <= 'z') ||
                                             (rest[count] >= 'A' && rest[count] <= 'Z'))))
    return std::nullopt;
  return std::pair{std::string(rest.substr(0, count)), rest.substr(count)};
}

constexpr std::array<std::string_view, 10> kJoiners{",", ";", ":", "-", "/", "|", "\u2013", "\u2014", "=", "."};

// The index of the bracket that closes the one at 0, if any.
std::optional<std::size_t> closing_bracket(std::string_view text) {
  const char open = text.front();
  const char close = open == '(' ? ')' : ']';
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == open) ++depth;
    if (text[i] == close && --depth == 0) return i;
  }
  return std::nullopt;
}

// A note part without what joined it to the number: white space, joining
// punctuation, brackets left open or closed by the number's own, and one
// pair of brackets around the whole. Real notes settle in a pass or two;
// the bound on passes (each linear) keeps a pathological one ("((((…" pasted
// into a field) from costing more than a few scans, leaving its junk in place.
std::string_view tidy_note(std::string_view note) {
  constexpr int kMaxPasses = 8;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const std::size_t before = note.size();
    note = trim(note);
    for (bool stripped = true; stripped && !note.empty();) {
      stripped = false;
      for (const std::string_view joiner : kJoiners) {
        if (note.starts_with(joiner)) {
          note.remove_prefix(joiner.size());
          stripped = true;
        }
        if (note.ends_with(joiner)) {
          note.remove_suffix(joiner.size());
          stripped = true;
        }
      }
    }
    if (note.empty()) break;
    if (note.front() == '(' || note.front() == '[') {
      const std::optional<std::size_t> close = closing_bracket(note);
      if (!close)
        note.remove_prefix(1);  // opened before the number, closed inside it
      else if (*close + 1 == note.size())
        note = note.substr(1, note.size() - 2);
    } else if (note.front() == ')' || note.front() == ']') {
      note.remove_prefix(1);
    }
    if (!note.empty() && (note.back() == '(' || note.back() == '[')) note.remove_suffix(1);
    if (note.size() == before) break;
  }
  return note;
}

}  // namespace

std::optional<PhoneLine> read_phone_line(std::string_view line) {
  const std::vector<Run> runs = number_runs(line);
  if (runs.empty()) return std::nullopt;
  const Run* number = &runs.front();
  for (const Run& run : runs)
    if (run.digits.size() > number->digits.size()) number = &run;

  PhoneLine phone;
  phone.digits = number->digits;
  phone.international = number->international;
  std::string_view after = line.substr(number->end);
  if (const auto extension = read_extension(after)) {
    phone.extension = extension->first;
    after = extension->second;
  }
  const std::string_view before = tidy_note(line.substr(0, number->begin));
  after = tidy_note(after);
  phone.note = std::string(before);
  if (!before.empty() && !after.empty()) phone.note += ", ";
  phone.note += after;
  return phone;
}

std::string format_phone_number(const PhoneLine& phone) {
  std::string d = phone.digits;
  const bool us_number = d.size() == 11 && d.front() == '1';
  std::string number;
  // A finder dials what the code shows: without its '+' an international
  // number reads as a domestic one.
  if (phone.international && !us_number) {
    number = "+" + d;
  } else {
    if (us_number) d.erase(0, 1);
    if (d.size() == 7)
      number = d.substr(0, 3) + "-" + d.substr(3);
    else if (d.size() == 10)
      number = "(" + d.substr(0, 3) + ") " + d.substr(3, 3) + "-" + d.substr(6);
    else
      number = d;
  }
  if (!phone.extension.empty()) number += " ext. " + phone.extension;
  return number;
}

std::string format_phone_line(const PhoneLine& phone) {
  std::string line = format_phone_number(phone);
  if (!phone.note.empty()) line += ", " + phone.note;
  return line;
}

bool holds_phone_number(std::string_view text, std::size_t min_digits) {
  for (const Run& run : number_runs(text))
    if (run.digits.size() >= min_digits) return true;
  return false;
}

}  // namespace tovira
