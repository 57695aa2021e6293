// Prints the frame of one command and the text of a serial port kind, and
// links the transports (so their system libraries must resolve) and the file
// library.
#include <cstdio>
#include <string_view>

#include "labelprinter/ble.hpp"
#include "labelprinter/commands.hpp"
#include "labelprinter/file_write.hpp"
#include "labelprinter/serial.hpp"

int main(int argc, char**) {
  for (const auto byte : labelprinter::builder::set_density(3).to_bytes()) std::printf("%02x", byte);
  std::printf("\n%s\n", labelprinter::describe_port(labelprinter::SerialPortKind::Usb, 0x3513, 0x0002).c_str());
  // Never true in the test; keeps both transports' code (libserialport,
  // sdbus-c++) in the link.
  if (argc > 99) {
    (void)labelprinter::SerialTransport::list_ports();
    (void)labelprinter::BleTransport::scan();
    (void)labelprinter::write_file_atomically("never-written.txt", std::string_view("x"));
  }
  return 0;
}
