// The central on Linux: BlueZ over the D-Bus system bus.
//
// Two bus connections: `calls_` carries every method call (serialised by
// `calls_lock_`, as an sd-bus connection must not be used from two threads at
// once) and runs no event loop of its own: each call is sent asynchronously
// and its reply awaited by polling the connection, so a caller whose clock
// runs out (a stopped job) is let go within kBleCallPoll and the call is
// abandoned; `events_` exists once subscribed and
// runs its own event loop thread, which only delivers PropertiesChanged
// signals to the notification handler. No blocking call ever runs on that
// thread.
#include <poll.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include <sdbus-c++/sdbus-c++.h>

#include "labelprinter/ble_central.hpp"
#include "labelprinter/transport.hpp"

namespace labelprinter::ble {
namespace {

using namespace std::chrono_literals;

constexpr const char* kBluez = "org.bluez";
constexpr const char* kObjectManager = "org.freedesktop.DBus.ObjectManager";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kAdapter = "org.bluez.Adapter1";
constexpr const char* kDevice = "org.bluez.Device1";
constexpr const char* kService = "org.bluez.GattService1";
constexpr const char* kCharacteristic = "org.bluez.GattCharacteristic1";

// BlueZ resolves services in the background after Connect returns.
constexpr auto kServicesResolvedTimeout = 10s;
constexpr auto kServicesResolvedPoll = 10ms;

using PropertyMap = std::map<std::string, sdbus::Variant>;
using ManagedObjects = std::map<sdbus::ObjectPath, std::map<std::string, PropertyMap>>;

NiimbotError to_transport_error(const sdbus::Error& error) {
  return NiimbotError::transport(error.getMessage().empty() ? error.getName() : error.getMessage());
}

template <class T>
std::optional<T> property(const PropertyMap& properties, const std::string& name) {
  auto it = properties.find(name);
  if (it == properties.end() || !it->second.containsValueOfType<T>()) return std::nullopt;
  return it->second.get<T>();
}

std::string object_path_property(const PropertyMap& properties, const std::string& name) {
  if (auto path = property<sdbus::ObjectPath>(properties, name)) return *path;
  return {};
}

std::uint8_t property_bits(const std::vector<std::string>& flags) {
  static const std::map<std::string, std::uint8_t> kBits = {
      {"broadcast", 0x01},
      {"read", 0x02},
      {"write-without-response", 0x04},
      {"write", 0x08},
      {"notify", 0x10},
      {"indicate", 0x20},
      {"authenticated-signed-writes", 0x40},
      {"extended-properties", 0x80},
  };
  std::uint8_t bits = 0;
  for (const auto& flag : flags) {
    if (auto it = kBits.find(flag); it != kBits.end()) bits |= it->second;
  }
  return bits;
}

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

class BluezCentral final : public Central {
 public:
  BluezCentral(std::unique_ptr<sdbus::IConnection> calls, Clock& clock)
      : calls_(std::move(calls)), clock_(clock) {}

  ~BluezCentral() override {
    std::lock_guard lock(events_lock_);
    if (events_) {
      events_->leaveEventLoop();  // joins the event thread
      match_.reset();
      events_.reset();
    }
  }

  Result<std::vector<std::string>> adapters() override {
    auto objects = managed_objects();
    if (!objects) return fail(objects.error());
    std::vector<std::string> out;
    for (const auto& [path, interfaces] : *objects) {
      if (interfaces.contains(kAdapter)) out.push_back(path);
    }
    return out;
  }

  Result<void> start_scan(const std::string& adapter) override { return call(adapter, kAdapter, "StartDiscovery"); }

  Result<void> stop_scan(const std::string& adapter) override { return call(adapter, kAdapter, "StopDiscovery"); }

  Result<std::vector<std::string>> peripherals(const std::string& adapter) override {
    auto objects = managed_objects();
    if (!objects) return fail(objects.error());
    std::vector<std::string> out;
    for (const auto& [path, interfaces] : *objects) {
      auto device = interfaces.find(kDevice);
      if (device != interfaces.end() && object_path_property(device->second, "Adapter") == adapter) {
        out.push_back(path);
      }
    }
    return out;
  }

