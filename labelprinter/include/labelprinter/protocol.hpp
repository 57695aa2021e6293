// Bringing a printer into a session: the connect exchange with its protocol
// version, the B1 query sequence with the model check, and the Printer
// client that owns one transport. Written once for every RequestTransport.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "labelprinter/commands.hpp"
#include "labelprinter/error.hpp"
#include "labelprinter/packet.hpp"
#include "labelprinter/transport.hpp"

namespace labelprinter {

// What the first data byte of the connect answer means.
struct ConnectResult {
  enum class Kind : std::uint8_t { Disconnect, Connected, ConnectedNew, ConnectedV3, FirmwareErrors, Unknown };

  Kind kind = Kind::Disconnect;
  std::uint8_t byte = 0;  // the result byte as received (what Unknown carries)

  static const ConnectResult Disconnect;      // 0
  static const ConnectResult Connected;       // 1
  static const ConnectResult ConnectedNew;    // 2
  static const ConnectResult ConnectedV3;     // 3
  static const ConnectResult FirmwareErrors;  // 0x5A
  static constexpr ConnectResult Unknown(std::uint8_t byte) { return {Kind::Unknown, byte}; }

  static constexpr ConnectResult from_byte(std::uint8_t byte) {
    switch (byte) {
      case 0: return {Kind::Disconnect, byte};
      case 1: return {Kind::Connected, byte};
      case 2: return {Kind::ConnectedNew, byte};
      case 3: return {Kind::ConnectedV3, byte};
      case 0x5A: return {Kind::FirmwareErrors, byte};
      default: return Unknown(byte);
    }
  }

  // The variant name, e.g. "FirmwareErrors"; used in messages.
  std::string name() const;

  friend constexpr bool operator==(const ConnectResult&, const ConnectResult&) = default;
};

inline constexpr ConnectResult ConnectResult::Disconnect{Kind::Disconnect, 0};
inline constexpr ConnectResult ConnectResult::Connected{Kind::Connected, 1};
inline constexpr ConnectResult ConnectResult::ConnectedNew{Kind::ConnectedNew, 2};
inline constexpr ConnectResult ConnectResult::ConnectedV3{Kind::ConnectedV3, 3};
inline constexpr ConnectResult ConnectResult::FirmwareErrors{Kind::FirmwareErrors, 0x5A};

// The only model the driver prints on, and its fixed geometry.
inline constexpr std::uint16_t kSupportedModelId = 0x1200;
inline constexpr std::uint32_t kPrinterDpi = 300;
inline constexpr std::uint32_t kPrintheadWidth = 567;  // dots

// What a successful connect learns about the printer.
struct PrinterProfile {
  std::uint32_t dpi = kPrinterDpi;
  std::uint32_t printhead_width = kPrintheadWidth;  // dots
  std::uint16_t model_id = kSupportedModelId;
  std::uint8_t protocol_version = 0;  // 0, 1, 3, 4 or 5; passed through only

