// The central on Windows: the Windows Runtime Bluetooth LE API (Windows 10
// 1703 and later, no pairing), called through its COM ABI.
//
// Every asynchronous call is awaited with winrt::await: bounded by
// kBleCallTimeout on the clock, cancelled past it. Advertisements and
// notifications arrive on the runtime's own threads; their handlers only
// record or hand over, under `lock_`, and never call back into the runtime.
// A peripheral's identifier is its Bluetooth address, "C0:11:22:33:44:55".
#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "labelprinter/ble.hpp"
#include "labelprinter/ble_central.hpp"
#include "transport/ble/winrt/await.hpp"
#include "transport/ble/winrt/byte_buffer.hpp"
#include "transport/ble/winrt/runtime.hpp"

namespace labelprinter::ble {
namespace {

using namespace labelprinter::winrt;
namespace wf = ABI::Windows::Foundation;
namespace wfc = ABI::Windows::Foundation::Collections;
namespace bt = ABI::Windows::Devices::Bluetooth;
namespace adv = ABI::Windows::Devices::Bluetooth::Advertisement;
namespace gatt = ABI::Windows::Devices::Bluetooth::GenericAttributeProfile;
namespace radios = ABI::Windows::Devices::Radios;
namespace streams = ABI::Windows::Storage::Streams;

// Used by both adapters() and the stopped handler in start_scan, so a radio that is off reads the
// same whichever of them notices it.
constexpr const char* kRadioOff = "Bluetooth is switched off";

// Prints the low 48 bits, most significant byte first: 0xC01122334455 becomes "C0:11:22:33:44:55".
// That is 17 characters and the terminator, exactly the buffer. The hex is upper case, and
// identifiers are compared as plain strings.
std::string address_text(UINT64 address) {
  char text[18];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", static_cast<unsigned>((address >> 40) & 0xFF),
                static_cast<unsigned>((address >> 32) & 0xFF), static_cast<unsigned>((address >> 24) & 0xFF),
                static_cast<unsigned>((address >> 16) & 0xFF), static_cast<unsigned>((address >> 8) & 0xFF),
                static_cast<unsigned>(address & 0xFF));
  return text;
}

// The reverse of address_text, returning nullopt for text that does not fit. `tail` converts only
// when something follows the sixth number, which makes the count 7 instead of 6 and so rejects the
// text. Lower-case digits are accepted too.
std::optional<UINT64> parse_address(const std::string& text) {
  unsigned bytes[6];
  char tail = 0;
  if (text.size() != 17 || std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &bytes[0], &bytes[1], &bytes[2],
                                       &bytes[3], &bytes[4], &bytes[5], &tail) != 6) {
    return std::nullopt;
  }
  UINT64 address = 0;
  // The first byte ends up highest: 0xC0, then 0xC011, then 0xC01122, until all six give
  // 0xC01122334455.
  for (unsigned byte : bytes) address = (address << 8) | byte;
  return address;
}

// Lower-case and without braces, as in "aee9e493-44ac-40dc-af33-b2c13c01ca46": 36 characters and
// the terminator. discover_services sorts by this text and builds characteristic ids from it, so a
// change of format changes both.
std::string uuid_text(const GUID& id) {
  char text[37];
  std::snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2],
                id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return text;
}

// Callers ask only once they know the status is not Success, so the default covers just the values
// without a case of their own.
std::string status_text(gatt::GattCommunicationStatus status) {
  switch (status) {
    case gatt::GattCommunicationStatus_Unreachable: return "the printer is unreachable";
    case gatt::GattCommunicationStatus_ProtocolError: return "the printer answered with a GATT protocol error";
    case gatt::GattCommunicationStatus_AccessDenied: return "Windows denied access to the printer";
    default: return "GATT communication failed";
  }
}

