/*
 * Interprets the printer's answers during connection setup. Each parser checks the command byte
 * first, so an answer to another request becomes a protocol error before its payload is read.
 */
#include "labelprinter/protocol.hpp"

#include <array>
#include <cstdio>

#include "labelprinter/hex.hpp"

namespace labelprinter {
std::string ConnectResult::name() const {
  switch (kind) {
    case Kind::Disconnect: return "Disconnect";
    case Kind::Connected: return "Connected";
    case Kind::ConnectedNew: return "ConnectedNew";
    case Kind::ConnectedV3: return "ConnectedV3";
    case Kind::FirmwareErrors: return "FirmwareErrors";
    case Kind::Unknown: return "Unknown";
  }
  return "Unknown";
}

Result<ConnectResult> parse_connect_response(const Packet& response) {
  if (response.command != answer::kConnect) {
    return fail(NiimbotError::protocol("expected connect response 0x" + hex_byte(answer::kConnect) + ", got 0x" +
                                       hex_byte(response.command)));
  }
  if (response.data.empty()) return fail(NiimbotError::protocol("connect response missing result byte"));
  return ConnectResult::from_byte(response.data[0]);
}

Result<std::uint8_t> parse_protocol_version(const Packet& response) {
  if (response.command != answer::kPrinterStatusData) {
    return fail(NiimbotError::protocol("expected printer status response 0x" + hex_byte(answer::kPrinterStatusData) +
                                       ", got 0x" + hex_byte(response.command)));
  }
  // The version is read from bytes 11 and 12, so 13 bytes are the least that will do.
  if (response.data.size() < 13) {
    return fail(NiimbotError::protocol("printer status response too short (" + std::to_string(response.data.size()) +
                                       " bytes)"));
  }
  // Bytes 3 and 1 make 301, which gives version 4. Below 204 the result is 0, from 204 to 299 it
  // is 3, and from 302 on it is 5.
  const unsigned v = response.data[11] * 100u + response.data[12];
  if (v < 204) return std::uint8_t{0};
  if (v <= 299) return std::uint8_t{3};
  if (v <= 301) return std::uint8_t{4};
  return std::uint8_t{5};
}

Result<std::uint16_t> parse_model_id_response(const Packet& response) {
  if (response.command != answer::kModelId) {
    return fail(NiimbotError::protocol("expected model id response 0x48, got 0x" + hex_byte(response.command)));
  }
  // An empty answer gives id 0 instead of an error. One byte is the id itself; from two on, the
  // first two are joined high byte first, so 0x02 0x00 is 512, and later bytes are ignored.
  switch (response.data.size()) {
    case 0: return std::uint16_t{0};
    case 1: return std::uint16_t{response.data[0]};
    default: return static_cast<std::uint16_t>(response.data[0] << 8 | response.data[1]);
  }
}

NiimbotError connect_refusal(ConnectResult result) {
  // The name would say nothing here, so the message carries the raw byte.
  if (result.kind == ConnectResult::Kind::Unknown) {
    return NiimbotError::protocol("unknown connect result: 0x" + hex_byte(result.byte));
  }
  return NiimbotError::protocol("connect refused: " + result.name());
}

}  // namespace labelprinter
