// The PNG loader, decoding from memory.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.hpp"
#include "labelprinter/png.hpp"

using namespace labelprinter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto image = decode_png({data, size});
  // A failed decode is an accepted outcome; a decoded 2 by 3 image must hold exactly 24 bytes,
  // multiplied as size_t.
  if (image) FUZZ_CHECK(image->pixels.size() == std::size_t{image->width} * image->height * 4);
  return 0;
}