// Fetches the object that carries a runtime class's static methods, already as the interface asked
// for. `name` has to stay alive across the call, and the returned pointer owns the reference it
// received.
template <class Interface>
Result<ComPtr<Interface>> factory(const Runtime& runtime, const wchar_t* class_name) {
  HString name(runtime, class_name);
  ComPtr<Interface> out;
  HRESULT hr = runtime.get_activation_factory(name.get(), __uuidof(Interface),
                                              reinterpret_cast<void**>(out.GetAddressOf()));
  if (FAILED(hr)) return fail(failure("Windows has no Bluetooth LE support", hr));
  return out;
}

// One advertisement heard: the address and, when the packet carries it, the
// local name.
using Heard = std::function<void(UINT64 address, std::string name)>;
using WatcherHandler = wf::ITypedEventHandler<adv::BluetoothLEAdvertisementWatcher*,
                                              adv::BluetoothLEAdvertisementReceivedEventArgs*>;
// Turns a received event into a plain call of `heard_`, made on the runtime's thread before Invoke
// returns. It answers S_OK even when it drops the event. The Runtime is held by reference and must
// outlive the handler.
class OnReceived final : public ComObject<WatcherHandler> {
 public:
  OnReceived(const Runtime& runtime, Heard heard) : runtime_(runtime), heard_(std::move(heard)) {}
  HRESULT STDMETHODCALLTYPE Invoke(adv::IBluetoothLEAdvertisementWatcher*,
                                   adv::IBluetoothLEAdvertisementReceivedEventArgs* args) override {
    UINT64 address = 0;
    // The address is the peripheral's identity, so an event without one cannot be recorded.
    if (!args || FAILED(args->get_BluetoothAddress(&address))) return S_OK;
    std::string name;
    ComPtr<adv::IBluetoothLEAdvertisement> advertisement;
    // The name is optional: if any step here fails it stays empty, and heard() takes an empty name
    // as nothing new, not as a name to erase.
    if (SUCCEEDED(args->get_Advertisement(advertisement.GetAddressOf())) && advertisement) {
      HString local(runtime_);
      if (SUCCEEDED(advertisement->get_LocalName(local.put()))) name = local.utf8();
    }
    heard_(address, std::move(name));
    return S_OK;
  }

 private:
  const Runtime& runtime_;
  Heard heard_;
};

using StoppedHandler = wf::ITypedEventHandler<adv::BluetoothLEAdvertisementWatcher*,
                                              adv::BluetoothLEAdvertisementWatcherStoppedEventArgs*>;
// Reports why the watcher stopped. The error starts as Success, so an event without arguments
// counts as an ordinary stop and sets no scan failure.
class OnStopped final : public ComObject<StoppedHandler> {
 public:
  explicit OnStopped(std::function<void(bt::BluetoothError)> stopped) : stopped_(std::move(stopped)) {}
  HRESULT STDMETHODCALLTYPE Invoke(adv::IBluetoothLEAdvertisementWatcher*,
                                   adv::IBluetoothLEAdvertisementWatcherStoppedEventArgs* args) override {
    bt::BluetoothError error = bt::BluetoothError_Success;
    if (args) (void)args->get_Error(&error);
    stopped_(error);
    return S_OK;
  }

 private:
  std::function<void(bt::BluetoothError)> stopped_;
};

using ValueHandler = wf::ITypedEventHandler<gatt::GattCharacteristic*, gatt::GattValueChangedEventArgs*>;
// Passes the bytes of each notification to the subscriber. The subscriber runs on the runtime's
// thread, inside Invoke and without `lock_` held, so it has to do its own locking.
class OnValueChanged final : public ComObject<ValueHandler> {
 public:
  explicit OnValueChanged(Central::NotificationHandler handler) : handler_(std::move(handler)) {}
  HRESULT STDMETHODCALLTYPE Invoke(gatt::IGattCharacteristic*, gatt::IGattValueChangedEventArgs* args) override {
    ComPtr<streams::IBuffer> value;
    if (args && SUCCEEDED(args->get_CharacteristicValue(value.GetAddressOf()))) handler_(buffer_bytes(value.Get()));
    return S_OK;
  }

 private:
  Central::NotificationHandler handler_;
};

