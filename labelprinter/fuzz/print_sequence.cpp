// The print-sequence answer parsers (status polling and print end), reached
// through print_b1 on a scripted transport: the first byte picks the number
// of copies, the rest are the printer's answers. A manual clock makes the
// sequence's waits free.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.hpp"
#include "labelprinter/clock.hpp"
#include "labelprinter/encoding.hpp"
#include "labelprinter/mock_transport.hpp"
#include "labelprinter/print_task.hpp"

using namespace labelprinter;

namespace {

// Four rows of 16 dots: a blank row, two equal rows, one more.
const EncodedImage& small_label() {
  static const EncodedImage image = [] {
    GrayImage gray(16, 4, 255);
    gray.pixels[16 + 0] = 0;
    gray.pixels[32 + 0] = 0;
    gray.pixels[48 + 9] = 0;
    return encode_gray(gray, 128);
  }();
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input({data, size});
  PrintOptions options;
  options.copies = static_cast<std::uint16_t>(1 + input.byte() % 4);
  MockTransport transport;
  fuzz::queue_answers(input, transport);

  ManualClock clock;
  auto printed = print_b1(transport, PrinterProfile{}, small_label(), options, clock);
  if (printed) {
    // Success means print end was acknowledged, so it was the last request.
    FUZZ_CHECK(!transport.writes.empty());
    auto last = Packet::from_bytes(transport.writes.back());
    FUZZ_CHECK(last && last->command == 0xF3);
  } else {
    FUZZ_CHECK(!printed.error().display().empty());
  }
  return 0;
}
