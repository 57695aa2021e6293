// A stand-in for the Windows Runtime Bluetooth LE classes, for the tests
// under Wine, which implements none of them. Registered in the test prefix
// for the three classes the programs activate; plays one printer, whose
// frames it relays to the printer simulator over a COM port (Wine links it to
// the simulator's pseudo-terminal) and whose answers come back as
// notifications.
//
// As the real API does, operations complete on another thread (the fake's
// worker), advertisements and notifications arrive from worker threads, and
// failures are HRESULTs or GATT status codes. Set by environment variables:
//   TOVIRA_FAKE_BLE             "printer" (default: no adapter), "off" (the
//                               radio is switched off)
//   TOVIRA_FAKE_BLE_PORT        the simulator's COM port; without it the
//                               printer takes every write and never answers
//   TOVIRA_FAKE_BLE_DROP_AFTER  the link is lost after this many writes
//   TOVIRA_FAKE_BLE_HANG_WHILE  while this file exists, service discovery
//                               never completes unless cancelled
//   TOVIRA_FAKE_BLE_LOG         a file where each such discovery, and each
//                               cancelled operation, is noted
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "stubs.hpp"
#include "transport/ble/winrt/byte_buffer.hpp"
#include "transport/ble/winrt/com_object.hpp"

namespace fake_ble {
namespace {

using namespace std::chrono_literals;
using labelprinter::winrt::ByteBuffer;
using labelprinter::winrt::ComObject;
using Microsoft::WRL::ComPtr;
namespace wf = ABI::Windows::Foundation;
namespace wfc = ABI::Windows::Foundation::Collections;
namespace bt = ABI::Windows::Devices::Bluetooth;
namespace adv = ABI::Windows::Devices::Bluetooth::Advertisement;
namespace gatt = ABI::Windows::Devices::Bluetooth::GenericAttributeProfile;
namespace radios = ABI::Windows::Devices::Radios;
namespace streams = ABI::Windows::Storage::Streams;

// Windows Runtime status codes the v10 error headers lack.
constexpr HRESULT kIllegalMethodCall = static_cast<HRESULT>(0x8000000EL);
// Operation::put_Completed returns this for a second handler, since an operation takes only one.
constexpr HRESULT kIllegalDelegateAssignment = static_cast<HRESULT>(0x80000018L);
// VectorView::GetAt returns this for an index at or past the end.
constexpr HRESULT kBounds = static_cast<HRESULT>(0x8000000BL);

// Watcher advertises this address, and it is the only one for which DeviceFactory yields a device.
constexpr UINT64 kPrinterAddress = 0xC01122334455;
// Advertised beside the printer, but DeviceFactory answers it with a null device, as it does an
// unknown address.
constexpr UINT64 kOtherAddress = 0x112233445566;
constexpr const wchar_t* kPrinterName = L"B1-4242";
constexpr const wchar_t* kOtherName = L"Q-Speaker";
constexpr GUID kPrinterService = {0xe7810a71, 0x73ae, 0x499d, {0x8c, 0x15, 0xfa, 0xa9, 0xae, 0xf0, 0xc3, 0xf2}};
constexpr GUID kPrinterCharacteristic = {0xbef8d6c9, 0x9c21, 0x4c9e, {0xb6, 0x32, 0xbd, 0x58, 0xc1, 0x00, 0x9f, 0x9f}};
constexpr GUID kGenericAccess = {0x00001800, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5f, 0x9b, 0x34, 0xfb}};
constexpr GUID kDeviceName = {0x00002a00, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5f, 0x9b, 0x34, 0xfb}};

// getenv gives null for a variable that is not set, from which a std::string must not be built.
// Unset and empty therefore look the same to the callers.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool file_exists(const std::string& path) {
  return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// One line appended to TOVIRA_FAKE_BLE_LOG, when it is set.
void note(const std::string& line) {
  static std::mutex lock;
  const std::string path = env("TOVIRA_FAKE_BLE_LOG");
  if (path.empty()) return;
  std::lock_guard held(lock);
  if (FILE* log = std::fopen(path.c_str(), "ab")) {
    std::fprintf(log, "%s\n", line.c_str());
    std::fclose(log);
  }
}

// --- the worker: completions and advertisements run here --------------------

class Worker {
 public:
  Worker()
      : thread_([this](std::stop_token stop) { run(stop); }) {}
  ~Worker() {
    thread_.request_stop();
    wake_.notify_all();
  }
  // Queues a task to run on the worker thread once the delay has passed. A task may itself call
  // this, because run gives up lock_ while a task runs; Watcher::tick relies on that to queue its
  // successor.
  void post(std::chrono::milliseconds delay, std::function<void()> task) {
    {
      std::lock_guard lock(lock_);
      tasks_.emplace(std::chrono::steady_clock::now() + delay, std::move(task));
    }
    // The new task may be due before the one that run is waiting for, so the wait must be cut
    // short and the front of the queue looked at again.
    wake_.notify_all();
  }

