// A MockTransport that a test can still read after handing the transport
// over (print_with_transport takes ownership), with helpers that script a
// model 0x1200 printer's answers.
#pragma once

#include <algorithm>
#include <memory>
#include <span>
#include <stop_token>
#include <vector>

#include "labelprinter/commands.hpp"
#include "labelprinter/mock_transport.hpp"

namespace tovira::testing {

struct SharedMock {
  std::shared_ptr<labelprinter::MockTransport> mock = std::make_shared<labelprinter::MockTransport>();

  labelprinter::Result<labelprinter::Bytes> read(std::size_t max) { return mock->read(max); }
  labelprinter::Result<void> write(std::span<const std::uint8_t> bytes) { return mock->write(bytes); }
  labelprinter::Result<void> write_burst(std::span<const labelprinter::Packet> packets, std::stop_token = {}) {
    return mock->write_burst(packets);
  }
  labelprinter::Result<labelprinter::Packet> send_and_wait(const labelprinter::Packet& packet,
                                                           std::chrono::milliseconds timeout, std::stop_token = {}) {
    return mock->send_and_wait(packet, timeout);
  }
  void session_begin() {}
  void pause_heartbeat() {}
  void resume_heartbeat() {}

  // connect (Connected), nine info answers, the heartbeat, model `model_id`.
  void answer_handshake(std::uint16_t model_id = 0x1200) const {
    mock->push_response({labelprinter::answer::kConnect, {1}});
    for (int i = 0; i < 9; ++i) mock->push_response({0x40, {0}});
    mock->push_response({labelprinter::answer::kHeartbeat, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
    mock->push_response({labelprinter::answer::kModelId,
                         {static_cast<std::uint8_t>(model_id >> 8), static_cast<std::uint8_t>(model_id)}});
  }

  // The five job steps, page end, one status showing the page out, print end.
  void answer_job() const {
    for (int i = 0; i < 6; ++i) mock->push_response({0x31, {1}});
    mock->push_response({labelprinter::answer::kPrintStatus, {0, 1, 100, 100}});
    mock->push_response({labelprinter::answer::kPrintEnd, {1}});
  }

  // The payload of every frame sent with this command code (the connect
  // frame's leading prefix byte skipped).
  std::vector<labelprinter::Bytes> payloads(std::uint8_t command) const {
    std::vector<labelprinter::Bytes> found;
    for (const auto& frame : mock->writes) {
      const std::size_t head = !frame.empty() && frame[0] != 0x55 ? 1 : 0;
      if (frame.size() < head + 7 || frame[head + 2] != command) continue;
      found.emplace_back(frame.begin() + static_cast<std::ptrdiff_t>(head + 4), frame.end() - 3);
    }
    return found;
  }
};

static_assert(labelprinter::RequestTransport<SharedMock>);

}  // namespace tovira::testing
