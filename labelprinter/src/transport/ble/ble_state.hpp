// What the caller's thread, the notification forwarder and the heartbeat
// share, behind the "ble state lock".
#pragma once

#include <deque>
#include <mutex>
#include <string>

#include "labelprinter/packet.hpp"
#include "transport/ble/central.hpp"

namespace labelprinter::ble {

struct BleState {
  std::mutex lock;  // "ble state lock": held briefly, never across a wait
  std::deque<Bytes> notifications;  // payloads not yet looked at, oldest first
  Bytes rx_buffer;                  // notification bytes not yet cut into frames
  std::string peripheral;
  GattCharacteristic characteristic;
};

}  // namespace labelprinter::ble
