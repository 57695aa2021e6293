// A minimal COM object base for the handlers and buffers handed to the
// Windows Runtime: reference counting and QueryInterface over the listed
// interfaces (plus IUnknown, IAgileObject and, for WinRT interfaces,
// IInspectable). The Windows Runtime calls handlers from its own threads, so
// every object here is free-threaded (agile).
#pragma once

#include <atomic>
#include <string>
#include <tuple>
#include <type_traits>

#include "transport/ble/winrt/winrt_headers.hpp"

namespace labelprinter::winrt {

// The COM interface a base class stands for: the class itself, or its
// `Interface` when it is a partial implementation of one.
template <class T>
struct InterfaceOf {
  using type = T;
};
template <class T>
  requires requires { typename T::Interface; }
struct InterfaceOf<T> {
  using type = typename T::Interface;
};

template <class... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IAgileObject)) {
      *out = static_cast<IUnknown*>(static_cast<First*>(this));
    } else if constexpr ((std::is_base_of_v<IInspectable, Interfaces> || ...)) {
      if (iid == __uuidof(IInspectable)) *out = inspectable();
    }
    if (!*out) {
      ((iid == __uuidof(typename InterfaceOf<Interfaces>::type) ? (*out = static_cast<Interfaces*>(this), true) : false) ||
       ...);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IInspectable, for the classes that implement a WinRT interface.
  HRESULT STDMETHODCALLTYPE GetIids(ULONG* count, IID** iids) {
    if (count) *count = 0;
    if (iids) *iids = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING* name) {
    if (name) *name = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel* level) {
    if (level) *level = BaseTrust;
    return S_OK;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
  IInspectable* inspectable() {
    IInspectable* found = nullptr;
    ((found = found ? found : as_inspectable<Interfaces>()), ...);
    return found;
  }
  template <class I>
  IInspectable* as_inspectable() {
    if constexpr (std::is_base_of_v<IInspectable, I>) {
      return static_cast<IInspectable*>(static_cast<I*>(this));
    } else {
      return nullptr;
    }
  }

  std::atomic<ULONG> references_{1};
};

}  // namespace labelprinter::winrt
