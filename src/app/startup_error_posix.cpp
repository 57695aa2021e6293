/*
 * Prints the message as one line on standard error.
 */
#include <cstdio>

#include "app/startup_error.hpp"

namespace tovira {

void report_startup_error(std::string_view message) {
  // The precision bounds the read, as a string_view need not be null-terminated.
  std::fprintf(stderr, "Error: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace tovira
