// The simulator's frame parser and request handling (PrinterSim::feed). The
// input is a list of records: a tag byte with the high bit set is followed by
// (tag & 0x7F) raw bytes fed as they are; otherwise a command byte, a length
// byte and the payload, fed as a well-formed frame, so that the fuzzer
// reaches the request logic without having to find checksums.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.hpp"
#include "sim/printer_sim.hpp"

using namespace labelprinter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input({data, size});
  sim::PrinterSim printer;
  while (!input.empty()) {
    const std::uint8_t tag = input.byte();
    if (tag & 0x80) {
      (void)printer.feed(input.take(tag & 0x7F));
    } else {
      const std::uint8_t command = input.byte();
      const auto payload = input.take(input.byte());
      (void)printer.feed(Packet{command, Bytes(payload.begin(), payload.end())}.to_bytes());
    }
  }
  return 0;
}
