// The Windows Runtime Bluetooth LE declarations, in C++ form (namespace ABI).
// Include this instead of the headers themselves.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// In C++, IReference<BYTE> and IReference<boolean> are one type and the
// headers declare both; nothing here uses either, so only one is declared.
#define ____FIReference_1_BYTE_INTERFACE_DEFINED__

#include <windows.h>
#include <roapi.h>
#include <winstring.h>
#include <robuffer.h>
#include <windows.devices.bluetooth.h>
#include <windows.devices.bluetooth.advertisement.h>
#include <windows.devices.bluetooth.genericattributeprofile.h>
#include <windows.devices.radios.h>
#include <windows.storage.streams.h>

namespace ABI::Windows::Devices::Bluetooth {

// BluetoothLEDevice's GATT discovery without pairing (Windows 10 1703). The
// mingw-w64 headers stop at IBluetoothLEDevice; this is its ABI from the
// platform's metadata. Unused members are declared with opaque types.
MIDL_INTERFACE("aee9e493-44ac-40dc-af33-b2c13c01ca46")
IBluetoothLEDevice3 : public IInspectable {
 public:
  virtual HRESULT STDMETHODCALLTYPE get_DeviceAccessInformation(IInspectable** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE RequestAccessAsync(IInspectable** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGattServicesAsync(
      Foundation::IAsyncOperation<GenericAttributeProfile::GattDeviceServicesResult*>** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGattServicesWithCacheModeAsync(
      BluetoothCacheMode mode, Foundation::IAsyncOperation<GenericAttributeProfile::GattDeviceServicesResult*>** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGattServicesForUuidAsync(
      GUID uuid, Foundation::IAsyncOperation<GenericAttributeProfile::GattDeviceServicesResult*>** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGattServicesForUuidWithCacheModeAsync(
      GUID uuid, BluetoothCacheMode mode,
      Foundation::IAsyncOperation<GenericAttributeProfile::GattDeviceServicesResult*>** operation) = 0;
};

}  // namespace ABI::Windows::Devices::Bluetooth
__CRT_UUID_DECL(ABI::Windows::Devices::Bluetooth::IBluetoothLEDevice3, 0xaee9e493, 0x44ac, 0x40dc, 0xaf, 0x33, 0xb2,
                0xc1, 0x3c, 0x01, 0xca, 0x46)