// A connected peripheral: the device, its services and the characteristics
// handed out by discover_services, by id.
struct Link {
  // Null only in a Link still being filled or already moved from; connect stores no link without a
  // device.
  ComPtr<bt::IBluetoothLEDevice> device;
  // Kept for the whole connection, because disconnect must close each one before the link can end.
  std::vector<ComPtr<gatt::IGattDeviceService>> services;
  // Empty until discover_services has run, and replaced as a whole each time it succeeds. find()
  // looks characteristics up here.
  std::map<std::string, ComPtr<gatt::IGattCharacteristic>> characteristics;
  // The characteristic that `value_token` belongs to. It is null until subscribe sets both, and
  // disconnect tests it before removing the handler.
  ComPtr<gatt::IGattCharacteristic> subscribed;
  EventRegistrationToken value_token{};
};

// Closes a runtime object through IClosable, which ends its use of the device at once instead of
// at the last release. A null object, or one that is not closable, is passed over, so callers need
// not check.
template <class Interface>
void close(Interface* object) {
  ComPtr<wf::IClosable> closable;
  if (object && SUCCEEDED(object->QueryInterface(__uuidof(wf::IClosable), reinterpret_cast<void**>(closable.GetAddressOf())))) {
    (void)closable->Close();
  }
}

// Two locks divide the state. `scan_lock_` covers the watcher and its tokens, `lock_` covers what
// the event handlers touch. start_scan takes `lock_` while holding `scan_lock_`; nothing takes
// them the other way round, and that order must stay. No await happens under `lock_`, so a slow
// printer does not hold up the handlers.
class WinrtCentral final : public Central {
 public:
  WinrtCentral(const Runtime& runtime, Clock& clock) : runtime_(runtime), clock_(clock) {}

  // The scan goes first, because its handlers capture `this` and write to members that are about
  // to be destroyed.
  ~WinrtCentral() override {
    (void)stop_scan("");
    // The ids are copied out because disconnect takes `lock_` itself, which is not recursive, and
    // erases from `links_`, which would upset a loop over the map.
    std::vector<std::string> linked;
    {
      std::lock_guard lock(lock_);
      for (const auto& [id, link] : links_) linked.push_back(id);
    }
    for (const auto& id : linked) (void)disconnect(id);
  }

  // One adapter at most: the system's default one, when it does Bluetooth LE.
  Result<std::vector<std::string>> adapters() override {
    auto statics = factory<bt::IBluetoothAdapterStatics>(runtime_, RuntimeClass_Windows_Devices_Bluetooth_BluetoothAdapter);
    if (!statics) return fail(statics.error());
    wf::IAsyncOperation<bt::BluetoothAdapter*>* operation = nullptr;
    if (HRESULT hr = (*statics)->GetDefaultAsync(&operation); FAILED(hr)) return fail(failure("BluetoothAdapter", hr));
    auto op = adopt(operation);
    auto adapter = await<bt::BluetoothAdapter*, bt::IBluetoothAdapter*>(op.Get(), clock_, kBleCallTimeout,
                                                                        "the adapter query");
    if (!adapter) return fail(adapter.error());
    auto held = adopt(*adapter);
    // No default adapter is an empty list, not an error, and so is an adapter without Bluetooth LE
    // below. Errors are kept for queries that fail and for a radio that is off.
    if (!held) return std::vector<std::string>{};
    boolean low_energy = false;
    if (FAILED(held->get_IsLowEnergySupported(&low_energy)) || !low_energy) return std::vector<std::string>{};

    wf::IAsyncOperation<radios::Radio*>* radio_operation = nullptr;
    // If the radio query cannot even be started, the adapter is still reported. Once started, a
    // failed or timed-out query fails the whole call.
    if (SUCCEEDED(held->GetRadioAsync(&radio_operation))) {
      auto radio_op = adopt(radio_operation);
      auto radio = await<radios::Radio*, radios::IRadio*>(radio_op.Get(), clock_, kBleCallTimeout, "the radio query");
      if (!radio) return fail(radio.error());
      auto held_radio = adopt(*radio);
      // Starts as Unknown so that only a state actually read as Off counts as switched off.
      radios::RadioState state = radios::RadioState_Unknown;
      // The header declares the out parameter one pointer too deep; the
      // ABI writes the enum value itself.
      if (held_radio && SUCCEEDED(held_radio->get_State(reinterpret_cast<radios::RadioState**>(&state))) &&
          state == radios::RadioState_Off) {
        return fail(NiimbotError::transport(kRadioOff));
      }
    }
    UINT64 address = 0;
    (void)held->get_BluetoothAddress(&address);
    return std::vector<std::string>{address_text(address)};
  }

