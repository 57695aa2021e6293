// One printer protocol packet and its frame on the wire.
//
//   [0x03]  0x55 0x55  command  N  payload[N]  checksum  0xAA 0xAA
//
// The 0x03 "connect prefix" is present only in front of command 0xC1. The
// checksum is command XOR N XOR every payload byte. A frame is N + 7 bytes
// (N + 8 with the prefix); the same format is used in both directions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "labelprinter/error.hpp"

namespace labelprinter {

using Bytes = std::vector<std::uint8_t>;

struct Packet {
  std::uint8_t command = 0;
  Bytes data;  // at most 255 bytes; the length byte is data.size() mod 256

  // The frame bytes, connect prefix included for command 0xC1. Cannot fail.
  Bytes to_bytes() const;

  // Decodes exactly one frame (a leading connect prefix is accepted). Checks,
  // first failure wins: length floor, header, tail, declared length, checksum.
  // Errors are Protocol errors with texts such as "invalid packet tail".
  static Result<Packet> from_bytes(std::span<const std::uint8_t> frame);

  friend bool operator==(const Packet&, const Packet&) = default;
};

// Cuts at most one whole frame (header to tail, tail and checksum checked)
// from a receive buffer. A candidate whose tail or checksum fails is a false
// start: the scan moves on by one byte, so the intact frames behind a stray
// 0x55, noise or a damaged frame are still found. A candidate still waiting
// for its declared length stays in place, unless a whole frame follows it
// (then it was noise too). Bytes that cannot begin a frame are dropped; a
// buffer of more than 4096 bytes without any header is emptied. Never fails.
// A frame hidden in the payload of another frame that is still arriving
// would be taken for the real one; printer answers are short, so the window
// for that is a few bytes wide.
std::optional<Bytes> drain_packet(Bytes& buffer);

// Where the next frame lies in bytes not yet consumed: the first `skip`
// bytes can be dropped, and when frame_size is not 0 a whole frame of that
// size follows them. The scan behind drain_packet and FrameBuffer.
struct FrameCut {
  std::size_t skip = 0;
  std::size_t frame_size = 0;
};
FrameCut find_frame(std::span<const std::uint8_t> pending);

// A receive buffer that hands out whole frames as drain_packet cuts them.
// Taking a frame costs its own bytes, not the buffer's length: consumed
// bytes are skipped by an offset and moved out only once they are the
// larger part. With a capacity, the oldest bytes are dropped as soon as more
// than that many are waiting (a peer flooding the link between requests
// costs bounded memory; the frames behind the cut are recovered as after any
// damage).
class FrameBuffer {
 public:
  explicit FrameBuffer(std::size_t capacity = std::numeric_limits<std::size_t>::max());

  void append(std::span<const std::uint8_t> bytes);
  std::optional<Bytes> next_frame();
  void clear();
  std::size_t size() const noexcept { return bytes_.size() - offset_; }  // bytes waiting

 private:
  void compact();

  Bytes bytes_;
  std::size_t offset_ = 0;
  std::size_t capacity_;
};

}  // namespace labelprinter
