// Running a command of the command line (see command.hpp). Each runner
// writes its results to `out` and its one-line errors ("error: FILE:
// reason") and warnings ("warning: FILE: text") to `err`, and returns the
// exit status: 0 done, 1 failed, 130 stopped. The date, the clock and the
// stop come from the caller, so tests run them with their own.
#pragma once

#include <chrono>
#include <ostream>
#include <stop_token>

#include "cli/command.hpp"
#include "labelprinter/cli/interrupt.hpp"
#include "labelprinter/clock.hpp"

namespace tovira::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
using labelprinter::cli::kInterruptedExitCode;

struct RunContext {
  std::ostream& out;
  std::ostream& err;
  std::chrono::year_month_day today;  // the date in the links
  labelprinter::Clock& clock;         // every wait of a print job
  std::stop_token stop;               // a print job ends where it is; the ones after it do not start
};

// Every record is read and checked as the window checks its form before it
// makes a code (FormState::validate); a record that fails says why and the
// command does nothing else.

// The link on one line.
[[nodiscard]] int run_link(const LinkCommand& command, const RunContext& context);

// The PNG file, and "Saved ... to FILE" on `out`; the warnings the window's
// export panel shows (a dense sticker code, a name without fonts or too
// small on the label) go to `err`.
[[nodiscard]] int run_export(const ExportCommand& command, const RunContext& context);

// First every record is checked, code and label included (check_qr_print):
// one line per bad record and nothing printed. Then one job per record,
// counted out on `out` ("Printing 2 of 3: ben.txt…", "Printed ben.txt: 1
// label."), with the window's warnings for its label on `err`. The first
// failed job ends the command; a stop ends it with kInterruptedExitCode.
[[nodiscard]] int run_print(const PrintCommand& command, const RunContext& context);

// The program for any command but OpenWindow, on standard output and error,
// dated today, on real time; Ctrl-C (and SIGTERM) stop a print as its
// stop would. Call it before any other thread starts.
[[nodiscard]] int run_command(const Command& command);

}  // namespace tovira::cli
