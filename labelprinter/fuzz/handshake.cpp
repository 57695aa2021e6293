// The handshake answer parsers, reached the way a printer reaches them: the
// input is the sequence of answers a scripted transport hands to
// Printer::connect (negotiate, then the B1 handshake).
#include <cstddef>
#include <cstdint>

#include "fuzz_input.hpp"
#include "labelprinter/mock_transport.hpp"
#include "labelprinter/protocol.hpp"

using namespace labelprinter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input({data, size});
  MockTransport transport;
  fuzz::queue_answers(input, transport);

  Printer<MockTransport> printer(std::move(transport));
  auto connected = printer.connect();
  if (connected) {
    // Whatever the printer says, only the supported model gets a profile.
    FUZZ_CHECK(printer.profile() && printer.profile()->model_id == kSupportedModelId);
    FUZZ_CHECK(printer.profile()->printhead_width == kPrintheadWidth);
  } else {
    FUZZ_CHECK(!printer.profile());
    FUZZ_CHECK(!connected.error().display().empty());
  }
  return 0;
}
