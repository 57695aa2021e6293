// Turns answer packets into timed writes, playing the transmission faults of
// AnswerFaults: junk between frames, frames split across two writes, stray
// heartbeat answers, late answers. Pure: the caller performs the writes.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "labelprinter/packet.hpp"
#include "sim/sim_config.hpp"

namespace labelprinter::sim {

struct Chunk {
  // How long to wait before writing these bytes, counted from the previous
  // chunk of the same shape() result (the first: from the request's arrival).
  std::chrono::milliseconds delay{0};
  Bytes bytes;

  friend bool operator==(const Chunk&, const Chunk&) = default;
};

class AnswerShaper {
 public:
  explicit AnswerShaper(AnswerFaults faults) : faults_(faults) {}

  // The writes for the answers to one request, in order. Without faults each
  // answer is one chunk holding exactly its frame.
  std::vector<Chunk> shape(const std::vector<Packet>& answers);

 private:
  Bytes next_garbage();

  AnswerFaults faults_;
  std::uint32_t garbage_counter_ = 0;
};

// The unsolicited heartbeat answer used for noise.
Packet stray_heartbeat_answer();

}  // namespace labelprinter::sim