  friend bool operator==(const PrinterProfile&, const PrinterProfile&) = default;
};

// The info keys queried before the model id, in order (0x49 twice). Their
// answers are not examined.
inline constexpr std::array<std::uint8_t, 9> kB1InfoKeys{0x48, 0x49, 0x4B, 0x4D, 0x4A, 0x47, 0x43, 0x4C, 0x49};
inline constexpr std::uint8_t kModelIdInfoKey = 8;

// Connect answer (0xC2) -> result. Protocol errors: wrong code, no data.
Result<ConnectResult> parse_connect_response(const Packet& response);
// Printer-status-data answer (0xB5) -> protocol version from data[11..12]:
// v = data[11] * 100 + data[12]; < 204 -> 0, 204..299 -> 3, 300..301 -> 4,
// >= 302 -> 5. Protocol errors: wrong code, fewer than 13 data bytes.
Result<std::uint8_t> parse_protocol_version(const Packet& response);
// Model-id answer (0x48) -> id: 0 with no data, data[0] with one byte,
// big-endian data[0..1] otherwise. Protocol error: wrong code.
Result<std::uint16_t> parse_model_id_response(const Packet& response);

// The error for a connect result that is not a successful connection
// (Disconnect, FirmwareErrors, Unknown).
NiimbotError connect_refusal(ConnectResult result);

// Sends connect and, for a ConnectedV3 printer, printer_status_data. Returns
// the connect result and the protocol version (0 Connected, 1 ConnectedNew,
// from the status data for ConnectedV3). Transport errors pass unchanged.
// Once `stop` is requested the waits end (Timeout).
template <RequestTransport T>
Result<std::pair<ConnectResult, std::uint8_t>> negotiate(T& transport, const std::stop_token& stop = {}) {
  auto answer = transport.send_and_wait(builder::connect(), kResponseTimeout, stop);
  if (!answer) return fail(std::move(answer.error()));
  auto result = parse_connect_response(*answer);
  if (!result) return fail(std::move(result.error()));

  switch (result->kind) {
    case ConnectResult::Kind::Connected: return std::pair{*result, std::uint8_t{0}};
    case ConnectResult::Kind::ConnectedNew: return std::pair{*result, std::uint8_t{1}};
    case ConnectResult::Kind::ConnectedV3: {
      auto status = transport.send_and_wait(builder::printer_status_data(), kResponseTimeout, stop);
      if (!status) return fail(std::move(status.error()));
      auto version = parse_protocol_version(*status);
      if (!version) return fail(std::move(version.error()));
      return std::pair{*result, *version};
    }
    default: return fail(connect_refusal(*result));
  }
}

// The nine info queries (answers and failures ignored), a heartbeat and the
// model-id query. Only model 0x1200 is accepted.
//
// Every request waits up to 5 s. A printer that ignores all nine info
// queries but answers the rest costs 45 s here; with negotiate before it
// (connect and, for ConnectedV3, the status data, each answered at the last
// moment) the worst case of Printer::connect is 13 x 5 s = 65 s. Once
// `stop` is requested no further query is sent and the result is Timeout.
template <RequestTransport T>
Result<PrinterProfile> run_b1_handshake(T& transport, std::uint8_t protocol_version,
                                        const std::stop_token& stop = {}) {
  for (std::uint8_t key : kB1InfoKeys) {
    if (stop.stop_requested()) return fail(NiimbotError::timeout());
    // Deliberately ignored: these answers vary between firmware versions.
    (void)transport.send_and_wait(builder::printer_info(key), kResponseTimeout, stop);
  }
  if (auto beat = transport.send_and_wait(builder::heartbeat(kHeartbeatKind), kResponseTimeout, stop); !beat) {
    return fail(std::move(beat.error()));
  }
  auto answer = transport.send_and_wait(builder::printer_info(kModelIdInfoKey), kResponseTimeout, stop);
  if (!answer) return fail(std::move(answer.error()));
  auto model_id = parse_model_id_response(*answer);
  if (!model_id) return fail(std::move(model_id.error()));
  if (*model_id != kSupportedModelId) return fail(NiimbotError::unsupported_model(*model_id));

  PrinterProfile profile;
  profile.protocol_version = protocol_version;
  return profile;
}

// The printer client over one transport, which it owns: dropping the
// Printer closes the transport. The profile is empty until connect succeeds.
template <RequestTransport T>
class Printer {
 public:
  explicit Printer(T transport) : transport_(std::move(transport)) {}
  // For transports that cannot be moved: builds T in place from args.
  template <class... Args>
  explicit Printer(std::in_place_t, Args&&... args) : transport_(std::forward<Args>(args)...) {}

  // negotiate, run_b1_handshake, store the profile, start the heartbeat. A
  // failure leaves the profile as it was and starts no heartbeat. A stop
  // ends the handshake's waits (Timeout).
  Result<void> connect(const std::stop_token& stop = {}) {
    auto negotiated = negotiate(transport_, stop);
    if (!negotiated) return fail(std::move(negotiated.error()));
    auto profile = run_b1_handshake(transport_, negotiated->second, stop);
    if (!profile) return fail(std::move(profile.error()));
    profile_ = *profile;
    transport_.session_begin();
    return {};
  }

  const std::optional<PrinterProfile>& profile() const { return profile_; }
  T& transport() { return transport_; }
  const T& transport() const { return transport_; }

 private:
  T transport_;
  std::optional<PrinterProfile> profile_;
};

}  // namespace labelprinter