  // Calling this while `watcher_` is set does nothing and succeeds. That includes a watcher that
  // stopped by itself: stop_scan has to come first before a new scan begins. `heard_` is not
  // cleared, so peripherals from an earlier scan stay listed.
  Result<void> start_scan(const std::string& /*adapter*/) override {
    std::lock_guard scan(scan_lock_);
    if (watcher_) return {};
    HString class_name(runtime_, RuntimeClass_Windows_Devices_Bluetooth_Advertisement_BluetoothLEAdvertisementWatcher);
    ComPtr<IInspectable> instance;
    if (HRESULT hr = runtime_.activate_instance(class_name.get(), instance.GetAddressOf()); FAILED(hr)) {
      return fail(failure("the Bluetooth LE scan could not be set up", hr));
    }
    ComPtr<adv::IBluetoothLEAdvertisementWatcher> watcher;
    if (HRESULT hr = instance.As(&watcher); FAILED(hr)) return fail(failure("the Bluetooth LE scan could not be set up", hr));
    // Active: printers put their name in the scan response.
    (void)watcher->put_ScanningMode(adv::BluetoothLEScanningMode_Active);

    ComPtr<WatcherHandler> on_received;
    // Attach takes over the reference the new object is created with; plain assignment would add a
    // second one and leak the handler.
    on_received.Attach(new OnReceived(runtime_, [this](UINT64 address, std::string name) { heard(address, std::move(name)); }));
    ComPtr<StoppedHandler> on_stopped;
    // Runs on a runtime thread, hence the lock. It only leaves a text behind, which the next
    // named_peripherals call returns as its error.
    on_stopped.Attach(new OnStopped([this](bt::BluetoothError error) {
      std::lock_guard lock(lock_);
      if (error == bt::BluetoothError_RadioNotAvailable || error == bt::BluetoothError_DisabledByUser) {
        scan_failure_ = kRadioOff;
      } else if (error != bt::BluetoothError_Success) {
        scan_failure_ = "the Bluetooth LE scan stopped (error " + std::to_string(static_cast<int>(error)) + ")";
      }
    }));
    {
      // Cleared before the handlers are registered, so an old failure does not spoil the new scan
      // and a failure of the new one cannot be wiped. The lock ends here so that it is not held
      // while the runtime is called.
      std::lock_guard lock(lock_);
      scan_failure_.clear();
    }
    if (HRESULT hr = watcher->add_Received(on_received.Get(), &received_token_); FAILED(hr)) {
      return fail(failure("the Bluetooth LE scan could not be set up", hr));
    }
    (void)watcher->add_Stopped(on_stopped.Get(), &stopped_token_);
    // On failure both handlers are taken off again and `watcher_` stays null, so a later
    // start_scan can try afresh.
    if (HRESULT hr = watcher->Start(); FAILED(hr)) {
      (void)watcher->remove_Received(received_token_);
      (void)watcher->remove_Stopped(stopped_token_);
      return fail(failure("the Bluetooth LE scan did not start", hr));
    }
    // Stored only once the scan runs: a non-null `watcher_` means there is something for stop_scan
    // to stop.
    watcher_ = std::move(watcher);
    return {};
  }

  // Stopping when no scan was started succeeds, which lets the destructor call this
  // unconditionally.
  Result<void> stop_scan(const std::string& /*adapter*/) override {
    std::lock_guard scan(scan_lock_);
    if (!watcher_) return {};
    // The result is kept and reported last, so the handlers are removed and the watcher released
    // even when Stop fails.
    const HRESULT hr = watcher_->Stop();
    (void)watcher_->remove_Received(received_token_);
    (void)watcher_->remove_Stopped(stopped_token_);
    watcher_.Reset();
    if (FAILED(hr)) return fail(failure("the Bluetooth LE scan did not stop", hr));
    return {};
  }

