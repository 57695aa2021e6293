/*
 * Parses the arguments, then either prints the usage text or hands over to serve, whose result
 * becomes the exit status; a usage error exits with 2.
 */
#include <cstdio>
#include <string_view>
#include <vector>

#include "sim/options.hpp"
#include "sim/server.hpp"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  auto options = labelprinter::sim::parse_options(args);
  if (!options) {
    std::fprintf(stderr, "error: %s\n%s", options.error().c_str(), labelprinter::sim::usage_text().c_str());
    return 2;
  }
  if (options->help) {
    std::printf("%s", labelprinter::sim::usage_text().c_str());
    return 0;
  }
  return labelprinter::sim::serve(*options);
}
