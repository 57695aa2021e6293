// The few Bluetooth LE central operations BleTransport needs. Everything
// platform specific (BlueZ over D-Bus on Linux) lives behind this interface,
// so another platform's central, or an in-process fake in a test, can be
// handed to BleTransport::connect without touching the transport.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "labelprinter/clock.hpp"
#include "labelprinter/error.hpp"
#include "labelprinter/packet.hpp"

namespace labelprinter::ble {

struct GattCharacteristic {
  std::string id;            // the central's handle (a D-Bus object path)
  std::string uuid;          // lower-case standard UUID text
  std::string service_uuid;  // UUID of the service it belongs to
  std::uint8_t properties = 0;  // GATT property bits (0x04, 0x10, ...)
};

struct GattService {
  std::string uuid;
  std::vector<GattCharacteristic> characteristics;  // ascending UUID
};

struct PeripheralProperties {
  std::optional<std::string> local_name;  // advertised name, if any
};

struct NamedPeripheral {
  std::string id;
  std::optional<std::string> local_name;
};

// Every failure is a Transport error carrying the central's own text.
// Implementations are safe to call from several threads at once.
class Central {
 public:
  using NotificationHandler = std::function<void(Bytes value)>;

  virtual ~Central() = default;

  virtual Result<std::vector<std::string>> adapters() = 0;
  virtual Result<void> start_scan(const std::string& adapter) = 0;
  virtual Result<void> stop_scan(const std::string& adapter) = 0;
  // Identifiers of the peripherals the adapter knows, in the central's order.
  virtual Result<std::vector<std::string>> peripherals(const std::string& adapter) = 0;
  // nullopt when the central has no properties for the peripheral.
  virtual Result<std::optional<PeripheralProperties>> properties(const std::string& peripheral) = 0;
  // The adapter's peripherals with their advertised names, in the central's
  // order; a scan asks for this several times a second. A peripheral whose
  // properties cannot be read (it vanished meanwhile) is left out. By
  // default one properties() call per peripheral; a central that can answer
  // in one round trip should.
  virtual Result<std::vector<NamedPeripheral>> named_peripherals(const std::string& adapter) {
    auto ids = peripherals(adapter);
    if (!ids) return fail(ids.error());
    std::vector<NamedPeripheral> out;
    for (auto& id : *ids) {
      auto props = properties(id);
      if (!props || !*props) continue;
      out.push_back({std::move(id), (*props)->local_name});
    }
    return out;
  }
  virtual Result<void> connect(const std::string& peripheral) = 0;
  // Services in ascending UUID order.
  virtual Result<std::vector<GattService>> discover_services(const std::string& peripheral) = 0;
  // Enables notifications on `characteristic`; from then on `handler` gets
  // the value of every notification of the peripheral, on the central's own
  // event thread. The handler must not block.
  virtual Result<void> subscribe(const std::string& peripheral, const GattCharacteristic& characteristic,
                                 NotificationHandler handler) = 0;
  virtual Result<void> write_without_response(const GattCharacteristic& characteristic,
                                              std::span<const std::uint8_t> bytes) = 0;
  virtual Result<void> disconnect(const std::string& peripheral) = 0;
};

// The platform's central. Waits (for services to resolve) go through `clock`,
// which must outlive the central.
Result<std::shared_ptr<Central>> open_platform_central(Clock& clock);

}  // namespace labelprinter::ble