  // The same list without the names, so a scan failure is passed on here as well. The ids are
  // moved out of the copy, not out of `heard_`.
  Result<std::vector<std::string>> peripherals(const std::string& adapter) override {
    auto named = named_peripherals(adapter);
    if (!named) return fail(named.error());
    std::vector<std::string> out;
    for (auto& peripheral : *named) out.push_back(std::move(peripheral.id));
    return out;
  }

  // Once the watcher has stopped with an error, this fails instead of returning a list that no
  // longer grows, until start_scan clears the failure. Otherwise the caller gets a copy made under
  // the lock.
  Result<std::vector<NamedPeripheral>> named_peripherals(const std::string& /*adapter*/) override {
    std::lock_guard lock(lock_);
    if (!scan_failure_.empty()) return fail(NiimbotError::transport(scan_failure_));
    return heard_;
  }

  // Answers from what the scan has recorded, without asking the device. A peripheral not heard yet
  // gives an empty optional, not an error; one heard without a name gives properties with an empty
  // `local_name`.
  Result<std::optional<PeripheralProperties>> properties(const std::string& peripheral) override {
    std::lock_guard lock(lock_);
    for (const auto& heard : heard_) {
      if (heard.id == peripheral) return std::optional<PeripheralProperties>{PeripheralProperties{heard.local_name}};
    }
    return std::optional<PeripheralProperties>{};
  }

  // Windows links on the first GATT request: the device object from its
  // address, then an uncached service discovery, which reaches the printer.
  Result<void> connect(const std::string& peripheral) override {
    auto address = parse_address(peripheral);
    if (!address) return fail(NiimbotError::transport("not a Bluetooth address: " + peripheral));
    auto statics = factory<bt::IBluetoothLEDeviceStatics>(runtime_, RuntimeClass_Windows_Devices_Bluetooth_BluetoothLEDevice);
    if (!statics) return fail(statics.error());
    wf::IAsyncOperation<bt::BluetoothLEDevice*>* operation = nullptr;
    if (HRESULT hr = (*statics)->FromBluetoothAddressAsync(*address, &operation); FAILED(hr)) {
      return fail(failure("the printer could not be opened", hr));
    }
    auto op = adopt(operation);
    auto device = await<bt::BluetoothLEDevice*, bt::IBluetoothLEDevice*>(op.Get(), clock_, kBleCallTimeout,
                                                                         "the device request");
    if (!device) return fail(device.error());
    Link link;
    link.device = adopt(*device);
    // The request can succeed and still yield no object, so this is checked apart from the await.
    if (!link.device) return fail(NiimbotError::transport("Windows knows no Bluetooth LE device " + peripheral));

    ComPtr<bt::IBluetoothLEDevice3> device3;
    if (HRESULT hr = link.device.As(&device3); FAILED(hr)) {
      // From here on the device object exists, so every failure path closes it before returning.
      close(link.device.Get());
      return fail(failure("this Windows lacks Bluetooth LE GATT discovery (Windows 10 1703 or later needed)", hr));
    }
    wf::IAsyncOperation<gatt::GattDeviceServicesResult*>* services_operation = nullptr;
    if (HRESULT hr = device3->GetGattServicesWithCacheModeAsync(bt::BluetoothCacheMode_Uncached, &services_operation);
        FAILED(hr)) {
      close(link.device.Get());
      return fail(failure("the service discovery did not start", hr));
    }
    auto services_op = adopt(services_operation);
    auto result = await<gatt::GattDeviceServicesResult*, gatt::IGattDeviceServicesResult*>(
        services_op.Get(), clock_, kBleCallTimeout, "the service discovery");
    if (!result) {
      close(link.device.Get());
      return fail(result.error());
    }
    auto held = adopt(*result);
    // Starts as Unreachable, so a missing result is reported as an unreachable printer.
    gatt::GattCommunicationStatus status = gatt::GattCommunicationStatus_Unreachable;
    if (held) (void)held->get_Status(&status);
    if (!held || status != gatt::GattCommunicationStatus_Success) {
      close(link.device.Get());
      return fail(NiimbotError::transport(status_text(status)));
    }
    ComPtr<wfc::IVectorView<gatt::GattDeviceService*>> services;
    if (HRESULT hr = held->get_Services(services.GetAddressOf()); FAILED(hr) || !services) {
      close(link.device.Get());
      return fail(failure("the service list could not be read", hr));
    }
    unsigned count = 0;
    (void)services->get_Size(&count);
    for (unsigned i = 0; i < count; ++i) {
      ComPtr<gatt::IGattDeviceService> service;
      // A service that cannot be fetched is left out and the connection still succeeds.
      if (SUCCEEDED(services->GetAt(i, service.GetAddressOf())) && service) link.services.push_back(std::move(service));
    }
    // The link is published only when complete, so other methods never find one that is half set
    // up. The lock is taken this late because the awaits above can each last up to
    // kBleCallTimeout.
    std::lock_guard lock(lock_);
    links_[peripheral] = std::move(link);
    return {};
  }

