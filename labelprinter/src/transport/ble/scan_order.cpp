// Pure pieces of the scan: name filtering and the final ordering.
#include <algorithm>

#include "labelprinter/ble.hpp"
#include "transport/ble/scan_order.hpp"

namespace labelprinter {
namespace {

// Only a to z change, whatever the locale; other bytes, such as those of multi-byte UTF-8
// characters, pass through as they are.
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](char c) { return ascii_upper(c); });
  return out;
}

}  // namespace

bool BleDevice::is_low_energy() const {
  return address.find("dev_C") != std::string::npos || ascii_upper(address).find("RANDOM") != std::string::npos;
}

std::vector<std::string> default_scan_prefixes() { return {"M", "B", "D", "N"}; }

// Only the name is folded here, so the prefixes must already be upper case, as
// ble::upper_case_prefixes makes them: "b21" becomes "B21" and matches "B". An empty list matches
// nothing, an empty prefix matches every name.
bool name_matches_prefixes(std::string_view name, const std::vector<std::string>& upper_prefixes) {
  const std::string upper = ascii_upper(name);
  return std::ranges::any_of(upper_prefixes, [&](const std::string& prefix) { return upper.starts_with(prefix); });
}

std::vector<std::string> ble::upper_case_prefixes(const std::vector<std::string>& prefixes) {
  std::vector<std::string> out;
  out.reserve(prefixes.size());
  for (const auto& prefix : prefixes) out.push_back(ascii_upper(prefix));
  return out;
}

std::vector<BleDevice> order_scan_results(std::vector<BleDevice> devices) {
  // std::string's operator< compares as unsigned bytes via char_traits<char>.
  std::ranges::stable_sort(devices, [](const BleDevice& a, const BleDevice& b) {
    if (a.name != b.name) return a.name < b.name;
    // Among equal names low-energy entries come first; two of the same kind compare as equivalent,
    // so the stable sort keeps their incoming order.
    return a.is_low_energy() && !b.is_low_energy();
  });
  // Compares neighbours only, so it depends on the sort above; the first entry of a run sharing an
  // address is kept.
  auto duplicates = std::ranges::unique(devices, [](const BleDevice& a, const BleDevice& b) {
    return a.address == b.address;
  });
  devices.erase(duplicates.begin(), duplicates.end());
  return devices;
}

}  // namespace labelprinter
