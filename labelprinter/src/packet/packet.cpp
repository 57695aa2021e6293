#include "labelprinter/packet.hpp"

#include <array>
#include <cstdio>
#include <string>

namespace labelprinter {
namespace {

constexpr std::uint8_t kConnectPrefix = 0x03;
constexpr std::uint8_t kConnectCommand = 0xC1;
constexpr std::uint8_t kHeaderByte = 0x55;
constexpr std::uint8_t kTailByte = 0xAA;
constexpr std::size_t kFrameOverhead = 7;  // header 2, command, length, checksum, tail 2
// A buffer this long without any header is garbage, not a frame in progress.
constexpr std::size_t kMaxHeaderlessBuffer = 4096;

std::string hex2(std::uint8_t value) {
  std::array<char, 3> text{};
  std::snprintf(text.data(), text.size(), "%02x", static_cast<unsigned>(value));
  return text.data();
}

enum class Candidate : std::uint8_t { Whole, Incomplete, Broken };

// A candidate frame starts with 0x55 0x55 at `at`. It is Whole when its tail
// and checksum hold; Incomplete while its declared length has not arrived.
Candidate examine_candidate(std::span<const std::uint8_t> buffer, std::size_t at) {
  const std::size_t available = buffer.size() - at;
  if (available < kFrameOverhead) return Candidate::Incomplete;
  const std::size_t length = buffer[at + 3];
  const std::size_t size = length + kFrameOverhead;
  if (available < size) return Candidate::Incomplete;
  if (buffer[at + size - 2] != kTailByte || buffer[at + size - 1] != kTailByte) return Candidate::Broken;
  std::uint8_t checksum = buffer[at + 2] ^ buffer[at + 3];
  for (std::size_t i = 0; i < length; ++i) checksum ^= buffer[at + 4 + i];
  return checksum == buffer[at + 4 + length] ? Candidate::Whole : Candidate::Broken;
}

}  // namespace

Bytes Packet::to_bytes() const {
  const auto length = static_cast<std::uint8_t>(data.size());
  Bytes frame;
  frame.reserve(data.size() + kFrameOverhead + 1);
  if (command == kConnectCommand) frame.push_back(kConnectPrefix);
  frame.insert(frame.end(), {kHeaderByte, kHeaderByte, command, length});
  frame.insert(frame.end(), data.begin(), data.end());
  std::uint8_t checksum = command ^ length;
  for (std::uint8_t byte : data) checksum ^= byte;
  frame.insert(frame.end(), {checksum, kTailByte, kTailByte});
  return frame;
}

Result<Packet> Packet::from_bytes(std::span<const std::uint8_t> frame) {
  if (frame.size() >= 3 && frame[0] == kConnectPrefix && frame[1] == kHeaderByte && frame[2] == kHeaderByte) {
    frame = frame.subspan(1);
  }
  if (frame.size() < kFrameOverhead) {
    return fail(NiimbotError::protocol("packet too short (" + std::to_string(frame.size()) + " bytes)"));
  }
  if (frame[0] != kHeaderByte || frame[1] != kHeaderByte) return fail(NiimbotError::protocol("invalid packet header"));
  if (frame[frame.size() - 2] != kTailByte || frame[frame.size() - 1] != kTailByte) {
    return fail(NiimbotError::protocol("invalid packet tail"));
  }
  const std::uint8_t command = frame[2];
  const std::uint8_t length = frame[3];
  const std::size_t expected = std::size_t{length} + kFrameOverhead;
  if (frame.size() != expected) {
    return fail(NiimbotError::protocol("invalid packet length (got " + std::to_string(frame.size()) + ", expected " +
                                       std::to_string(expected) + ")"));
  }
  const auto payload = frame.subspan(4, length);
  std::uint8_t checksum = command ^ length;
  for (std::uint8_t byte : payload) checksum ^= byte;
  const std::uint8_t received = frame[4 + std::size_t{length}];
  if (checksum != received) {
    return fail(NiimbotError::protocol("checksum mismatch (expected " + hex2(checksum) + ", got " + hex2(received) + ")"));
  }
  return Packet{command, Bytes(payload.begin(), payload.end())};
}

FrameCut find_frame(std::span<const std::uint8_t> pending) {
  std::optional<std::size_t> first_incomplete;  // may still become a frame: kept
  std::size_t dropped_through = 0;              // bytes before this cannot start a frame
  for (std::size_t at = 0; at + 1 < pending.size(); ++at) {
    if (pending[at] != kHeaderByte || pending[at + 1] != kHeaderByte) continue;
    switch (examine_candidate(pending, at)) {
      case Candidate::Whole: return FrameCut{at, std::size_t{pending[at + 3]} + kFrameOverhead};
      case Candidate::Incomplete:
        if (!first_incomplete) first_incomplete = at;
        break;
      case Candidate::Broken:
        // A stray 0x55 or a damaged frame: the real frame may start one
        // byte further on, even inside this candidate.
        if (!first_incomplete) dropped_through = at + 1;
        break;
    }
  }
  if (first_incomplete) return FrameCut{*first_incomplete, 0};
  // Keep a short tail: a lone trailing 0x55 may begin the next header.
  if (pending.size() - dropped_through > kMaxHeaderlessBuffer) return FrameCut{pending.size(), 0};
  return FrameCut{dropped_through, 0};
}

std::optional<Bytes> drain_packet(Bytes& buffer) {
  const FrameCut cut = find_frame(buffer);
  const auto from = buffer.begin() + static_cast<std::ptrdiff_t>(cut.skip);
  const auto to = from + static_cast<std::ptrdiff_t>(cut.frame_size);
  std::optional<Bytes> frame;
  if (cut.frame_size != 0) frame.emplace(from, to);
  buffer.erase(buffer.begin(), to);
  return frame;
}

FrameBuffer::FrameBuffer(std::size_t capacity) : capacity_(capacity) {}

void FrameBuffer::append(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= capacity_) {
    // Only the newest bytes fit.
    clear();
    bytes = bytes.subspan(bytes.size() - capacity_);
  } else if (size() + bytes.size() > capacity_) {
    offset_ += size() + bytes.size() - capacity_;  // the oldest bytes go
  }
  compact();
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

std::optional<Bytes> FrameBuffer::next_frame() {
  const auto pending = std::span<const std::uint8_t>(bytes_).subspan(offset_);
  const FrameCut cut = find_frame(pending);
  std::optional<Bytes> frame;
  if (cut.frame_size != 0) {
    const auto whole = pending.subspan(cut.skip, cut.frame_size);
    frame.emplace(whole.begin(), whole.end());
  }
  offset_ += cut.skip + cut.frame_size;
  compact();
  return frame;
}

void FrameBuffer::clear() {
  bytes_.clear();
  offset_ = 0;
}

void FrameBuffer::compact() {
  // Taken bytes are only skipped; moving the rest down once they outnumber
  // it keeps the cost per byte constant.
  if (offset_ == bytes_.size()) {
    clear();
  } else if (offset_ > bytes_.size() - offset_) {
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset_));
    offset_ = 0;
  }
}

}  // namespace labelprinter
