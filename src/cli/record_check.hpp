// A record file read and checked as the window checks its form before it
// makes a code, shared by the commands.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "form/child_info.hpp"

namespace tovira::cli {

struct CheckedRecord {
  std::string name;  // the path as given, in UTF-8, for messages
  ChildInfo info;
  std::string link;  // build_uri for the day
};

// The record, valid, with its link; otherwise the reason: the record file's
// refusal, or the form's validation messages on one line.
[[nodiscard]] std::expected<CheckedRecord, std::string> read_checked_record(const std::filesystem::path& path,
                                                                            std::chrono::year_month_day today);

// "error: SUBJECT: reason" and "warning: SUBJECT: text", one line each.
void report_error(std::ostream& err, std::string_view subject, std::string_view reason);
void report_warning(std::ostream& err, std::string_view subject, std::string_view text);

}  // namespace tovira::cli
