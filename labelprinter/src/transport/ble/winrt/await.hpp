// Waiting for a Windows Runtime asynchronous operation, bounded. The
// operation completes on one of the runtime's threads, which signals a
// completed handler; the caller waits for that signal in slices of
// kBleCallPoll and looks at its clock between slices, so a caller whose clock
// runs out (a stopped job) is let go within one slice. Past the bound the
// operation is cancelled (IAsyncInfo::Cancel) and given a short while to
// acknowledge before the caller moves on without it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include <wrl/client.h>

#include "labelprinter/clock.hpp"
#include "labelprinter/error.hpp"
#include "labelprinter/transport.hpp"
#include "transport/ble/winrt/com_object.hpp"

namespace labelprinter::winrt {

using Microsoft::WRL::ComPtr;
namespace wf = ABI::Windows::Foundation;

// "what (HRESULT 0x80070490: Element not found.)"
inline std::string hresult_text(std::string_view what, HRESULT status) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
  std::string text = std::string(what) + " (HRESULT " + code;
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, static_cast<DWORD>(status), 0, reinterpret_cast<wchar_t*>(&message), 0,
                                      nullptr);
  if (length > 0 && message) {
    std::wstring wide(message, length);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ')) wide.pop_back();
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
    text += ": " + utf8;
  }
  if (message) LocalFree(message);
  return text + ")";
}

inline NiimbotError failure(std::string_view what, HRESULT status) {
  return NiimbotError::transport(hresult_text(what, status));
}

// How long a cancelled operation gets to say so before it is abandoned.
inline constexpr std::chrono::milliseconds kCancelGrace{500};

template <class Logical>
class Completion final : public ComObject<wf::IAsyncOperationCompletedHandler<Logical>> {
 public:
  HRESULT STDMETHODCALLTYPE Invoke(wf::IAsyncOperation<Logical>*, AsyncStatus status) override {
    {
      std::lock_guard lock(lock_);
      status_ = status;
    }
    done_.notify_all();
    return S_OK;
  }
  // The final status, once the handler ran within `slice` of real time.
  std::optional<AsyncStatus> wait(std::chrono::milliseconds slice) {
    std::unique_lock lock(lock_);
    done_.wait_for(lock, slice, [&] { return status_.has_value(); });
    return status_;
  }

 private:
  std::mutex lock_;
  std::condition_variable done_;
  std::optional<AsyncStatus> status_;
};

// The result of `operation`, awaited at most `limit` on `clock`. `what`
// names the call in error texts.
template <class Logical, class Result>
labelprinter::Result<Result> await(wf::IAsyncOperation<Logical>* operation, Clock& clock, Clock::duration limit,
                                   std::string_view what) {
  if (!operation) return fail(NiimbotError::transport(std::string(what) + " did not start"));
  ComPtr<Completion<Logical>> completion;
  completion.Attach(new Completion<Logical>());
  if (HRESULT hr = operation->put_Completed(completion.Get()); FAILED(hr)) return fail(failure(what, hr));
  ComPtr<IAsyncInfo> info;
  (void)operation->QueryInterface(__uuidof(IAsyncInfo), reinterpret_cast<void**>(info.GetAddressOf()));

  const auto deadline = clock.now() + limit;
  std::optional<AsyncStatus> status;
  for (;;) {
    status = completion->wait(kBleCallPoll);
    if (status) break;
    if (clock.now() >= deadline) {
      if (info) (void)info->Cancel();
      (void)completion->wait(kCancelGrace);
      return fail(NiimbotError::transport("Windows did not answer " + std::string(what) + " in time"));
    }
  }
  if (*status == AsyncStatus::Completed) {
    Result result{};
    if (HRESULT hr = operation->GetResults(&result); FAILED(hr)) return fail(failure(what, hr));
    return result;
  }
  HRESULT code = E_FAIL;
  if (*status == AsyncStatus::Canceled) code = HRESULT_FROM_WIN32(ERROR_CANCELLED);
  if (info) (void)info->get_ErrorCode(&code);
  return fail(failure(what, code));
}

// Reads a finished operation's ComPtr result into `out` (released by it).
template <class Interface>
ComPtr<Interface> adopt(Interface* raw) {
  ComPtr<Interface> out;
  out.Attach(raw);
  return out;
}

}  // namespace labelprinter::winrt