  // Asks each service held by the link for its characteristics, then stores the runtime objects
  // under the ids it returns. subscribe and write_without_response find their target through those
  // ids, so this has to run after connect and before either of them.
  Result<std::vector<GattService>> discover_services(const std::string& peripheral) override {
    std::vector<ComPtr<gatt::IGattDeviceService>> services;
    {
      std::lock_guard lock(lock_);
      auto link = links_.find(peripheral);
      if (link == links_.end()) return fail(NiimbotError::transport("the printer is not connected"));
      // Copies the pointers, which keeps the services alive while the loop below waits without the
      // lock.
      services = link->second.services;
    }
    std::vector<GattService> out;
    std::map<std::string, ComPtr<gatt::IGattCharacteristic>> handles;
    for (const auto& service : services) {
      GUID service_id{};
      (void)service->get_Uuid(&service_id);
      GattService described{.uuid = uuid_text(service_id), .characteristics = {}};
      ComPtr<gatt::IGattDeviceService3> service3;
      // A service without this interface cannot list its characteristics and is left out of the
      // result.
      if (FAILED(service.As(&service3))) continue;
      wf::IAsyncOperation<gatt::GattCharacteristicsResult*>* operation = nullptr;
      if (HRESULT hr = service3->GetCharacteristicsWithCacheModeAsync(bt::BluetoothCacheMode_Uncached, &operation);
          FAILED(hr)) {
        return fail(failure("the characteristic discovery did not start", hr));
      }
      auto op = adopt(operation);
      auto result = await<gatt::GattCharacteristicsResult*, gatt::IGattCharacteristicsResult*>(
          op.Get(), clock_, kBleCallTimeout, "the characteristic discovery");
      if (!result) return fail(result.error());
      auto held = adopt(*result);
      gatt::GattCommunicationStatus status = gatt::GattCommunicationStatus_Unreachable;
      if (held) (void)held->get_Status(&status);
      // One service that fails ends the whole discovery. `handles` is still local at this point,
      // so the link keeps the characteristics it had.
      if (!held || status != gatt::GattCommunicationStatus_Success) return fail(NiimbotError::transport(status_text(status)));
      ComPtr<wfc::IVectorView<gatt::GattCharacteristic*>> characteristics;
      if (FAILED(held->get_Characteristics(characteristics.GetAddressOf())) || !characteristics) continue;
      unsigned count = 0;
      (void)characteristics->get_Size(&count);
      for (unsigned i = 0; i < count; ++i) {
        ComPtr<gatt::IGattCharacteristic> characteristic;
        if (FAILED(characteristics->GetAt(i, characteristic.GetAddressOf())) || !characteristic) continue;
        GUID id{};
        gatt::GattCharacteristicProperties properties = gatt::GattCharacteristicProperties_None;
        UINT16 handle = 0;
        (void)characteristic->get_Uuid(&id);
        (void)characteristic->get_CharacteristicProperties(&properties);
        (void)characteristic->get_AttributeHandle(&handle);
        // An id looks like "C0:11:22:33:44:55/12/" followed by the UUID. The attribute handle
        // tells apart characteristics that share a UUID. Only the low eight property bits are
        // kept: 0x110 becomes 0x10.
        GattCharacteristic entry{
            .id = peripheral + "/" + std::to_string(handle) + "/" + uuid_text(id),
            .uuid = uuid_text(id),
            .service_uuid = described.uuid,
            .properties = static_cast<std::uint8_t>(static_cast<unsigned>(properties) & 0xFF),
        };
        // Must come before the move on the next line, which leaves `entry.id` unspecified.
        handles[entry.id] = characteristic;
        described.characteristics.push_back(std::move(entry));
      }
      // Gives a repeatable order by UUID text; being stable, the sort leaves equal UUIDs in the
      // order Windows listed them.
      std::ranges::stable_sort(described.characteristics, {}, &GattCharacteristic::uuid);
      out.push_back(std::move(described));
    }
    std::ranges::stable_sort(out, {}, &GattService::uuid);
    std::lock_guard lock(lock_);
    // Looked up again because the lock was free during the awaits and disconnect may have removed
    // the link meanwhile.
    auto link = links_.find(peripheral);
    if (link == links_.end()) return fail(NiimbotError::transport("the printer is not connected"));
    link->second.characteristics = std::move(handles);
    return out;
  }

