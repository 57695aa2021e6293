// COM for the shell's file dialogs on Windows, shared by the save and the
// open dialog.
#pragma once

#include <windows.h>
#include <objbase.h>

namespace tovira {

// Releases a COM interface when it goes out of scope.
template <typename T>
struct Released {
  T* pointer = nullptr;
  Released() = default;
  Released(const Released&) = delete;
  Released& operator=(const Released&) = delete;
  ~Released() {
    if (pointer != nullptr) pointer->Release();
  }
};

// COM stays initialised for the user-interface thread once the first dialog
// needed it (single-threaded apartment, as the shell's dialogs require). A
// thread already in another apartment still gets its dialog.
inline HRESULT com_ready() {
  static const HRESULT ready = [] {
    const HRESULT result = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    return result == RPC_E_CHANGED_MODE ? S_OK : result;
  }();
  return ready;
}

}  // namespace tovira
