// The simulator program's event loop: serves the printer logic on a
// pseudo-terminal until SIGTERM/SIGINT (or standard input's end, if asked),
// saving each finished page as a PNG.
#pragma once

#include "sim/options.hpp"

namespace labelprinter::sim {

// Returns the process exit status: 0, or 1 after any protocol violation or
// when the terminal cannot be set up. Output on stdout: the slave path as the
// first line, then "page N WxH PATH" per finished page.
int serve(const ProgramOptions& options);

}  // namespace labelprinter::sim
