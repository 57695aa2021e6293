// What the caller's thread, the notification forwarder and the heartbeat
// share, behind the "ble state lock".
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "labelprinter/packet.hpp"
#include "transport/ble/central.hpp"

namespace labelprinter::ble {

// Room for about thirty answers of the longest kind.
inline constexpr std::size_t kMaxPendingNotificationBytes = 8192;

struct BleState {
  std::mutex lock;  // "ble state lock": held briefly, never across a wait
  // Notification bytes not yet cut into frames, oldest first. Bounded: a
  // peripheral that streams notifications nobody asks for (between jobs,
  // during the settle waits) loses its oldest bytes, not our memory.
  FrameBuffer received{kMaxPendingNotificationBytes};
  std::string peripheral;
  GattCharacteristic characteristic;
};

}  // namespace labelprinter::ble
