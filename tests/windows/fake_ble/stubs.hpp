// Partial implementations of the Windows Runtime interfaces the fake plays:
// every member fails with E_NOTIMPL until the fake overrides it, as the
// programs under test call only a few of them. Made from the interface
// declarations of the mingw-w64 headers.
#pragma once

#include "transport/ble/winrt/winrt_headers.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace fake_ble {

// IBluetoothAdapter: every member fails until a subclass implements it.
struct StubIBluetoothAdapter : ABI::Windows::Devices::Bluetooth::IBluetoothAdapter {
  using Interface = ABI::Windows::Devices::Bluetooth::IBluetoothAdapter;
  // The out-pointer is left untouched, so a caller must test the HRESULT before reading the
  // string. No HSTRING is created either, so there is nothing to delete. Because of `override`, a
  // signature that differs from the header stops the build here instead of quietly adding an
  // unrelated virtual function. IUnknown and IInspectable members are not supplied, so the struct
  // stays abstract until a subclass adds them.
  HRESULT STDMETHODCALLTYPE get_DeviceId(HSTRING *value) override { return E_NOTIMPL; }
  // A Bluetooth address has 48 bits and sits in the low part of the 64-bit integer. The device and
  // advertisement interfaces below use the same form, so a fake can compare addresses as plain
  // integers.
  HRESULT STDMETHODCALLTYPE get_BluetoothAddress(UINT64 *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsClassicSupported(boolean *value) override { return E_NOTIMPL; }
  // A failure is not the same as the answer "no": S_OK with false says the adapter lacks the
  // feature, while a failed HRESULT gives no answer at all. `boolean` is the one-byte Windows
  // type, not the four-byte BOOL.
  HRESULT STDMETHODCALLTYPE get_IsLowEnergySupported(boolean *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsPeripheralRoleSupported(boolean *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsCentralRoleSupported(boolean *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsAdvertisementOffloadSupported(boolean *value) override { return E_NOTIMPL; }
  // The failure comes back from the call itself: no operation object exists, so no completion
  // handler can run and there is nothing to wait for. An override has to supply an operation whose
  // result is an IRadio pointer, since the ABI passes a runtime class such as Radio as its default
  // interface.
  HRESULT STDMETHODCALLTYPE GetRadioAsync(ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Radios::Radio* > **operation) override { return E_NOTIMPL; }
};

// IBluetoothAdapterStatics: every member fails until a subclass implements it.
struct StubIBluetoothAdapterStatics : ABI::Windows::Devices::Bluetooth::IBluetoothAdapterStatics {
  using Interface = ABI::Windows::Devices::Bluetooth::IBluetoothAdapterStatics;
  // Statics interfaces belong to the activation factory, not to an adapter instance. A fake
  // therefore needs this as a separate role from StubIBluetoothAdapter, reached through the
  // factory lookup.
  HRESULT STDMETHODCALLTYPE GetDeviceSelector(HSTRING *result) override { return E_NOTIMPL; }
  // The id is borrowed for the duration of the call; an override that keeps it for later
  // completion has to duplicate the string first. Parameter names are kept although the bodies
  // ignore them, which is why -Wunused-parameter is switched off around the namespace.
  HRESULT STDMETHODCALLTYPE FromIdAsync(HSTRING id, ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::BluetoothAdapter* > **operation) override { return E_NOTIMPL; }
  // An override can express more than success or failure: an operation that completes with a null
  // adapter tells the caller that the machine has no Bluetooth adapter, which is a different path
  // from a failed HRESULT here.
  HRESULT STDMETHODCALLTYPE GetDefaultAsync(ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::BluetoothAdapter* > **operation) override { return E_NOTIMPL; }
};

// IRadio: every member fails until a subclass implements it.
struct StubIRadio : ABI::Windows::Devices::Radios::IRadio {
  using Interface = ABI::Windows::Devices::Radios::IRadio;
  // Refusal by the user or the system is reported through the RadioAccessStatus that the operation
  // yields, not through this HRESULT. An override that wants to play a denied request returns S_OK
  // and completes with a denied status.
  HRESULT STDMETHODCALLTYPE SetStateAsync(ABI::Windows::Devices::Radios::RadioState value, ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Radios::RadioAccessStatus > **retval) override { return E_NOTIMPL; }
  // The handler is neither stored nor referenced and the cookie is not written. An override that
  // accepts handlers has to hold a reference on each one and write a cookie that identifies it, as
  // the caller later passes that value to remove_StateChanged.
  HRESULT STDMETHODCALLTYPE add_StateChanged(ABI::Windows::Foundation::ITypedEventHandler<ABI::Windows::Devices::Radios::Radio*,IInspectable* > *handler, EventRegistrationToken *cookie) override { return E_NOTIMPL; }
  // Override this together with add_StateChanged. If just the add side worked, the handler would
  // stay referenced, and could still be called, after its owner tried to withdraw it.
  HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken cookie) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_State(ABI::Windows::Devices::Radios::RadioState **value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Name(HSTRING *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Kind(ABI::Windows::Devices::Radios::RadioKind *value) override { return E_NOTIMPL; }
};

// IBluetoothLEDeviceStatics: every member fails until a subclass implements it.
struct StubIBluetoothLEDeviceStatics : ABI::Windows::Devices::Bluetooth::IBluetoothLEDeviceStatics {
  using Interface = ABI::Windows::Devices::Bluetooth::IBluetoothLEDeviceStatics;
  // Lookup by id and lookup by address are separate vtable slots with no forwarding between them,
  // so overriding one leaves the other failing.
  HRESULT STDMETHODCALLTYPE FromIdAsync(HSTRING id, ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::BluetoothLEDevice* > **async) override { return E_NOTIMPL; }
  // As with the id lookup, two levels of failure are possible once overridden: a failed HRESULT
  // means that no operation was started, while a completed operation holding a null device means
  // that none was found.
  HRESULT STDMETHODCALLTYPE FromBluetoothAddressAsync(UINT64 addr, ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::BluetoothLEDevice* > **async) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDeviceSelector(HSTRING *result) override { return E_NOTIMPL; }
};

// IBluetoothLEDevice: every member fails until a subclass implements it.
struct StubIBluetoothLEDevice : ABI::Windows::Devices::Bluetooth::IBluetoothLEDevice {
  using Interface = ABI::Windows::Devices::Bluetooth::IBluetoothLEDevice;
  HRESULT STDMETHODCALLTYPE get_DeviceId(HSTRING *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Name(HSTRING *value) override { return E_NOTIMPL; }
  // This is the synchronous list and has no room for a GATT status, unlike
  // IGattDeviceServicesResult further down. Trouble in reading it can be told just by the HRESULT.
  HRESULT STDMETHODCALLTYPE get_GattServices(ABI::Windows::Foundation::Collections::IVectorView<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattDeviceService* > **value) override { return E_NOTIMPL; }
  // Disconnected has the value 0, so a caller that zeroes its variable and ignores the HRESULT
  // would take this failure for a disconnected device. An override reports either state with S_OK.
  HRESULT STDMETHODCALLTYPE get_ConnectionStatus(ABI::Windows::Devices::Bluetooth::BluetoothConnectionStatus *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_BluetoothAddress(UINT64 *value) override { return E_NOTIMPL; }
  // The GUID travels by value. On success the service pointer carries a reference that the caller
  // releases, so an override has to call AddRef on a service object that it also keeps for itself.
  HRESULT STDMETHODCALLTYPE GetGattService(GUID uuid, ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::IGattDeviceService **service) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_NameChanged(ABI::Windows::Foundation::ITypedEventHandler<ABI::Windows::Devices::Bluetooth::BluetoothLEDevice*,IInspectable* > *handler, EventRegistrationToken *token) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_NameChanged(EventRegistrationToken token) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_GattServicesChanged(ABI::Windows::Foundation::ITypedEventHandler<ABI::Windows::Devices::Bluetooth::BluetoothLEDevice*,IInspectable* > *handler, EventRegistrationToken *token) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_GattServicesChanged(EventRegistrationToken token) override { return E_NOTIMPL; }
  // The event argument is a bare IInspectable and does not carry the new status; a handler asks
  // the sender through get_ConnectionStatus. A fake must therefore change its stored status before
  // it invokes the handlers, or they would read the old one.
  HRESULT STDMETHODCALLTYPE add_ConnectionStatusChanged(ABI::Windows::Foundation::ITypedEventHandler<ABI::Windows::Devices::Bluetooth::BluetoothLEDevice*,IInspectable* > *handler, EventRegistrationToken *token) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_ConnectionStatusChanged(EventRegistrationToken token) override { return E_NOTIMPL; }
};

// IBluetoothLEAdvertisementWatcher: every member fails until a subclass implements it.
struct StubIBluetoothLEAdvertisementWatcher : ABI::Windows::Devices::Bluetooth::Advertisement::IBluetoothLEAdvertisementWatcher {
  using Interface = ABI::Windows::Devices::Bluetooth::Advertisement::IBluetoothLEAdvertisementWatcher;
  // TimeSpan counts in units of 100 nanoseconds, so an override that reports 100 ms writes a
  // Duration of 1,000,000. The same unit applies to the three getters that follow.
  HRESULT STDMETHODCALLTYPE get_MinSamplingInterval(ABI::Windows::Foundation::TimeSpan *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_MaxSamplingInterval(ABI::Windows::Foundation::TimeSpan *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_MinOutOfRangeTimeout(ABI::Windows::Foundation::TimeSpan *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_MaxOutOfRangeTimeout(ABI::Windows::Foundation::TimeSpan *value) override { return E_NOTIMPL; }
  // No state is kept in this struct, so Start and Stop cannot move the status by themselves. A
  // subclass that overrides them needs its own field and should answer from it here. Created is 0,
  // which a caller with a zeroed variable would see if it ignored the failure.
  HRESULT STDMETHODCALLTYPE get_Status(ABI::Windows::Devices::Bluetooth::Advertisement::BluetoothLEAdvertisementWatcherStatus *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ScanningMode(ABI::Windows::Devices::Bluetooth::Advertisement::BluetoothLEScanningMode *value) override { return E_NOTIMPL; }
  // Setter and getter share no storage. For get_ScanningMode to report what was set, a subclass
  // has to override both and hold the value itself.
  HRESULT STDMETHODCALLTYPE put_ScanningMode(ABI::Windows::Devices::Bluetooth::Advertisement::BluetoothLEScanningMode value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_SignalStrengthFilter(ABI::Windows::Devices::Bluetooth::IBluetoothSignalStrengthFilter **value) override { return E_NOTIMPL; }
  // The filter pointer is borrowed from the caller. An override that keeps it takes a reference
  // and releases the filter it held before; the matching getter adds another reference for the
  // caller to release.
  HRESULT STDMETHODCALLTYPE put_SignalStrengthFilter(ABI::Windows::Devices::Bluetooth::IBluetoothSignalStrengthFilter *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AdvertisementFilter(ABI::Windows::Devices::Bluetooth::Advertisement::IBluetoothLEAdvertisementFilter **value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_AdvertisementFilter(ABI::Windows::Devices::Bluetooth::Advertisement::IBluetoothLEAdvertisementFilter *value) override { return E_NOTIMPL; }
  // There is no out-parameter, so the HRESULT is the sole sign that scanning did not begin. A
  // caller that ignores it would wait for advertisements that do not arrive.
  HRESULT STDMETHODCALLTYPE Start() override { return E_NOTIMPL; }
  // Success here means that the stop was accepted, while the Stopped event marks its end. A fake
  // that overrides this for a caller waiting on that event has to raise it too, or the wait does
  // not finish.
  HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
  // Callers normally register before Start so that early advertisements are not missed. A fake
  // that delivers from inside Start must therefore already hold the handler, and must be ready for
  // the handler to call Stop or remove_Received while it runs.
  HRESULT STDMETHODCALLTYPE add_Received(ABI::Windows::Foundation::ITypedEventHandler<ABI::Windows::Devices::Bluetooth::Advertisement::BluetoothLEAdvertisementWatcher*,ABI::Windows::Devices::Bluetooth::Advertisement::BluetoothLEAdvertisementReceivedEventArgs* > *handler, EventRegistrationToken *token) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_Received(EventRegistrationToken token) override { return E_NOTIMPL; }
  // Stopped covers a requested stop as well as a scan that was aborted. The handler tells them
  // apart by get_Error on the event arguments, so a fake has to pass an arguments object rather
  // than null.
  HRESULT STDMETHODCALLTYPE add_Stopped(ABI::Windows::Foundation::ITypedEventHandler<ABI::Windows::Devices::Bluetooth::Advertisement::BluetoothLEAdvertisementWatcher*,ABI::Windows::Devices::Bluetooth::Advertisement::BluetoothLEAdvertisementWatcherStoppedEventArgs* > *handler, EventRegistrationToken *token) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_Stopped(EventRegistrationToken token) override { return E_NOTIMPL; }
};

// IBluetoothLEAdvertisementReceivedEventArgs: every member fails until a subclass implements it.
struct StubIBluetoothLEAdvertisementReceivedEventArgs : ABI::Windows::Devices::Bluetooth::Advertisement::IBluetoothLEAdvertisementReceivedEventArgs {
  using Interface = ABI::Windows::Devices::Bluetooth::Advertisement::IBluetoothLEAdvertisementReceivedEventArgs;
  // The value is signed and usually negative: -60 dBm is stored as 0xFFC4 in 16 bits. Reading it
  // as unsigned would give 65476.
  HRESULT STDMETHODCALLTYPE get_RawSignalStrengthInDBm(INT16 *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_BluetoothAddress(UINT64 *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AdvertisementType(ABI::Windows::Devices::Bluetooth::Advertisement::BluetoothLEAdvertisementType *value) override { return E_NOTIMPL; }
  // DateTime counts 100-nanosecond units from the start of 1601 in UTC, so two packets one second
  // apart differ by 10,000,000.
  HRESULT STDMETHODCALLTYPE get_Timestamp(ABI::Windows::Foundation::DateTime *value) override { return E_NOTIMPL; }
  // Address, signal strength and time belong to the event arguments, while name, service UUIDs and
  // data sections belong to the object returned here. A fake packet needs both objects, and each
  // successful call hands out a reference of its own.
  HRESULT STDMETHODCALLTYPE get_Advertisement(ABI::Windows::Devices::Bluetooth::Advertisement::IBluetoothLEAdvertisement **value) override { return E_NOTIMPL; }
};

// IBluetoothLEAdvertisement: every member fails until a subclass implements it.
struct StubIBluetoothLEAdvertisement : ABI::Windows::Devices::Bluetooth::Advertisement::IBluetoothLEAdvertisement {
  using Interface = ABI::Windows::Devices::Bluetooth::Advertisement::IBluetoothLEAdvertisement;
  // Flags are optional, hence the boxed IReference. S_OK with a null pointer means that the packet
  // carried no flags, which differs from a present value of 0 and from the failure returned here.
  HRESULT STDMETHODCALLTYPE get_Flags(ABI::Windows::Foundation::IReference<ABI::Windows::Devices::Bluetooth::Advertisement::BluetoothLEAdvertisementFlags > **value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Flags(ABI::Windows::Foundation::IReference<ABI::Windows::Devices::Bluetooth::Advertisement::BluetoothLEAdvertisementFlags > *value) override { return E_NOTIMPL; }
  // The Windows Runtime represents an empty string by a null HSTRING, so an override reports a
  // packet without a name as S_OK with null. Callers must accept that as a normal result.
  HRESULT STDMETHODCALLTYPE get_LocalName(HSTRING *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_LocalName(HSTRING value) override { return E_NOTIMPL; }
  // Short UUIDs appear here in their full 128-bit form, expanded on the Bluetooth base UUID:
  // 0x180D becomes 0000180D-0000-1000-8000-00805F9B34FB. A fake has to store the expanded GUID for
  // a comparison with a full service UUID to match.
  HRESULT STDMETHODCALLTYPE get_ServiceUuids(ABI::Windows::Foundation::Collections::IVector<GUID > **value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ManufacturerData(ABI::Windows::Foundation::Collections::IVector<ABI::Windows::Devices::Bluetooth::Advertisement::BluetoothLEManufacturerData* > **value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_DataSections(ABI::Windows::Foundation::Collections::IVector<ABI::Windows::Devices::Bluetooth::Advertisement::BluetoothLEAdvertisementDataSection* > **value) override { return E_NOTIMPL; }
  // This filtered query does not consult get_ManufacturerData. A subclass that overrides both has
  // to keep them in agreement, returning an empty view with S_OK when no entry has the given id.
  HRESULT STDMETHODCALLTYPE GetManufacturerDataByCompanyId(UINT16 id, ABI::Windows::Foundation::Collections::IVectorView<ABI::Windows::Devices::Bluetooth::Advertisement::BluetoothLEManufacturerData* > **value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSectionsByType(BYTE type, ABI::Windows::Foundation::Collections::IVectorView<ABI::Windows::Devices::Bluetooth::Advertisement::BluetoothLEAdvertisementDataSection* > **value) override { return E_NOTIMPL; }
};

// IBluetoothLEAdvertisementWatcherStoppedEventArgs: every member fails until a subclass implements it.
struct StubIBluetoothLEAdvertisementWatcherStoppedEventArgs : ABI::Windows::Devices::Bluetooth::Advertisement::IBluetoothLEAdvertisementWatcherStoppedEventArgs {
  using Interface = ABI::Windows::Devices::Bluetooth::Advertisement::IBluetoothLEAdvertisementWatcherStoppedEventArgs;
  // An ordinary stop is reported as S_OK with BluetoothError_Success, whose value is 0. The
  // HRESULT tells whether the reason could be read; the value tells what the reason was.
  HRESULT STDMETHODCALLTYPE get_Error(ABI::Windows::Devices::Bluetooth::BluetoothError *value) override { return E_NOTIMPL; }
};

// IGattDeviceServicesResult: every member fails until a subclass implements it.
struct StubIGattDeviceServicesResult : ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::IGattDeviceServicesResult {
  using Interface = ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::IGattDeviceServicesResult;
  // A discovery result has two layers of error. To play an unreachable device, an override returns
  // S_OK and writes the Unreachable status; a failed HRESULT would send the caller down its path
  // for a broken API call instead.
  HRESULT STDMETHODCALLTYPE get_Status(ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattCommunicationStatus *value) override { return E_NOTIMPL; }
  // The protocol error byte is boxed because it may be absent: a null reference with S_OK means
  // that the remote device sent no ATT error. Callers have to check for null before they unbox it.
  HRESULT STDMETHODCALLTYPE get_ProtocolError(ABI::Windows::Foundation::IReference<BYTE > **value) override { return E_NOTIMPL; }
  // An empty view with S_OK says that discovery worked and found nothing, so a caller has to check
  // the size as well as the HRESULT and the status.
  HRESULT STDMETHODCALLTYPE get_Services(ABI::Windows::Foundation::Collections::IVectorView<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattDeviceService* > **value) override { return E_NOTIMPL; }
};

// IGattDeviceService: every member fails until a subclass implements it.
struct StubIGattDeviceService : ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::IGattDeviceService {
  using Interface = ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::IGattDeviceService;
  // The lookup is synchronous and returns a bare view, with no GATT status. The asynchronous forms
  // are on IGattDeviceService3, which does not derive from this interface, so a fake service that
  // offers both has to answer QueryInterface for each.
  HRESULT STDMETHODCALLTYPE GetCharacteristics(GUID uuid, ABI::Windows::Foundation::Collections::IVectorView<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattCharacteristic* > **value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIncludedServices(GUID uuid, ABI::Windows::Foundation::Collections::IVectorView<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattDeviceService* > **value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_DeviceId(HSTRING *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Uuid(GUID *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AttributeHandle(UINT16 *value) override { return E_NOTIMPL; }
};

// IGattDeviceService3: every member fails until a subclass implements it.
struct StubIGattDeviceService3 : ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::IGattDeviceService3 {
  using Interface = ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::IGattDeviceService3;
  HRESULT STDMETHODCALLTYPE get_DeviceAccessInformation(ABI::Windows::Devices::Enumeration::IDeviceAccessInformation **value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Session(ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::IGattSession **value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_SharingMode(ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattSharingMode *value) override { return E_NOTIMPL; }
  // Access is granted through the DeviceAccessStatus that the operation yields. Its zero value is
  // Unspecified, not Allowed, so a fake has to set the granting value explicitly.
  HRESULT STDMETHODCALLTYPE RequestAccessAsync(ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Enumeration::DeviceAccessStatus > **async) override { return E_NOTIMPL; }
  // GattOpenStatus likewise starts at Unspecified, with Success at 1, whereas
  // GattCommunicationStatus has Success at 0. A zeroed result thus reads as not opened here but as
  // success in the discovery results.
  HRESULT STDMETHODCALLTYPE OpenAsync(ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattSharingMode mode, ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattOpenStatus > **async) override { return E_NOTIMPL; }
  // Four entry points lead to the same kind of characteristics result: with or without a UUID
  // filter, and with or without a cache mode. They do not call one another, so a subclass has to
  // override exactly the form that the program under test uses.
  HRESULT STDMETHODCALLTYPE GetCharacteristicsAsync(ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattCharacteristicsResult* > **async) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCharacteristicsWithCacheModeAsync(ABI::Windows::Devices::Bluetooth::BluetoothCacheMode mode, ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattCharacteristicsResult* > **async) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCharacteristicsForUuidAsync(GUID uuid, ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattCharacteristicsResult* > **async) override { return E_NOTIMPL; }
  // The most specific form takes both choices. A fake can put its logic in one helper and let the
  // overridden forms share it, with the plain ones passing their default cache mode.
  HRESULT STDMETHODCALLTYPE GetCharacteristicsForUuidWithCacheModeAsync(GUID uuid, ABI::Windows::Devices::Bluetooth::BluetoothCacheMode mode, ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattCharacteristicsResult* > **async) override { return E_NOTIMPL; }
  // Included services come back in the same result class as device-level service discovery, so a
  // fake can reuse its implementation of IGattDeviceServicesResult for them.
  HRESULT STDMETHODCALLTYPE GetIncludedServicesAsync(ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattDeviceServicesResult* > **async) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIncludedServicesWithCacheModeAsync(ABI::Windows::Devices::Bluetooth::BluetoothCacheMode mode, ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattDeviceServicesResult* > **async) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIncludedServicesForUuidAsync(GUID uuid, ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattDeviceServicesResult* > **async) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIncludedServicesForUuidWithCacheModeAsync(GUID uuid, ABI::Windows::Devices::Bluetooth::BluetoothCacheMode mode, ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattDeviceServicesResult* > **async) override { return E_NOTIMPL; }
};

// IGattCharacteristicsResult: every member fails until a subclass implements it.
struct StubIGattCharacteristicsResult : ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::IGattCharacteristicsResult {
  using Interface = ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::IGattCharacteristicsResult;
  HRESULT STDMETHODCALLTYPE get_Status(ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattCommunicationStatus *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ProtocolError(ABI::Windows::Foundation::IReference<BYTE > **value) override { return E_NOTIMPL; }
  // The elements are passed as IGattCharacteristic pointers. A view gives out a new reference for
  // each element fetched, so the characteristics have to be reference-counted apart from this
  // result object, which may be released first.
  HRESULT STDMETHODCALLTYPE get_Characteristics(ABI::Windows::Foundation::Collections::IVectorView<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattCharacteristic* > **value) override { return E_NOTIMPL; }
};

// IGattCharacteristic: every member fails until a subclass implements it.
struct StubIGattCharacteristic : ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::IGattCharacteristic {
  using Interface = ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::IGattCharacteristic;
  HRESULT STDMETHODCALLTYPE GetDescriptors(GUID uuid, ABI::Windows::Foundation::Collections::IVectorView<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattDescriptor* > **value) override { return E_NOTIMPL; }
  // The value is a set of bit flags, so an override combines them with OR: Read (2) and Notify
  // (16) give 18. Callers should test single bits, not compare the whole value.
  HRESULT STDMETHODCALLTYPE get_CharacteristicProperties(ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattCharacteristicProperties *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ProtectionLevel(ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattProtectionLevel *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ProtectionLevel(ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattProtectionLevel value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_UserDescription(HSTRING *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Uuid(GUID *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AttributeHandle(UINT16 *value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_PresentationFormats(ABI::Windows::Foundation::Collections::IVectorView<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattPresentationFormat* > **value) override { return E_NOTIMPL; }
  // The bytes are not returned here but in the GattReadResult that the operation yields, which has
  // a status of its own next to the buffer.
  HRESULT STDMETHODCALLTYPE ReadValueAsync(ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattReadResult* > **value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadValueWithCacheModeAsync(ABI::Windows::Devices::Bluetooth::BluetoothCacheMode mode, ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattReadResult* > **value) override { return E_NOTIMPL; }
  // The buffer is borrowed. A fake that completes the write later has to hold a reference or copy
  // the bytes before it returns, as the caller may release or refill the buffer.
  HRESULT STDMETHODCALLTYPE WriteValueAsync(ABI::Windows::Storage::Streams::IBuffer *value, ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattCommunicationStatus > **async) override { return E_NOTIMPL; }
  // The option separates a write that the remote device confirms from one sent without a response.
  // WriteValueAsync has no such argument and does not forward to this method, so a fake that
  // records writes has to override both to see them all.
  HRESULT STDMETHODCALLTYPE WriteValueWithOptionAsync(ABI::Windows::Storage::Streams::IBuffer *value, ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattWriteOption opt, ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattCommunicationStatus > **async) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadClientCharacteristicConfigurationDescriptorAsync(ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattReadClientCharacteristicConfigurationDescriptorResult* > **async) override { return E_NOTIMPL; }
  // Subscribing takes two steps: add_ValueChanged registers the local handler, and this write asks
  // the remote device to send, with Notify as 1, Indicate as 2 and None as 0 to end it. A fake
  // that models this should deliver values just while both are in place.
  HRESULT STDMETHODCALLTYPE WriteClientCharacteristicConfigurationDescriptorAsync(ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattClientCharacteristicConfigurationDescriptorValue value, ABI::Windows::Foundation::IAsyncOperation<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattCommunicationStatus > **async) override { return E_NOTIMPL; }
  // Handlers may run on a different thread from the one that registered them. A fake that raises
  // the event from its own thread has to guard its handler list against a remove_ValueChanged at
  // the same moment.
  HRESULT STDMETHODCALLTYPE add_ValueChanged(ABI::Windows::Foundation::ITypedEventHandler<ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattCharacteristic*,ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::GattValueChangedEventArgs* > *handler, EventRegistrationToken *token) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_ValueChanged(EventRegistrationToken token) override { return E_NOTIMPL; }
};

// IGattValueChangedEventArgs: every member fails until a subclass implements it.
struct StubIGattValueChangedEventArgs : ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::IGattValueChangedEventArgs {
  using Interface = ABI::Windows::Devices::Bluetooth::GenericAttributeProfile::IGattValueChangedEventArgs;
  // IBuffer gives the length but not the bytes; native callers usually query it for
  // IBufferByteAccess to reach them. A fake buffer needs to answer that query, and readers must
  // stay within Length, which can be 0.
  HRESULT STDMETHODCALLTYPE get_CharacteristicValue(ABI::Windows::Storage::Streams::IBuffer **value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Timestamp(ABI::Windows::Foundation::DateTime *value) override { return E_NOTIMPL; }
};

}  // namespace fake_ble

#pragma GCC diagnostic pop
