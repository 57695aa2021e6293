#include "labelprinter/print_task.hpp"

namespace labelprinter {

bool page_complete(const Packet& status, std::uint16_t copies) {
  const Bytes& data = status.data;
  if (status.command != answer::kPrintStatus || data.size() < 2) return false;
  const unsigned pages = data[0] << 8 | data[1];
  const bool printed = data.size() < 3 || data[2] >= 100;
  const bool fed = data.size() < 4 || data[3] >= 100;
  return pages >= copies && printed && fed;
}

}  // namespace labelprinter
