#include <iostream>
#include <type_traits>

#ifdef _WIN32
#include <windows.h>
#endif

#include "cli/run.hpp"
#include "labelprinter/cli/interrupt.hpp"
#include "mailto/mailto.hpp"

namespace tovira::cli {
namespace {

// Help or the version: 1 only when the text could not be written.
int show(std::ostream& out, const std::string& text) {
  out << text << std::flush;
  return out ? kExitDone : kExitFailed;
}

}  // namespace

int run_command(const Command& command) {
#ifdef _WIN32
  // The program runs with UTF-8 as its code page; the console shows it so.
  ::SetConsoleOutputCP(CP_UTF8);
#endif
  return std::visit(
      [](const auto& which) -> int {
        using Which = std::decay_t<decltype(which)>;
        if constexpr (std::is_same_v<Which, OpenWindow>) {
          return kExitUsage;  // the window is main()'s to open
        } else if constexpr (std::is_same_v<Which, ShowHelp>) {
          return show(std::cout, help_text());
        } else if constexpr (std::is_same_v<Which, ShowVersion>) {
          return show(std::cout, version_text());
        } else if constexpr (std::is_same_v<Which, PrintCommand>) {
          // Before any job starts a thread, so that only its watcher takes the signals.
          const labelprinter::cli::InterruptStop interrupt;
          return run_print(which, {std::cout, std::cerr, today_local(), labelprinter::steady_clock(), interrupt.token()});
        } else {
          // Quick and with nothing to close: Ctrl-C ends them as it ends any program.
          const RunContext context{std::cout, std::cerr, today_local(), labelprinter::steady_clock(), {}};
          if constexpr (std::is_same_v<Which, LinkCommand>)
            return run_link(which, context);
          else
            return run_export(which, context);
        }
      },
      command);
}

}  // namespace tovira::cli
