/*
 * Recognises heartbeat answers so that exchange can skip them; checking the size first keeps short
 * frames from being indexed out of range.
 */
#include "transport/request_loop.hpp"

namespace labelprinter::transport_detail {

bool is_heartbeat_answer(std::span<const std::uint8_t> frame) {
  return frame.size() >= 3 && frame[0] == 0x55 && frame[1] == 0x55 && frame[2] == answer::kHeartbeat;
}

}  // namespace labelprinter::transport_detail