  // Registers the handler first and only then asks the peripheral to notify, so that a first
  // notification sent right away finds the handler in place.
  Result<void> subscribe(const std::string& peripheral, const GattCharacteristic& characteristic,
                         NotificationHandler handler) override {
    auto target = find(characteristic.id);
    if (!target) return fail(target.error());
    ComPtr<ValueHandler> on_value;
    on_value.Attach(new OnValueChanged(std::move(handler)));
    EventRegistrationToken token{};
    if (HRESULT hr = (*target)->add_ValueChanged(on_value.Get(), &token); FAILED(hr)) {
      return fail(failure("notifications could not be received", hr));
    }
    {
      // Recorded before the descriptor is written, so disconnect can remove the handler even if
      // enabling notifications fails below.
      std::lock_guard lock(lock_);
      if (auto link = links_.find(peripheral); link != links_.end()) {
        link->second.subscribed = *target;
        link->second.value_token = token;
      }
    }
    wf::IAsyncOperation<gatt::GattCommunicationStatus>* operation = nullptr;
    if (HRESULT hr = (*target)->WriteClientCharacteristicConfigurationDescriptorAsync(
            gatt::GattClientCharacteristicConfigurationDescriptorValue_Notify, &operation);
        FAILED(hr)) {
      return fail(failure("notifications could not be enabled", hr));
    }
    auto op = adopt(operation);
    auto status = await<gatt::GattCommunicationStatus, gatt::GattCommunicationStatus>(op.Get(), clock_, kBleCallTimeout,
                                                                                      "the notification request");
    if (!status) return fail(status.error());
    // Two layers can fail: the await covers the operation itself, while this status carries the
    // outcome of the GATT exchange.
    if (*status != gatt::GattCommunicationStatus_Success) return fail(NiimbotError::transport(status_text(*status)));
    return {};
  }

  // Success means Windows completed the write. The peripheral sends no acknowledgement for this
  // kind of write, so it does not show that the data was acted upon.
  Result<void> write_without_response(const GattCharacteristic& characteristic,
                                      std::span<const std::uint8_t> bytes) override {
    auto target = find(characteristic.id);
    if (!target) return fail(target.error());
    ComPtr<streams::IBuffer> buffer;
    buffer.Attach(new ByteBuffer(bytes));
    wf::IAsyncOperation<gatt::GattCommunicationStatus>* operation = nullptr;
    if (HRESULT hr = (*target)->WriteValueWithOptionAsync(buffer.Get(), gatt::GattWriteOption_WriteWithoutResponse,
                                                         &operation);
        FAILED(hr)) {
      return fail(failure("the write did not start", hr));
    }
    auto op = adopt(operation);
    auto status = await<gatt::GattCommunicationStatus, gatt::GattCommunicationStatus>(op.Get(), clock_, kBleCallTimeout,
                                                                                      "the write");
    if (!status) return fail(status.error());
    if (*status != gatt::GattCommunicationStatus_Success) return fail(NiimbotError::transport(status_text(*status)));
    return {};
  }