  // One GetManagedObjects: BlueZ adds a device object (InterfacesAdded) as
  // soon as it hears the first advertisement, and keeps its Name current.
  Result<std::vector<NamedPeripheral>> named_peripherals(const std::string& adapter) override {
    auto objects = managed_objects();
    if (!objects) return fail(objects.error());
    std::vector<NamedPeripheral> out;
    for (const auto& [path, interfaces] : *objects) {
      auto device = interfaces.find(kDevice);
      if (device == interfaces.end() || object_path_property(device->second, "Adapter") != adapter) continue;
      out.push_back({path, property<std::string>(device->second, "Name")});
    }
    return out;
  }

  Result<std::optional<PeripheralProperties>> properties(const std::string& peripheral) override {
    PropertyMap all;
    auto done = call(
        peripheral, kProperties, "GetAll", [](sdbus::MethodCall& message) { message << std::string(kDevice); },
        [&](sdbus::MethodReply& reply) { reply >> all; });
    if (!done) return fail(done.error());
    if (all.empty()) return std::optional<PeripheralProperties>{};
    return std::optional<PeripheralProperties>{PeripheralProperties{property<std::string>(all, "Name")}};
  }

  Result<void> connect(const std::string& peripheral) override {
    return call(peripheral, kDevice, "Connect");
  }

  Result<std::vector<GattService>> discover_services(const std::string& peripheral) override {
    if (auto resolved = wait_services_resolved(peripheral); !resolved) return fail(resolved.error());
    auto objects = managed_objects();
    if (!objects) return fail(objects.error());

    std::map<std::string, GattService> by_path;  // service object path -> service
    for (const auto& [path, interfaces] : *objects) {
      auto service = interfaces.find(kService);
      if (service == interfaces.end() || object_path_property(service->second, "Device") != peripheral) continue;
      by_path[path].uuid = lower_ascii(property<std::string>(service->second, "UUID").value_or(""));
    }
    for (const auto& [path, interfaces] : *objects) {
      auto found = interfaces.find(kCharacteristic);
      if (found == interfaces.end()) continue;
      auto service = by_path.find(object_path_property(found->second, "Service"));
      if (service == by_path.end()) continue;
      service->second.characteristics.push_back(GattCharacteristic{
          .id = path,
          .uuid = lower_ascii(property<std::string>(found->second, "UUID").value_or("")),
          .service_uuid = service->second.uuid,
          .properties = property_bits(property<std::vector<std::string>>(found->second, "Flags").value_or(std::vector<std::string>{})),
      });
    }

    std::vector<GattService> services;
    for (auto& [path, service] : by_path) {
      std::ranges::stable_sort(service.characteristics, {}, &GattCharacteristic::uuid);
      services.push_back(std::move(service));
    }
    std::ranges::stable_sort(services, {}, &GattService::uuid);
    return services;
  }

  Result<void> subscribe(const std::string& peripheral, const GattCharacteristic& characteristic,
                         NotificationHandler handler) override {
    {
      std::lock_guard lock(events_lock_);
      if (!events_) {
        std::unique_ptr<sdbus::IConnection> events;
        sdbus::Slot match;  // declared after `events`: released before it
        try {
          events = sdbus::createSystemBusConnection();
          // Value changes of any characteristic below the device: the stream
          // carries every notification of the peripheral.
          const std::string rule = "type='signal',sender='" + std::string(kBluez) + "',interface='" +
                                   kProperties + "',member='PropertiesChanged',path_namespace='" + peripheral + "'";
          match = events->addMatch(rule, [handler = std::move(handler)](sdbus::Message& message) {
            forward_value(message, handler);
          });
          events->enterEventLoopAsync();
        } catch (const sdbus::Error& error) {
          return fail(to_transport_error(error));
        }
        events_ = std::move(events);
        match_ = std::move(match);
      }
    }
    return call(characteristic.id, kCharacteristic, "StartNotify");
  }

  Result<void> write_without_response(const GattCharacteristic& characteristic,
                                      std::span<const std::uint8_t> bytes) override {
    const std::vector<std::uint8_t> value(bytes.begin(), bytes.end());
    const std::map<std::string, sdbus::Variant> options{{"type", sdbus::Variant(std::string("command"))}};
    return call(characteristic.id, kCharacteristic, "WriteValue",
                [&](sdbus::MethodCall& message) { message << value << options; });
  }

