// The names of the files a save writes before renaming them over the target:
// ".tovira-" and six letters or digits, short whatever the target's name (a
// long name that the file system just takes must not fail for its sibling).
#pragma once

#include <string>
#include <string_view>

namespace labelprinter::file_detail {

// A fresh name, different in each call and in each process.
[[nodiscard]] std::string temporary_name();
// Whether `name` has that form: the only files the writer ever removes.
[[nodiscard]] bool is_temporary_name(std::string_view name);

}  // namespace labelprinter::file_detail
