// labelprinter: list serial ports, scan for Bluetooth LE printers, print a
// PNG image. Exit status 0 on success, 1 when the job fails, 2 on a usage
// error, 130 when an interrupt stopped the job. Every error line starts with
// "error: " and, where a port or a file is involved, names it next, so a
// script's log says which printer or image failed.
#include <cstdio>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "cli_options.hpp"
#include "labelprinter/cli/interrupt.hpp"
#include "labelprinter/address.hpp"
#include "labelprinter/ble.hpp"
#include "labelprinter/encoding.hpp"
#include "labelprinter/path_text.hpp"
#include "labelprinter/png.hpp"
#include "labelprinter/print_task.hpp"
#include "labelprinter/protocol.hpp"
#include "labelprinter/serial.hpp"

namespace labelprinter::cli {
namespace {

int fail_with(const std::string& message) {
  std::fprintf(stderr, "error: %s\n", message.c_str());
  return 1;
}

// "error: SUBJECT: message", SUBJECT being the port or file concerned.
int fail_about(const std::string& subject, const std::string& message) { return fail_with(subject + ": " + message); }

int list_ports() {
  auto ports = SerialTransport::list_ports();
  if (!ports) return fail_with(ports.error().display());
  for (const auto& port : *ports) std::printf("%s\t%s\n", port.port_name.c_str(), port.description.c_str());
  return 0;
}

// Each printer is printed the moment the scan hears it, so a script reading
// the output can go on at once.
int scan_printers(bool first) {
  auto devices = BleTransport::scan(std::nullopt, steady_clock(), [&](const BleDevice& device) {
    std::printf("%s\t%s\n", device.address.c_str(), device.name.c_str());
    std::fflush(stdout);
    return !first;
  });
  if (!devices) return fail_with(devices.error().display());
  return 0;
}

// How a job ended: its result, and the printer's last count of printed
// labels if the status poll got that far.
struct JobOutcome {
  Result<void> result;
  std::optional<std::uint16_t> counted;
};

template <RequestTransport T>
JobOutcome print_on(T transport, const EncodedImage& image, const PrintOptions& options, std::stop_token stop) {
  Printer<T> printer(std::move(transport));  // dropping it closes the link
  JobOutcome outcome{{}, std::nullopt};
  if (auto connected = printer.connect(stop); !connected) {
    outcome.result = stop.stop_requested()
                         ? Result<void>(fail(NiimbotError::protocol(std::string(kPrintCancelledText))))
                         : connected;
    return outcome;
  }
  PrintControl control{.on_pages =
                           [&](std::uint16_t printed, std::uint16_t copies) {
                             outcome.counted = printed;
                             if (copies > 1 && printed > 0) {
                               std::fprintf(stderr, "%u of %u printed\n", unsigned{printed}, unsigned{copies});
                             }
                           },
                       .stop = std::move(stop)};
  outcome.result = print_b1(printer.transport(), *printer.profile(), image, options, steady_clock(), control);
  return outcome;
}

int print_image(const PrintArguments& args, const InterruptStop& interrupt) {
  auto picture = load_png(args.image);
  const std::string image_name = path_to_utf8(args.image);
  if (!picture) return fail_about(image_name, picture.error().message());
  auto fitted = fit_to_label(*picture, args.label);
  if (!fitted) return fail_about(image_name, fitted.error().display());
  const auto encode = encode_gray(*fitted, args.threshold);
  if (!encode) return fail_about(image_name, encode.error().display());
  const EncodedImage& encoded = *encode;
  const PrintOptions options{
      .label_size = args.label, .copies = args.copies, .density = args.density, .label_type = args.label_type};

  const PrinterAddress address = parse_address(args.address);
  // The address as given until a port is open, then the port it resolved to.
  std::string via = args.address;
  auto opened = with_transport(address, steady_clock(), [&]<class T>(T transport) {
    if constexpr (std::is_same_v<T, SerialTransport>) {
      via = "usb:" + transport.port_name();  // "auto" resolved
    } else {
      via = "ble:" + std::string(address.name);
    }
    return print_on(std::move(transport), encoded, options, interrupt.token());
  });
  const JobOutcome outcome = opened ? std::move(*opened) : JobOutcome{fail(opened.error()), std::nullopt};
  // How far the printer got, for any job that ends early.
  const std::string progress = outcome.counted ? " after " + std::to_string(*outcome.counted) + " of " +
                                                     std::to_string(options.copies) + " labels"
                                               : std::string();
  if (!outcome.result) {
    const NiimbotError& error = outcome.result.error();
    if (error == NiimbotError::protocol(std::string(kPrintCancelledText))) {
      (void)fail_about(via, "print cancelled" + progress);
    } else {
      (void)fail_about(via, (outcome.counted ? "stopped" + progress + ": " : std::string()) + error.display());
    }
    return interrupt.interrupted() ? kInterruptedExitCode : 1;
  }
  std::printf("printed %s (%ux%u dots, %u %s) on %s\n", path_to_utf8(args.image).c_str(), unsigned{encoded.width},
              unsigned{encoded.height}, unsigned{args.copies}, args.copies == 1 ? "copy" : "copies", via.c_str());
  return 0;
}

}  // namespace
}  // namespace labelprinter::cli

int main(int argc, char** argv) {
  using namespace labelprinter::cli;
#ifdef _WIN32
  // The program runs with UTF-8 as its code page; the console shows it so.
  ::SetConsoleOutputCP(CP_UTF8);
#endif
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  auto command = parse_command_line(args);
  if (!command) {
    std::fprintf(stderr, "error: %s\n%stry 'labelprinter --help' for the options, examples and exit statuses\n",
                 command.error().c_str(), synopsis_text().c_str());
    return 2;
  }
  switch (command->kind) {
    case Command::Kind::Help: std::printf("%s", usage_text().c_str()); return 0;
    case Command::Kind::Version: std::printf("%s", version_text().c_str()); return 0;
    case Command::Kind::List: return list_ports();
    case Command::Kind::Scan: return scan_printers(command->first);
    case Command::Kind::Print: {
      const InterruptStop interrupt;  // before the job starts any thread
      return print_image(command->print, interrupt);
    }
  }
  return 2;
}
