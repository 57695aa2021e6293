#include "sim/answer_shaper.hpp"

#include <array>

namespace labelprinter::sim {

Packet stray_heartbeat_answer() { return Packet{0xD9, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x64}}; }

Bytes AnswerShaper::next_garbage() {
  // Never 0x55: a junk 0x55 right before a header would shift the frame by one
  // byte, which is a different fault from junk between frames.
  static constexpr std::array<std::uint8_t, 11> kJunk{0x00, 0xFF, 0xAA, 0x03, 0x12, 0x7E, 0xD9, 0xA5, 0x5A, 0xC2, 0x80};
  const std::size_t length = 1 + garbage_counter_ % 6;
  Bytes junk;
  for (std::size_t i = 0; i < length; ++i) junk.push_back(kJunk[(garbage_counter_ * 7 + i * 3) % kJunk.size()]);
  ++garbage_counter_;
  return junk;
}

std::vector<Chunk> AnswerShaper::shape(const std::vector<Packet>& answers) {
  std::vector<Chunk> chunks;
  auto pending_delay = faults_.late;
  auto emit = [&](Bytes bytes, std::chrono::milliseconds extra) {
    // Consecutive chunks without a pause between them are merged into one write.
    const auto delay = pending_delay + extra;
    pending_delay = std::chrono::milliseconds{0};
    if (!chunks.empty() && delay.count() == 0) {
      chunks.back().bytes.insert(chunks.back().bytes.end(), bytes.begin(), bytes.end());
    } else {
      chunks.push_back(Chunk{delay, std::move(bytes)});
    }
  };
  for (const auto& answer : answers) {
    if (faults_.heartbeat_noise) {
      if (faults_.garbage) emit(next_garbage(), {});
      emit(stray_heartbeat_answer().to_bytes(), {});
    }
    if (faults_.garbage) emit(next_garbage(), {});
    auto frame = answer.to_bytes();
    if (faults_.split && frame.size() > 1) {
      const auto half = static_cast<std::ptrdiff_t>(frame.size() / 2);
      emit(Bytes(frame.begin(), frame.begin() + half), {});
      emit(Bytes(frame.begin() + half, frame.end()), faults_.split_pause);
    } else {
      emit(std::move(frame), {});
    }
  }
  return chunks;
}

}  // namespace labelprinter::sim
