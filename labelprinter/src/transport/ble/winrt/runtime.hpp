// The Windows Runtime's own functions (apartments, activation, strings),
// looked up in combase.dll when first needed rather than imported: the
// programs then start on any Windows, and where the runtime is missing a
// scan or a job ends with one clear line instead.
#pragma once

#include <string>

#include "labelprinter/error.hpp"
#include "transport/ble/winrt/winrt_headers.hpp"

namespace labelprinter::winrt {

struct Runtime {
  HRESULT(WINAPI* increment_mta_usage)(void** cookie) = nullptr;
  decltype(&::RoGetActivationFactory) get_activation_factory = nullptr;
  decltype(&::RoActivateInstance) activate_instance = nullptr;
  decltype(&::WindowsCreateString) create_string = nullptr;
  decltype(&::WindowsDeleteString) delete_string = nullptr;
  decltype(&::WindowsGetStringRawBuffer) string_buffer = nullptr;
};

// The runtime's functions, or an error when this Windows has none.
inline Result<const Runtime*> runtime() {
  static const Runtime* loaded = [] () -> const Runtime* {
    HMODULE combase = LoadLibraryW(L"combase.dll");
    if (!combase) return nullptr;
    static Runtime functions;
    const auto find = [&](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
          reinterpret_cast<void*>(GetProcAddress(combase, name)));
      return slot != nullptr;
    };
    const bool all = find(functions.increment_mta_usage, "CoIncrementMTAUsage") &
                     find(functions.get_activation_factory, "RoGetActivationFactory") &
                     find(functions.activate_instance, "RoActivateInstance") &
                     find(functions.create_string, "WindowsCreateString") &
                     find(functions.delete_string, "WindowsDeleteString") &
                     find(functions.string_buffer, "WindowsGetStringRawBuffer");
    if (!all) return nullptr;
    // The multi-threaded apartment for the life of the process: every thread
    // that has not chosen an apartment (the job's and scan's workers) is then
    // in it without joining or leaving it itself; leaving it at a thread's
    // end would tear down the runtime's objects under the threads still
    // using them.
    void* cookie = nullptr;
    if (FAILED(functions.increment_mta_usage(&cookie))) return nullptr;
    return &functions;
  }();
  if (!loaded) {
    return fail(NiimbotError::transport("Bluetooth LE needs Windows 10 version 1703 or later"));
  }
  return loaded;
}

// An owned HSTRING; made only once runtime() succeeded.
class HString {
 public:
  explicit HString(const Runtime& runtime) : runtime_(runtime) {}
  HString(const Runtime& runtime, const wchar_t* text) : runtime_(runtime) {
    (void)runtime_.create_string(text, static_cast<UINT32>(wcslen(text)), &value_);
  }
  HString(const HString&) = delete;
  HString& operator=(const HString&) = delete;
  ~HString() {
    if (value_) runtime_.delete_string(value_);
  }
  HSTRING get() const { return value_; }
  HSTRING* put() { return &value_; }
  // UTF-8 text of the string; empty for a null string.
  std::string utf8() const {
    UINT32 length = 0;
    const wchar_t* raw = runtime_.string_buffer(value_, &length);
    if (!raw || length == 0) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, raw, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, raw, static_cast<int>(length), out.data(), size, nullptr, nullptr);
    return out;
  }

 private:
  const Runtime& runtime_;
  HSTRING value_ = nullptr;
};

}  // namespace labelprinter::winrt
