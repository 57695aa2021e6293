// The central for builds without a Bluetooth LE stack (the Windows build:
// its headers carry no Bluetooth LE API). Every scan and connection ends with
// one clear Transport error before anything else is tried.
#include "labelprinter/ble.hpp"
#include "labelprinter/ble_central.hpp"

namespace labelprinter::ble {

Result<std::shared_ptr<Central>> open_platform_central(Clock& /*clock*/) {
  return fail(NiimbotError::transport(std::string(kBleUnavailableMessage)));
}

}  // namespace labelprinter::ble