  Result<void> disconnect(const std::string& peripheral) override {
    return call(peripheral, kDevice, "Disconnect");
  }

 private:
  // Runs on the event thread: decode and hand over, nothing else.
  static void forward_value(sdbus::Message& message, const NotificationHandler& handler) {
    try {
      std::string interface;
      PropertyMap changed;
      message >> interface >> changed;
      if (interface != kCharacteristic) return;
      if (auto value = property<std::vector<std::uint8_t>>(changed, "Value")) handler(std::move(*value));
    } catch (const sdbus::Error&) {
      // A malformed signal is not ours to report; it is simply not a notification.
    }
  }

  static void no_arguments(sdbus::MethodCall&) {}
  static void no_results(sdbus::MethodReply&) {}

  // One method call under the call lock, D-Bus errors mapped. The reply is
  // awaited at most kBleCallTimeout on the clock, looked for every
  // kBleCallPoll of real time; past that the call is cancelled (its reply,
  // should one come, is dropped) and the caller moves on.
  template <class Fill = decltype(no_arguments), class Read = decltype(no_results)>
  Result<void> call(const std::string& path, const char* interface, const char* method,
                    Fill&& fill = no_arguments, Read&& read = no_results) {
    std::lock_guard lock(calls_lock_);
    try {
      auto proxy = sdbus::createProxy(*calls_, kBluez, path);
      auto message = proxy->createMethodCall(interface, method);
      fill(message);
      bool answered = false;
      std::optional<sdbus::Error> failure;
      auto on_reply = [&](sdbus::MethodReply& reply, const sdbus::Error* error) {
        answered = true;
        if (error) {
          failure = *error;
          return;
        }
        try {
          read(reply);
        } catch (const sdbus::Error& unreadable) {
          failure = unreadable;
        }
      };
      // The bus's own time-out backs the clock's up: a clock that stands
      // still (a test's) must not hold a call forever.
      auto pending = proxy->callMethod(message, on_reply, kBleCallTimeout);
      const auto deadline = clock_.now() + kBleCallTimeout;
      while (!answered) {
        if (calls_->processPendingRequest()) continue;
        if (clock_.now() >= deadline) {
          pending.cancel();
          return fail(NiimbotError::transport(std::string("BlueZ did not answer ") + method + " in time"));
        }
        const auto poll_data = calls_->getEventLoopPollData();
        pollfd watch{poll_data.fd, poll_data.events, 0};
        (void)::poll(&watch, 1, static_cast<int>(kBleCallPoll.count()));
      }
      if (failure) return fail(to_transport_error(*failure));
      return {};
    } catch (const sdbus::Error& error) {
      return fail(to_transport_error(error));
    }
  }

  Result<ManagedObjects> managed_objects() {
    ManagedObjects objects;
    auto done = call("/", kObjectManager, "GetManagedObjects", no_arguments,
                     [&](sdbus::MethodReply& reply) { reply >> objects; });
    if (!done) return fail(done.error());
    return objects;
  }

  Result<void> wait_services_resolved(const std::string& peripheral) {
    const auto deadline = clock_.now() + kServicesResolvedTimeout;
    for (;;) {
      sdbus::Variant value;
      auto done = call(
          peripheral, kProperties, "Get",
          [](sdbus::MethodCall& message) { message << std::string(kDevice) << std::string("ServicesResolved"); },
          [&](sdbus::MethodReply& reply) { reply >> value; });
      if (!done) return done;
      if (value.containsValueOfType<bool>() && value.get<bool>()) return {};
      if (clock_.now() >= deadline) return fail(NiimbotError::transport("services of the device were not resolved"));
      clock_.sleep_for(kServicesResolvedPoll);
    }
  }

  std::mutex calls_lock_;
  std::unique_ptr<sdbus::IConnection> calls_;
  Clock& clock_;

  std::mutex events_lock_;
  std::unique_ptr<sdbus::IConnection> events_;
  sdbus::Slot match_;
};

}  // namespace

Result<std::shared_ptr<Central>> open_platform_central(Clock& clock) {
  try {
    return std::shared_ptr<Central>(std::make_shared<BluezCentral>(sdbus::createSystemBusConnection(), clock));
  } catch (const sdbus::Error& error) {
    return fail(to_transport_error(error));
  }
}

}  // namespace labelprinter::ble