 private:
  // Runs due tasks one at a time in order of their due time. As there is a single thread, a
  // completion or event handler that blocks holds up every later completion and advertisement.
  void run(std::stop_token stop) {
    std::unique_lock lock(lock_);
    while (!stop.stop_requested()) {
      if (tasks_.empty()) {
        wake_.wait_for(lock, 100ms);
        continue;
      }
      auto first = tasks_.begin();
      if (first->first > std::chrono::steady_clock::now()) {
        // This can end early, for a newly posted task or for no reason at all, so the loop goes
        // back and reads the first entry afresh instead of assuming that it is due.
        wake_.wait_until(lock, first->first);
        continue;
      }
      // Taken out of the queue before the lock is released, so that the entry is gone by the time
      // the task runs and posts others.
      auto task = std::move(first->second);
      tasks_.erase(first);
      // The task calls into handlers and may post again. With lock_ still held, that post would
      // wait for a mutex its own thread owns.
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  // Keyed by due time, so begin() is the next task. A multimap, because two tasks can fall due at
  // the same instant; those keep the order in which they were posted.
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> tasks_;
  std::jthread thread_;  // last: stopped before the queue goes
};

// Lives as long as the process: at its exit Windows ends the thread before
// the DLL's static objects are destroyed, and a join there would never end.
Worker& worker() {
  static Worker* instance = new Worker();
  return *instance;
}

// --- asynchronous operations -------------------------------------------------

template <class T>
struct Held {
  using type = T;
  // Plain values such as a status code are kept and handed out as they are.
  static T out(const T& value) { return value; }
};
// Interface pointers are kept in a ComPtr, and each one handed out carries its own reference,
// which the receiver must release. Calling GetResults twice thus gives two references to the same
// object. Null stays null, which is how a missing adapter or device is reported.
template <class T>
struct Held<T*> {
  using type = ComPtr<T>;
  static T* out(const ComPtr<T>& value) {
    if (value) value->AddRef();
    return value.Get();
  }
};

template <class Logical, class Abi>
class Operation final : public ComObject<wf::IAsyncOperation<Logical>, IAsyncInfo> {
 public:
  using Handler = wf::IAsyncOperationCompletedHandler<Logical>;

  HRESULT STDMETHODCALLTYPE put_Completed(Handler* handler) override {
    std::unique_lock lock(lock_);
    if (handler_) return kIllegalDelegateAssignment;
    handler_ = handler;
    if (status_ == AsyncStatus::Started) return S_OK;
    lock.unlock();
    handler->Invoke(this, status_);  // completed already: at once, as documented
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Completed(Handler** handler) override {
    std::lock_guard lock(lock_);
    *handler = handler_.Get();
    if (*handler) (*handler)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetResults(Abi* results) override {
    std::lock_guard lock(lock_);
    if (status_ != AsyncStatus::Completed) return kIllegalMethodCall;
    *results = Held<Abi>::out(result_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) override {
    *id = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Status(AsyncStatus* status) override {
    std::lock_guard lock(lock_);
    *status = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) override {
    std::lock_guard lock(lock_);
    *code = error_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Cancel() override {
    if (finish(AsyncStatus::Canceled, {}, HRESULT_FROM_WIN32(ERROR_CANCELLED))) note("cancelled: " + name_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }

  explicit Operation(std::string name = "an operation") : name_(std::move(name)) {}
  void complete(typename Held<Abi>::type result) { finish(AsyncStatus::Completed, std::move(result), S_OK); }
  void fail(HRESULT error) { finish(AsyncStatus::Error, {}, error); }

 private:
  // False when the operation had already ended.
  bool finish(AsyncStatus status, typename Held<Abi>::type result, HRESULT error) {
    ComPtr<Handler> handler;
    {
      std::lock_guard lock(lock_);
      if (status_ != AsyncStatus::Started) return false;
      status_ = status;
      result_ = std::move(result);
      error_ = error;
      handler = handler_;
    }
    if (handler) handler->Invoke(this, status);
    return true;
  }

  const std::string name_;  // for the log
  std::mutex lock_;
  AsyncStatus status_ = AsyncStatus::Started;
  typename Held<Abi>::type result_{};
  HRESULT error_ = S_OK;
  ComPtr<Handler> handler_;
};

// An operation that completes with `result` on the worker, a little later.
template <class Logical, class Abi>
HRESULT later(wf::IAsyncOperation<Logical>** out, typename Held<Abi>::type result,
              std::chrono::milliseconds delay = 5ms) {
  // Attach takes over the reference that comes with the new object and adds none; plain assignment
  // would add one that nobody releases.
  ComPtr<Operation<Logical, Abi>> operation;
  operation.Attach(new Operation<Logical, Abi>());
  // The task holds its own reference, so the operation survives until it completes even if the
  // caller has already released it. It may also complete before the caller sets a handler, which
  // put_Completed allows for.
  worker().post(delay, [operation, result]() mutable { operation->complete(std::move(result)); });
  *out = operation.Detach();
  return S_OK;
}

// A read-only list whose contents are fixed at construction. Interface items are held by reference
// and handed out with a new one for the caller, by way of Held. Only GetAt and get_Size work, so
// clients must walk it by index.
template <class Logical, class Abi>
class VectorView final : public ComObject<wfc::IVectorView<Logical>> {
 public:
  explicit VectorView(std::vector<typename Held<Abi>::type> items) : items_(std::move(items)) {}
  HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, Abi* value) override {
    // Valid indexes run from 0 to size - 1. With one item, index 0 succeeds and index 1 gives
    // kBounds, as does any index into an empty list.
    if (index >= items_.size()) return kBounds;
    *value = Held<Abi>::out(items_[index]);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) override {
    *size = static_cast<UINT32>(items_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IndexOf(Abi, UINT32*, BOOLEAN*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMany(UINT32, UINT32, Abi*, UINT32*) override { return E_NOTIMPL; }

 private:
  std::vector<typename Held<Abi>::type> items_;
};

// --- the printer's link to the simulator -------------------------------------

using ValueHandler = wf::ITypedEventHandler<gatt::GattCharacteristic*, gatt::GattValueChangedEventArgs*>;

// Carries the bytes of one notification. Each call of get_CharacteristicValue makes a new buffer,
// which the caller must release.
class ValueChangedArgs final : public ComObject<StubIGattValueChangedEventArgs> {
 public:
  explicit ValueChangedArgs(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  HRESULT STDMETHODCALLTYPE get_CharacteristicValue(streams::IBuffer** value) override {
    *value = new ByteBuffer(bytes_);
    return S_OK;
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The COM port to the simulator and the thread that reads its answers. Under
// Wine a read that waits for bytes is unreliable (a plain one sometimes
// outlives its COMMTIMEOUTS, an overlapped one ends only when bytes come and
// cannot be cancelled), so the reader polls the port's input queue and reads
// only what is there; the port is overlapped so that a read and a write
// never wait for each other, and every wait on it is the fake's own, bounded.
class Link {
 public:
  // Opens the port and starts the reader, if a port is named. With none named, or if it cannot be
  // opened, there is no reader: writes still succeed until the drop limit, and no answer comes.
  explicit Link(gatt::IGattCharacteristic* source) : source_(source) {
    const std::string port = env("TOVIRA_FAKE_BLE_PORT");
    // With "3", writes 1 to 3 go through and the fourth fails, while lost() is true as soon as the
    // third is counted. With "0" the link is lost from the start. When the variable is not set,
    // drop_after_ stays -1 and the link never drops.
    if (const std::string drop = env("TOVIRA_FAKE_BLE_DROP_AFTER"); !drop.empty()) drop_after_ = std::atoi(drop.c_str());
    if (port.empty()) return;
    const std::string device = "\\\\.\\" + port;
    // The port is opened without sharing, so a second Link cannot have it while this one does.
    port_ = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                        nullptr);
    if (port_ == INVALID_HANDLE_VALUE) return;
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;  // a read returns with what is there
    SetCommTimeouts(port_, &timeouts);
    // Both events are manual-reset: a wait that succeeds leaves them set, so each read and write
    // must reset its own before it starts.
    read_done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    write_done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    reader_ = std::jthread([this](std::stop_token stop) { read(stop); });
  }
  ~Link() {
    // Assigning an empty jthread asks the old one to stop and joins it. The reader uses port_ and
    // read_done_ until then, so the handles below may be closed only afterwards.
    reader_ = {};  // stopped and joined before the port closes
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
    if (read_done_) CloseHandle(read_done_);
    if (write_done_) CloseHandle(write_done_);
  }

  // False once the link is lost. Not under `lock_`: while a write waits for
  // the simulator to take the bytes, the reader must go on taking its answers.
  bool write(const std::vector<std::uint8_t>& bytes) {
    {
      std::lock_guard lock(lock_);
      if (drop_after_ >= 0 && writes_ >= drop_after_) return false;
      // Counted before the port is touched, so a write that fails later, or goes to no port, also
      // counts towards the drop limit.
      ++writes_;
    }
    if (port_ == INVALID_HANDLE_VALUE) return true;  // a printer that never answers
    std::lock_guard writing(write_lock_);
    // The earlier operation still owns write_ and write_bytes_, so neither may be reused. The flag
    // is not cleared again: after such a write, all later ones on this link fail.
    if (write_pending_) return false;  // a write that never ended holds the port
    write_ = OVERLAPPED{};
    write_.hEvent = write_done_;
    ResetEvent(write_done_);
    DWORD written = 0;
    // An overlapped write reads its buffer until it ends, which can be after this function has
    // returned. The bytes are therefore copied into a member, as the caller's vector may be gone
    // by then.
    write_bytes_ = bytes;
    // For an overlapped write, a false return with ERROR_IO_PENDING means that it has begun, not
    // that it failed. The byte count comes from GetOverlappedResult below, hence the null pointer
    // here.
    if (!WriteFile(port_, write_bytes_.data(), static_cast<DWORD>(write_bytes_.size()), nullptr, &write_) &&
        GetLastError() != ERROR_IO_PENDING) {
      return false;
    }
    // Waits up to 2000 ms for the write and, if it has to be cancelled, up to 1000 ms more for the
    // cancellation. A write cancelled in time leaves the link usable, though this call still
    // reports failure.
    if (WaitForSingleObject(write_done_, 2000) != WAIT_OBJECT_0) {
      CancelIoEx(port_, &write_);
      write_pending_ = WaitForSingleObject(write_done_, 1000) != WAIT_OBJECT_0;
      return false;
    }
    // A write that ended but took only part of the bytes counts as a failure too.
    return GetOverlappedResult(port_, &write_, &written, FALSE) && written == bytes.size();
  }
  // The same test as in write, but without counting, so asking does not use up a write.
  bool lost() {
    std::lock_guard lock(lock_);
    return drop_after_ >= 0 && writes_ >= drop_after_;
  }
  void add(ValueHandler* handler, EventRegistrationToken* token) {
    std::lock_guard lock(lock_);
    // Tokens start at 1, so a zero-initialised token matches no handler in remove.
    token->value = ++next_token_;
    handlers_[token->value] = handler;
  }
  void remove(EventRegistrationToken token) {
    std::lock_guard lock(lock_);
    handlers_.erase(token.value);
  }
  void enable_notifications() {
    std::lock_guard lock(lock_);
    // There is no way back to false. Until this is set, read still takes bytes from the port but
    // throws them away.
    notifying_ = true;
  }

 private:
  // Reads only what the port already holds, so that no read is ever left
  // waiting: one that did would keep the reader from being joined.
  void read(std::stop_token stop) {
    while (!stop.stop_requested()) {
      DWORD errors = 0;
      COMSTAT status{};
      // A failed query is treated like an empty queue: the reader tries again after 5 ms and so
      // keeps noticing a request to stop.
      if (!ClearCommError(port_, &errors, &status) || status.cbInQue == 0) {
        std::this_thread::sleep_for(5ms);
        continue;
      }
      read_ = OVERLAPPED{};
      read_.hEvent = read_done_;
      ResetEvent(read_done_);
      // At most one chunk of 256 bytes is taken per round. Of 300 queued bytes, 256 are read now
      // and the other 44 in a later round.
      const DWORD want = std::min<DWORD>(status.cbInQue, sizeof read_chunk_);
      if (!ReadFile(port_, read_chunk_, want, nullptr, &read_) && GetLastError() != ERROR_IO_PENDING) {
        std::this_thread::sleep_for(5ms);
        continue;
      }
      DWORD got = 0;
      if (WaitForSingleObject(read_done_, 1000) != WAIT_OBJECT_0) {
        CancelIoEx(port_, &read_);  // the bytes were there: the port is broken
        // Ends the reader for good: writes can still succeed, but no more notifications arrive
        // from this link.
        return;
      }
      if (!GetOverlappedResult(port_, &read_, &got, FALSE) || got == 0) continue;
      std::vector<ComPtr<ValueHandler>> handlers;
      {
        std::lock_guard lock(lock_);
        // Tested after the read, so bytes that arrive before notifications are enabled, or after
        // the link is lost, are dropped and not delivered later.
        if (!notifying_ || (drop_after_ >= 0 && writes_ >= drop_after_)) continue;
        // Copied so that the handlers run without lock_ and may themselves write, add or remove.
        // In return, a handler removed after this point still receives the chunk in hand.
        for (const auto& [token, handler] : handlers_) handlers.push_back(handler);
      }
      // Notifications carry at most 20 bytes on a default link.
      for (DWORD at = 0; at < got; at += 20) {
        const DWORD size = std::min<DWORD>(20, got - at);
        ComPtr<gatt::IGattValueChangedEventArgs> args;
        args.Attach(new ValueChangedArgs(std::vector<std::uint8_t>(read_chunk_ + at, read_chunk_ + at + size)));
        for (const auto& handler : handlers) handler->Invoke(source_, args.Get());
      }
    }
  }

  // A plain pointer on purpose: the characteristic contains this link, and a counted reference
  // back to it would keep both alive forever.
  gatt::IGattCharacteristic* source_;  // owns the link
  std::mutex lock_;
  HANDLE port_ = INVALID_HANDLE_VALUE;
  HANDLE read_done_ = nullptr;
  OVERLAPPED read_{};  // the reader's alone
  std::uint8_t read_chunk_[256]{};
  HANDLE write_done_ = nullptr;
  std::mutex write_lock_;  // one write at a time; guards what follows
  OVERLAPPED write_{};     // members: a write cancelled too late still has them
  std::vector<std::uint8_t> write_bytes_;
  bool write_pending_ = false;
  int drop_after_ = -1;
  int writes_ = 0;
  bool notifying_ = false;
  std::int64_t next_token_ = 0;
  std::map<std::int64_t, ComPtr<ValueHandler>> handlers_;
  std::jthread reader_;  // last: stopped first
};

// --- GATT ---------------------------------------------------------------------

class Characteristic final : public ComObject<StubIGattCharacteristic> {
 public:
  // Only the printer's characteristic gets a link, and with it the port and the reader thread. The
  // others can be looked at but refuse writes and notifications.
  Characteristic(GUID uuid, gatt::GattCharacteristicProperties properties, UINT16 handle, bool printer)
      : uuid_(uuid), properties_(properties), handle_(handle) {
    if (printer) link_.emplace(this);
  }
  HRESULT STDMETHODCALLTYPE get_Uuid(GUID* value) override {
    *value = uuid_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CharacteristicProperties(gatt::GattCharacteristicProperties* value) override {
    *value = properties_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AttributeHandle(UINT16* value) override {
    *value = handle_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE WriteValueWithOptionAsync(
      streams::IBuffer* value, gatt::GattWriteOption option,
      wf::IAsyncOperation<gatt::GattCommunicationStatus>** async) override {
    // Misuse fails the call itself and creates no operation. A lost link, by contrast, is reported
    // as an Unreachable status from an operation that completes normally.
    if (!link_ || option != gatt::GattWriteOption_WriteWithoutResponse) return E_INVALIDARG;
    const auto bytes = labelprinter::winrt::buffer_bytes(value);
    // The bytes go out on the caller's thread, before the operation exists, so writes reach the
    // port in the order of the calls. The call can block for as long as Link::write waits; only
    // the status is delivered from the worker.
    const bool sent = link_->write(bytes);
    return later<gatt::GattCommunicationStatus, gatt::GattCommunicationStatus>(
        async, sent ? gatt::GattCommunicationStatus_Success : gatt::GattCommunicationStatus_Unreachable);
  }
  HRESULT STDMETHODCALLTYPE WriteClientCharacteristicConfigurationDescriptorAsync(
      gatt::GattClientCharacteristicConfigurationDescriptorValue value,
      wf::IAsyncOperation<gatt::GattCommunicationStatus>** async) override {
    // Notify is the one value accepted. A request to turn notifications off ends in ProtocolError
    // as well and leaves them as they were.
    if (!link_ || value != gatt::GattClientCharacteristicConfigurationDescriptorValue_Notify) {
      return later<gatt::GattCommunicationStatus, gatt::GattCommunicationStatus>(
          async, gatt::GattCommunicationStatus_ProtocolError);
    }
    // Answers are delivered from here on, so a client that must not miss the first one has to add
    // its handler before this call.
    link_->enable_notifications();
    return later<gatt::GattCommunicationStatus, gatt::GattCommunicationStatus>(
        async, link_->lost() ? gatt::GattCommunicationStatus_Unreachable : gatt::GattCommunicationStatus_Success);
  }
  HRESULT STDMETHODCALLTYPE add_ValueChanged(ValueHandler* handler, EventRegistrationToken* token) override {
    if (!link_) return kIllegalMethodCall;
    link_->add(handler, token);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_ValueChanged(EventRegistrationToken token) override {
    if (link_) link_->remove(token);
    return S_OK;
  }

 private:
  GUID uuid_;
  gatt::GattCharacteristicProperties properties_;
  UINT16 handle_;
  std::optional<Link> link_;
};

// The answer to a characteristics query: success, with a list of exactly one item, as each service
// here has one characteristic.
class CharacteristicsResult final : public ComObject<StubIGattCharacteristicsResult> {
 public:
  explicit CharacteristicsResult(ComPtr<gatt::IGattCharacteristic> only) : only_(std::move(only)) {}
  HRESULT STDMETHODCALLTYPE get_Status(gatt::GattCommunicationStatus* value) override {
    *value = gatt::GattCommunicationStatus_Success;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Characteristics(wfc::IVectorView<gatt::GattCharacteristic*>** value) override {
    *value = new VectorView<gatt::GattCharacteristic*, gatt::IGattCharacteristic*>({only_});
    return S_OK;
  }

 private:
  ComPtr<gatt::IGattCharacteristic> only_;
};

// A service with its single characteristic. Both queries ignore the cache mode and answer from
// memory through the worker.
class Service final : public ComObject<StubIGattDeviceService, StubIGattDeviceService3, wf::IClosable> {
 public:
  Service(GUID uuid, ComPtr<gatt::IGattCharacteristic> characteristic)
      : uuid_(uuid), characteristic_(std::move(characteristic)) {}
  HRESULT STDMETHODCALLTYPE get_Uuid(GUID* value) override {
    *value = uuid_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCharacteristicsWithCacheModeAsync(
      bt::BluetoothCacheMode, wf::IAsyncOperation<gatt::GattCharacteristicsResult*>** operation) override {
    ComPtr<gatt::IGattCharacteristicsResult> result;
    result.Attach(new CharacteristicsResult(characteristic_));
    return later<gatt::GattCharacteristicsResult*, gatt::IGattCharacteristicsResult*>(operation, result);
  }
  HRESULT STDMETHODCALLTYPE GetCharacteristicsAsync(
      wf::IAsyncOperation<gatt::GattCharacteristicsResult*>** operation) override {
    return GetCharacteristicsWithCacheModeAsync(bt::BluetoothCacheMode_Uncached, operation);
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    // This drops only the service's own reference. The port is closed when the last holder, such
    // as a client or an earlier query result, has released the characteristic too.
    characteristic_.Reset();  // ends the link to the simulator
    return S_OK;
  }

 private:
  GUID uuid_;
  ComPtr<gatt::IGattCharacteristic> characteristic_;
};

// The answer to a services query, always a success. Every get_Services call builds a new list over
// the same service objects.
class ServicesResult final : public ComObject<StubIGattDeviceServicesResult> {
 public:
  explicit ServicesResult(std::vector<ComPtr<gatt::IGattDeviceService>> services) : services_(std::move(services)) {}
  HRESULT STDMETHODCALLTYPE get_Status(gatt::GattCommunicationStatus* value) override {
    *value = gatt::GattCommunicationStatus_Success;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Services(wfc::IVectorView<gatt::GattDeviceService*>** value) override {
    *value = new VectorView<gatt::GattDeviceService*, gatt::IGattDeviceService*>(services_);
    return S_OK;
  }

 private:
  std::vector<ComPtr<gatt::IGattDeviceService>> services_;
};

// Creates an Object and returns it as one of its interfaces. The static_cast selects the right
// base when the object implements several, and Attach takes over the first reference without
// adding another.
template <class Interface, class Object, class... Args>
ComPtr<Interface> make(Args&&... args) {
  ComPtr<Interface> out;
  out.Attach(static_cast<Interface*>(new Object(std::forward<Args>(args)...)));
  return out;
}

class Device final : public ComObject<StubIBluetoothLEDevice, bt::IBluetoothLEDevice3, wf::IClosable> {
  using IAsyncServices = wf::IAsyncOperation<gatt::GattDeviceServicesResult*>;

 public:
  explicit Device(UINT64 address) : address_(address) {}
  HRESULT STDMETHODCALLTYPE get_BluetoothAddress(UINT64* value) override {
    *value = address_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_DeviceAccessInformation(IInspectable**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RequestAccessAsync(IInspectable**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetGattServicesAsync(
      wf::IAsyncOperation<gatt::GattDeviceServicesResult*>** operation) override {
    return GetGattServicesWithCacheModeAsync(bt::BluetoothCacheMode_Uncached, operation);
  }
  // Services in the printer's order, not sorted: the central sorts.
  HRESULT STDMETHODCALLTYPE GetGattServicesWithCacheModeAsync(
      bt::BluetoothCacheMode, wf::IAsyncOperation<gatt::GattDeviceServicesResult*>** operation) override {
    if (file_exists(env("TOVIRA_FAKE_BLE_HANG_WHILE"))) {
      // A printer that went out of reach: Windows keeps trying until the
      // caller cancels.
      note("waiting: service discovery");
      *operation = new Operation<gatt::GattDeviceServicesResult*, gatt::IGattDeviceServicesResult*>("service discovery");
      return S_OK;
    }
    auto printer = make<gatt::IGattCharacteristic, Characteristic>(
        kPrinterCharacteristic,
        static_cast<gatt::GattCharacteristicProperties>(gatt::GattCharacteristicProperties_WriteWithoutResponse |
                                                        gatt::GattCharacteristicProperties_Notify),
        UINT16{0x2a}, true);
    auto name = make<gatt::IGattCharacteristic, Characteristic>(kDeviceName, gatt::GattCharacteristicProperties_Read,
                                                                UINT16{0x03}, false);
    std::vector<ComPtr<gatt::IGattDeviceService>> services{
        make<gatt::IGattDeviceService, Service>(kPrinterService, printer),
        make<gatt::IGattDeviceService, Service>(kGenericAccess, name)};
    ComPtr<gatt::IGattDeviceServicesResult> result;
    result.Attach(new ServicesResult(std::move(services)));
    return later<gatt::GattDeviceServicesResult*, gatt::IGattDeviceServicesResult*>(operation, result, 50ms);
  }
  HRESULT STDMETHODCALLTYPE GetGattServicesForUuidAsync(GUID, IAsyncServices**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetGattServicesForUuidWithCacheModeAsync(GUID, bt::BluetoothCacheMode,
                                                                     IAsyncServices**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }

 private:
  UINT64 address_;
};

class DeviceFactory final : public ComObject<IActivationFactory, StubIBluetoothLEDeviceStatics> {
 public:
  HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable**) override { return E_NOTIMPL; }
  // Null for an address no peripheral has, as documented.
  HRESULT STDMETHODCALLTYPE FromBluetoothAddressAsync(UINT64 address,
                                                      wf::IAsyncOperation<bt::BluetoothLEDevice*>** operation) override {
    ComPtr<bt::IBluetoothLEDevice> device;
    // For other addresses the operation still completes successfully, only with a null device, so
    // clients must check the result as well as the status.
    if (address == kPrinterAddress) device = make<bt::IBluetoothLEDevice, Device>(address);
    return later<bt::BluetoothLEDevice*, bt::IBluetoothLEDevice*>(operation, device);
  }
};

// --- the adapter and its radio -------------------------------------------------

class Radio final : public ComObject<StubIRadio> {
 public:
  // The state is fixed when the object is made; no change of it is ever reported.
  explicit Radio(bool on) : on_(on) {}
  // Declared one pointer too deep by the headers; the ABI writes the value.
  HRESULT STDMETHODCALLTYPE get_State(radios::RadioState** value) override {
    *reinterpret_cast<radios::RadioState*>(value) = on_ ? radios::RadioState_On : radios::RadioState_Off;
    return S_OK;
  }

 private:
  bool on_;
};

class Adapter final : public ComObject<StubIBluetoothAdapter> {
 public:
  explicit Adapter(bool on) : on_(on) {}
  HRESULT STDMETHODCALLTYPE get_BluetoothAddress(UINT64* value) override {
    *value = 0x00AABBCCDDEE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsLowEnergySupported(boolean* value) override {
    *value = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRadioAsync(wf::IAsyncOperation<radios::Radio*>** operation) override {
    // A new radio object for each call, in the state that the adapter was created with.
    return later<radios::Radio*, radios::IRadio*>(operation, make<radios::IRadio, Radio>(on_));
  }

 private:
  bool on_;
};

class AdapterFactory final : public ComObject<IActivationFactory, StubIBluetoothAdapterStatics> {
 public:
  HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable**) override { return E_NOTIMPL; }
  // Null when the machine has no adapter, as documented.
  HRESULT STDMETHODCALLTYPE GetDefaultAsync(wf::IAsyncOperation<bt::BluetoothAdapter*>** operation) override {
    const std::string mode = env("TOVIRA_FAKE_BLE");
    ComPtr<bt::IBluetoothAdapter> adapter;
    // "printer" gives an adapter with its radio on and "off" one with its radio off. Any other
    // value, or none, means no adapter. The variable is read on every call.
    if (mode == "printer" || mode == "off") adapter = make<bt::IBluetoothAdapter, Adapter>(mode == "printer");
    return later<bt::BluetoothAdapter*, bt::IBluetoothAdapter*>(operation, adapter);
  }
};

// --- scanning ------------------------------------------------------------------

class Advertisement final : public ComObject<StubIBluetoothLEAdvertisement> {
 public:
  explicit Advertisement(const wchar_t* name) : name_(name) {}
  HRESULT STDMETHODCALLTYPE get_LocalName(HSTRING* value) override {
    // An empty name succeeds and yields a null HSTRING, which is how the Windows Runtime
    // represents an empty string. The caller must delete the string it gets.
    return WindowsCreateString(name_, static_cast<UINT32>(wcslen(name_)), value);
  }

 private:
  const wchar_t* name_;
};

// One received advertisement: the sender's address and its name. The advertisement object is built
// anew on every request, and the caller releases it.
class ReceivedArgs final : public ComObject<StubIBluetoothLEAdvertisementReceivedEventArgs> {
 public:
  ReceivedArgs(UINT64 address, const wchar_t* name) : address_(address), name_(name) {}
  HRESULT STDMETHODCALLTYPE get_BluetoothAddress(UINT64* value) override {
    *value = address_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Advertisement(adv::IBluetoothLEAdvertisement** value) override {
    *value = new Advertisement(name_);
    return S_OK;
  }

 private:
  UINT64 address_;
  const wchar_t* name_;
};

// Tells why a scan ended: Success after Stop, RadioNotAvailable when Start found no radio that is
// on.
class StoppedArgs final : public ComObject<StubIBluetoothLEAdvertisementWatcherStoppedEventArgs> {
 public:
  explicit StoppedArgs(bt::BluetoothError error) : error_(error) {}
  HRESULT STDMETHODCALLTYPE get_Error(bt::BluetoothError* value) override {
    *value = error_;
    return S_OK;
  }

 private:
  bt::BluetoothError error_;
};

using ReceivedHandler = wf::ITypedEventHandler<adv::BluetoothLEAdvertisementWatcher*,
                                               adv::BluetoothLEAdvertisementReceivedEventArgs*>;
using StoppedHandler = wf::ITypedEventHandler<adv::BluetoothLEAdvertisementWatcher*,
                                              adv::BluetoothLEAdvertisementWatcherStoppedEventArgs*>;

// Advertises every 200 ms while started: the printer first without its name
// (an advertisement), then with it (the scan response), and a device whose
// name matches no printer.
class Watcher final : public ComObject<StubIBluetoothLEAdvertisementWatcher> {
 public:
  HRESULT STDMETHODCALLTYPE get_Status(adv::BluetoothLEAdvertisementWatcherStatus* value) override {
    std::lock_guard lock(lock_);
    *value = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_ScanningMode(adv::BluetoothLEScanningMode) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Start() override {
    // Both "off" and a missing adapter count as no radio. Start still returns S_OK then, and the
    // failure shows in the Aborted status and the Stopped event.
    const bool radio_on = env("TOVIRA_FAKE_BLE") == "printer";
    {
      std::lock_guard lock(lock_);
      status_ = radio_on ? adv::BluetoothLEAdvertisementWatcherStatus_Started
                         : adv::BluetoothLEAdvertisementWatcherStatus_Aborted;
      ++generation_;
    }
    if (!radio_on) {
      stopped(bt::BluetoothError_RadioNotAvailable);
      return S_OK;
    }
    tick(generation_, 0);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stop() override {
    {
      std::lock_guard lock(lock_);
      // Only a running scan can be stopped. A second Stop, or one after an aborted Start, succeeds
      // without raising another Stopped event.
      if (status_ != adv::BluetoothLEAdvertisementWatcherStatus_Started) return S_OK;
      status_ = adv::BluetoothLEAdvertisementWatcherStatus_Stopped;
      // Makes the tick already in the queue return without advertising. Start 1, Stop 2, Start 3:
      // a tick left over from the first scan carries 1 and ends.
      ++generation_;
    }
    stopped(bt::BluetoothError_Success);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_Received(ReceivedHandler* handler, EventRegistrationToken* token) override {
    std::lock_guard lock(lock_);
    // Both kinds of handler draw on one counter, so a token passed to the wrong remove function
    // matches nothing.
    token->value = ++next_token_;
    received_[token->value] = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_Received(EventRegistrationToken token) override {
    std::lock_guard lock(lock_);
    received_.erase(token.value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_Stopped(StoppedHandler* handler, EventRegistrationToken* token) override {
    std::lock_guard lock(lock_);
    token->value = ++next_token_;
    stopped_[token->value] = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_Stopped(EventRegistrationToken token) override {
    std::lock_guard lock(lock_);
    stopped_.erase(token.value);
    return S_OK;
  }

 private:
  // Queues one round of advertisements, which queues the next. The first comes 100 ms after Start
  // without the printer's name, the second 200 ms later with it, so a client learns the name after
  // about 300 ms.
  void tick(int generation, int count) {
    // Each queued round holds a reference, so the watcher stays alive and keeps advertising until
    // Stop is called, even if the client has released it.
    ComPtr<Watcher> self(this);
    worker().post(count == 0 ? 100ms : 200ms, [self, generation, count] {
      std::vector<ComPtr<ReceivedHandler>> handlers;
      {
        std::lock_guard lock(self->lock_);
        // Checked once per round: a Stop that comes after this line does not hold back the
        // advertisements of this round, and the next round ends here.
        if (self->generation_ != generation) return;
        // Copied so that the handlers run without the lock and may call Stop or remove themselves,
        // both of which take it.
        for (const auto& [token, handler] : self->received_) handlers.push_back(handler);
      }
      // Even rounds have no name and odd ones do, so a client has to join the two by address.
      const wchar_t* printer_name = count % 2 == 0 ? L"" : kPrinterName;
      for (const auto& [address, name] : {std::pair{kPrinterAddress, printer_name}, std::pair{kOtherAddress, kOtherName}}) {
        ComPtr<adv::IBluetoothLEAdvertisementReceivedEventArgs> args;
        args.Attach(new ReceivedArgs(address, name));
        for (const auto& handler : handlers) handler->Invoke(self.Get(), args.Get());
      }
      self->tick(generation, count + 1);
    });
  }
  void stopped(bt::BluetoothError error) {
    ComPtr<Watcher> self(this);
    // Raised from the worker and not inside Start or Stop, so a client that holds a lock of its
    // own around those calls is not re-entered on the same thread.
    worker().post(1ms, [self, error] {
      std::vector<ComPtr<StoppedHandler>> handlers;
      {
        std::lock_guard lock(self->lock_);
        // Read when the event is raised, not when it is queued, so a handler removed in between is
        // not called. The generation plays no part: a quick new Start does not suppress the event.
        for (const auto& [token, handler] : self->stopped_) handlers.push_back(handler);
      }
      ComPtr<adv::IBluetoothLEAdvertisementWatcherStoppedEventArgs> args;
      args.Attach(new StoppedArgs(error));
      for (const auto& handler : handlers) handler->Invoke(self.Get(), args.Get());
    });
  }

  std::mutex lock_;
  adv::BluetoothLEAdvertisementWatcherStatus status_ = adv::BluetoothLEAdvertisementWatcherStatus_Created;
  int generation_ = 0;  // a tick of an earlier start stops by itself
  std::int64_t next_token_ = 0;
  std::map<std::int64_t, ComPtr<ReceivedHandler>> received_;
  std::map<std::int64_t, ComPtr<StoppedHandler>> stopped_;
};

// Watchers are the one class here that clients create through ActivateInstance; the other two
// factories offer static methods instead.
class WatcherFactory final : public ComObject<IActivationFactory> {
 public:
  HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable** instance) override {
    auto watcher = make<adv::IBluetoothLEAdvertisementWatcher, Watcher>();
    // QueryInterface adds the caller's reference, and the local ComPtr then releases its own,
    // which leaves exactly one.
    return watcher->QueryInterface(__uuidof(IInspectable), reinterpret_cast<void**>(instance));
  }
};

}  // namespace
}  // namespace fake_ble

// The entry point through which the Windows Runtime asks a DLL for a class's factory. It matches
// the full class name and returns a new factory, whose reference passes to the caller. To fake
// another class, add a branch here and register the class in the test prefix.
extern "C" __declspec(dllexport) HRESULT WINAPI DllGetActivationFactory(HSTRING class_id, IActivationFactory** factory) {
  using namespace fake_ble;
  const std::wstring name = WindowsGetStringRawBuffer(class_id, nullptr);
  if (name == RuntimeClass_Windows_Devices_Bluetooth_BluetoothAdapter) {
    *factory = new AdapterFactory();
  } else if (name == RuntimeClass_Windows_Devices_Bluetooth_BluetoothLEDevice) {
    *factory = new DeviceFactory();
  } else if (name == RuntimeClass_Windows_Devices_Bluetooth_Advertisement_BluetoothLEAdvertisementWatcher) {
    *factory = new WatcherFactory();
  } else {
    *factory = nullptr;
    // The out pointer is set to null on this path as well, so the caller never sees an
    // uninitialised one.
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  return S_OK;
}

// Never: the fake's worker and readers run in this DLL for the life of the
// process. Without this export Wine's combase unloads the DLL when the
// apartment that loaded it ends (a scanning thread that finished), under
// the threads still running its code.
extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return S_FALSE; }
