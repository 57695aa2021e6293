// Tells the user why the window could not open. The message goes to standard
// error; on Windows, where the program has no console, it also shows in a
// message box, or a double-clicked program would vanish without a word.
#pragma once

#include <string_view>

namespace tovira {

void report_startup_error(std::string_view message);

}  // namespace tovira
