// A byte buffer in the runtime's IBuffer form, and the bytes of one. The
// runtime reads and writes buffers through IBufferByteAccess.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <wrl/client.h>

#include "labelprinter/packet.hpp"
#include "transport/ble/winrt/com_object.hpp"

namespace labelprinter::winrt {

namespace streams = ABI::Windows::Storage::Streams;

// A byte buffer handed to a write; the runtime reads it through
// IBufferByteAccess.
class ByteBuffer final : public ComObject<streams::IBuffer, ::Windows::Storage::Streams::IBufferByteAccess> {
 public:
  explicit ByteBuffer(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
  HRESULT STDMETHODCALLTYPE get_Capacity(UINT32* value) override {
    *value = static_cast<UINT32>(bytes_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Length(UINT32* value) override {
    *value = static_cast<UINT32>(bytes_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Length(UINT32 value) override {
    if (value > bytes_.size()) return E_INVALIDARG;
    bytes_.resize(value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Buffer(byte** value) override {
    *value = bytes_.data();
    return S_OK;
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

inline Bytes buffer_bytes(streams::IBuffer* buffer) {
  if (!buffer) return {};
  UINT32 length = 0;
  Microsoft::WRL::ComPtr<::Windows::Storage::Streams::IBufferByteAccess> access;
  if (FAILED(buffer->get_Length(&length)) ||
      FAILED(buffer->QueryInterface(__uuidof(::Windows::Storage::Streams::IBufferByteAccess),
                                    reinterpret_cast<void**>(access.GetAddressOf())))) {
    return {};
  }
  byte* data = nullptr;
  if (FAILED(access->Buffer(&data)) || !data) return {};
  return Bytes(data, data + length);
}

}  // namespace labelprinter::winrt
