// The desktop portal (org.freedesktop.portal.Settings) on the session bus.
// ReadOne answers with the value; portals older than version 2 only have
// Read, which wraps it in one more variant.
#include <cstdint>
#include <string>

#include <sdbus-c++/sdbus-c++.h>

#include "app/theme/system_preference.hpp"

namespace tovira::theme {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
constexpr const char* kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";

// Blocks until the reply arrives or the limit passes; an error reply or a timeout leaves as an
// sdbus::Error for the caller to sort out.
sdbus::Variant read_setting(sdbus::IProxy& portal, const char* method, std::chrono::milliseconds limit) {
  sdbus::Variant value;
  portal.callMethod(method)
      .onInterface(kSettings)
      .withTimeout(limit)
      .withArguments(std::string(kNamespace), std::string(kKey))
      .storeResultsTo(value);
  return value;
}

std::expected<Preference, std::string> to_preference(const sdbus::Variant& value) {
  // Peels one variant layer per call, so the plain value from ReadOne and the wrapped one from
  // Read take the same path.
  if (value.containsValueOfType<sdbus::Variant>()) return to_preference(value.get<sdbus::Variant>());
  // Checked before get, which would throw on another type; this way the message can name the type
  // received.
  if (!value.containsValueOfType<std::uint32_t>())
    return std::unexpected("the portal's color-scheme is of type '" + value.peekValueType() + "', not a number");
  return preference_from_portal(value.get<std::uint32_t>());
}

}  // namespace

std::expected<Preference, std::string> read_system_preference(std::chrono::milliseconds limit) {
  try {
    // The proxy uses this connection by reference, so the connection is declared first and
    // destroyed last. With no session bus this throws, and the outer handler turns it into the
    // error result.
    auto bus = sdbus::createSessionBusConnection();
    auto portal = sdbus::createProxy(*bus, kPortal, kPortalPath);
    try {
      return to_preference(read_setting(*portal, "ReadOne", limit));
    } catch (const sdbus::Error& error) {
      // Only a missing ReadOne leads on to Read; any other error is rethrown to the outer handler.
      if (error.getName() != kUnknownMethod) throw;
    }
    return to_preference(read_setting(*portal, "Read", limit));
  } catch (const sdbus::Error& error) {
    return std::unexpected("the desktop portal gave no colour scheme: " + error.getMessage());
  }
}

}  // namespace tovira::theme