  // Windows has no explicit disconnect: the link ends once every object of
  // the device is closed and released.
  Result<void> disconnect(const std::string& peripheral) override {
    // The link is moved out under the lock and taken apart outside it. Other methods stop finding
    // it at once, and no runtime call is made while a handler might be waiting for `lock_`. An
    // unknown id counts as already disconnected.
    Link link;
    {
      std::lock_guard lock(lock_);
      auto found = links_.find(peripheral);
      if (found == links_.end()) return {};
      link = std::move(found->second);
      links_.erase(found);
    }
    // The order matters: the handler comes off while its characteristic is still usable, then the
    // characteristics are released, then the services are closed and the device last. The
    // remaining references go when `link` leaves scope.
    if (link.subscribed) (void)link.subscribed->remove_ValueChanged(link.value_token);
    link.characteristics.clear();
    link.subscribed.Reset();
    for (auto& service : link.services) close(service.Get());
    close(link.device.Get());
    return {};
  }

 private:
  // Called from OnReceived on a runtime thread. Each address gets one entry however often it is
  // heard: a first packet without a name adds it with nullopt, a later one with a name fills that
  // in, and a nameless one after that changes nothing.
  void heard(UINT64 address, std::string name) {
    const std::string id = address_text(address);
    std::lock_guard lock(lock_);
    auto known = std::ranges::find(heard_, id, &NamedPeripheral::id);
    if (known == heard_.end()) {
      heard_.push_back({id, name.empty() ? std::nullopt : std::optional<std::string>(std::move(name))});
    } else if (!name.empty()) {
      known->local_name = std::move(name);  // a scan response may follow the advertisement
    }
  }

  // Searches every link, which is unambiguous because an id begins with its peripheral's
  // identifier. The returned pointer holds its own reference, so the characteristic outlives the
  // lock and even a disconnect in the meantime. An id that was never discovered gives the same
  // error as a lost connection.
  Result<ComPtr<gatt::IGattCharacteristic>> find(const std::string& id) {
    std::lock_guard lock(lock_);
    for (const auto& [peripheral, link] : links_) {
      if (auto found = link.characteristics.find(id); found != link.characteristics.end()) return found->second;
    }
    return fail(NiimbotError::transport("the printer is not connected"));
  }

  const Runtime& runtime_;
  Clock& clock_;
  std::mutex scan_lock_;  // serialises start_scan and stop_scan
  // Null when there is no scan to stop. Like the two tokens, which mean something only while it is
  // set, it is guarded by `scan_lock_`.
  ComPtr<adv::IBluetoothLEAdvertisementWatcher> watcher_;
  EventRegistrationToken received_token_{};
  EventRegistrationToken stopped_token_{};

  std::mutex lock_;  // guards what follows; handlers take it briefly
  std::vector<NamedPeripheral> heard_;  // in the order first heard
  std::string scan_failure_;             // set when the watcher stopped by itself
  // Keyed by the identifier exactly as given to connect, so later calls must use the same
  // spelling.
  std::map<std::string, Link> links_;
};

}  // namespace

// Fails with the runtime's own error if that cannot be loaded. The central keeps a reference to
// `clock`, which must therefore outlive it.
Result<std::shared_ptr<Central>> open_platform_central(Clock& clock) {
  auto loaded = runtime();
  if (!loaded) return fail(loaded.error());
  return std::shared_ptr<Central>(std::make_shared<WinrtCentral>(**loaded, clock));
}

}  // namespace labelprinter::ble
