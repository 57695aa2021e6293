/*
 * Turns host bytes into printer answers by way of a small state machine. Bytes gather in rx_ until
 * feed can cut a frame from them; each decoded request goes through handle, which logs and counts
 * it, lets answer change the job state, and may then drop the reply. A page size creates page_,
 * row packets paint into it, and a page end moves its image to pages_ and starts the count of
 * status polls. Host mistakes are recorded as text and processing carries on, so one run can
 * collect many of them.
 */
#include "sim/printer_sim.hpp"

#include <algorithm>
#include <cstdio>

#include "labelprinter/hex.hpp"

namespace labelprinter::sim {
namespace {

std::string hex(std::uint8_t value) { return "0x" + hex_byte(value); }

// Payload length of each request the printer understands; bitmap rows are
// checked separately since their length depends on the page width.
std::optional<std::size_t> payload_length(std::uint8_t command) {
  switch (command) {
    case 0x01: return 7;  // print start
    case 0x13: return 6;  // page size
    case 0x84: return 3;  // empty rows
    case 0x03:            // page start
    case 0x21:            // density
    case 0x23:            // label type
    case 0x40:            // printer info
    case 0xA3:            // print status
    case 0xA5:            // status data
    case 0xC1:            // connect
    case 0xDC:            // heartbeat
    case 0xE3:            // page end
    case 0xF3:            // print end
      return 1;
    // A command missing here is reported as unknown before the switch in answer is reached, so a
    // new command needs an entry in both places.
    default: return std::nullopt;
  }
}

// Big-endian read: 01 2C gives 300. There is no bounds check, so callers must have verified the
// payload length first.
std::uint16_t be16(const Bytes& data, std::size_t at) {
  return static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
}

Packet packet(std::uint8_t command, Bytes data) { return Packet{command, std::move(data)}; }

constexpr const char* kJobLeftOpen = "job left open: a page size was sent but no print end followed";

}  // namespace

PrinterSim::PrinterSim(SimConfig config) : config_(config) {}

// Must run before drain_packet, which removes the skipped bytes. It tries each 55 55 head in the
// skipped stretch and stops after the first candidate that lies complete in the buffer, so one
// pass records at most one violation.
void PrinterSim::report_skipped_damage() {
  // drain_packet passes over a damaged frame to the next good one; a
  // printer under test should still hear about the damage.
  const FrameCut cut = find_frame(rx_);
  for (std::size_t at = 0; at < cut.skip && at + 1 < rx_.size(); ++at) {
    if (rx_[at] != 0x55 || rx_[at + 1] != 0x55 || rx_.size() - at < 7) continue;
    // The fourth byte holds the payload length and the frame around it takes 7 bytes, so a length
    // of 3 means 10 bytes in total. A candidate running past the buffered bytes is passed over.
    const std::size_t size = std::size_t{rx_[at + 3]} + 7;
    if (rx_.size() - at < size) continue;
    auto request = Packet::from_bytes(std::span(rx_).subspan(at, size));
    if (!request) violation("malformed frame: " + request.error().display());
    return;
  }
}

std::vector<Packet> PrinterSim::feed(std::span<const std::uint8_t> bytes) {
  std::vector<Packet> answers;
  if (hung_up_) return answers;
  rx_.insert(rx_.end(), bytes.begin(), bytes.end());
  // Checked again for each frame, because a row packet can hang up the printer midway; frames
  // behind it in the same chunk are then not handled.
  while (!hung_up_) {
    report_skipped_damage();
    auto frame = drain_packet(rx_);
    if (!frame) break;
    auto request = Packet::from_bytes(*frame);
    if (!request) {
      violation("malformed frame: " + request.error().display());
      continue;
    }
    auto out = handle(*request);
    answers.insert(answers.end(), std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
  }
  return answers;
}

std::vector<Packet> PrinterSim::handle(const Packet& request) {
  if (hung_up_) return {};
  if (received_.size() < kMaxLoggedRequests) received_.push_back(request);
  ++frames_;
  // The request takes full effect even when its reply is suppressed: pages are still painted and
  // violations recorded. As frames_ was already raised, silent_after = 3 makes the fourth request
  // the first one without an answer.
  auto answers = answer(request);
  const bool silenced = (config_.silent_after && frames_ > *config_.silent_after) ||
                        (config_.silent_to && *config_.silent_to == request.command);
  if (silenced) answers.clear();
  return answers;
}

std::vector<Packet> PrinterSim::answer(const Packet& request) {
  const auto command = request.command;
  const auto& data = request.data;
  // Bitmap rows vary in length, so only the 6 bytes before the packed dots are required here. A
  // packet rejected for its length never reaches take_row and so does not count towards
  // hangup_after_rows.
  if (command == 0x85) {
    if (data.size() < 6) {
      violation("bitmap row packet with " + std::to_string(data.size()) + " payload bytes, expected at least 6");
      return {};
    }
    take_row(request);
    return {};
  }
  auto expected = payload_length(command);
  if (!expected) {
    violation("unknown command " + hex(command));
    return {};
  }
  if (data.size() != *expected) {
    violation("command " + hex(command) + " with " + std::to_string(data.size()) + " payload bytes, expected " +
              std::to_string(*expected));
    return {};
  }

  switch (command) {
    case 0xC1:
      // A new session: whatever an earlier, abandoned job left is forgotten.
      if (job_open_) violation(kJobLeftOpen);
      job_open_ = false;
      page_.reset();
      page_ended_ = false;
      pages_in_job_ = 0;
      return {packet(0xC2, {config_.connect_result})};
    case 0xA5: return {answer_status_data()};
    case 0x40: {
      auto info = answer_printer_info(data[0]);
      if (info) return {*info};
      return {};
    }
    case 0xDC: return {packet(0xD9, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x64})};
    case 0x21:
    case 0x23:
    // These replies use the request code plus one, such as 0x22 for 0x21.
    case 0x03: return {packet(static_cast<std::uint8_t>(command + 1), {0x01})};
    case 0x01:
      pages_in_job_ = 0;
      page_ended_ = false;
      return {packet(0x02, {0x01})};
    case 0x13: {
      if (page_) violation("page size set again before page end");
      const auto rows = be16(data, 0);
      const auto columns = be16(data, 2);
      copies_ = be16(data, 4);
      // Zero copies is recorded but not refused; the status count later treats it as one copy.
      if (copies_ == 0) violation("page size with 0 copies");
      if (columns > kMaxPageColumns || rows > kMaxPageRows) {
        violation("page size " + std::to_string(columns) + "x" + std::to_string(rows) + " beyond the largest page " +
                  std::to_string(kMaxPageColumns) + "x" + std::to_string(kMaxPageRows));
        // Dropping the page as well means that rows sent after a refused size are reported as
        // outside a page.
        page_.reset();
        return {packet(0x14, {0x00})};
      }
      page_.emplace(rows, columns);
      page_ended_ = false;
      job_open_ = true;
      return {packet(0x14, {0x01})};
    }
    case 0x84: take_row(request); return {};
    case 0xE3:
      end_page();
      return {packet(0xE4, {0x01})};
    case 0xA3: return {answer_print_status()};
    case 0xF3:
      job_open_ = false;
      page_ended_ = false;
      pages_in_job_ = 0;
      return {packet(0xF4, {0x01})};
    default: return {};
  }
}

// The reply code is 0x40 plus the key: key 8 answers 0x48 with the model id, high byte first, and
// key 9 answers 0x49 with 00 09 01.
std::optional<Packet> PrinterSim::answer_printer_info(std::uint8_t key) const {
  if (key == 8) {
    return packet(0x48, {static_cast<std::uint8_t>(config_.model_id >> 8),
                         static_cast<std::uint8_t>(config_.model_id & 0xFF)});
  }
  // The host does not look at other keys; answer with a couple of bytes
  // derived from the key so the answers differ from one another.
  return packet(static_cast<std::uint8_t>(0x40 + key), {0x00, key, 0x01});
}

Packet PrinterSim::answer_status_data() const {
  Bytes data(16, 0x00);
  data[0] = 0x01;
  data[11] = config_.firmware_major;
  data[12] = config_.firmware_minor;
  return packet(0xB5, std::move(data));
}

// Each call counts as one poll once a page has ended; before that it reports zeros. With
// status_polls = 3, one page and two copies, polls 1 and 2 give progress 33 and 66, poll 3 gives
// one copy and progress 0, and poll 6 gives two copies and 100.
Packet PrinterSim::answer_print_status() {
  std::uint16_t printed = 0;
  std::uint8_t progress = 0;
  if (page_ended_) {
    // Copies come out one after another, each taking status_polls polls;
    // the count rises as each is done, as a real printer reports it.
    ++polls_since_end_;
    // At least 1, since it is a divisor below.
    const std::uint32_t needed = std::max<std::uint32_t>(config_.status_polls, 1);
    const std::uint32_t wanted = pages_in_job_ * std::max<std::uint32_t>(copies_, 1);
    std::uint32_t done = std::min(wanted, polls_since_end_ / needed);
    // A stall only applies when it falls short of the copies wanted. With 5 wanted and a stall at
    // 2, the count stays at 2 and progress at 50; a stall at 5 or more changes nothing.
    const bool jammed = config_.stall_after_copies && done >= std::min(wanted, *config_.stall_after_copies) &&
                        *config_.stall_after_copies < wanted;
    if (jammed) done = *config_.stall_after_copies;
    // The count has two bytes on the wire, so two pages of 65535 copies stop at 65535 instead of
    // wrapping round.
    printed = static_cast<std::uint16_t>(std::min<std::uint32_t>(done, 0xFFFF));
    progress = done == wanted ? 100
               : jammed       ? 50
                              : static_cast<std::uint8_t>(std::min<std::uint32_t>(99, polls_since_end_ % needed * 100 / needed));
  }
  return packet(0xB3, {static_cast<std::uint8_t>(printed >> 8), static_cast<std::uint8_t>(printed & 0xFF),
                       progress, progress});
}

void PrinterSim::take_row(const Packet& request) {
  // Counted before the page check, so rows sent outside a page also bring the hang-up closer.
  ++rows_;
  const auto& data = request.data;
  if (!page_) {
    violation("row packet " + hex(request.command) + " outside a page (no page size set)");
  } else {
    std::vector<std::string> found;
    if (request.command == 0x84) {
      found = page_->add_empty_rows(be16(data, 0), data[2]);
    } else {
      // Opposite byte order to the row number: 2C 01 means 300 black dots here.
      const auto black = static_cast<std::uint16_t>(data[3] | (data[4] << 8));  // least significant byte first
      found = page_->add_bitmap_rows(be16(data, 0), black, data[5], std::span(data).subspan(6));
    }
    for (auto& text : found) violation(std::move(text));
  }
  // Tested after painting, so the packet that reaches the limit still lands on the page.
  if (config_.hangup_after_rows && rows_ >= *config_.hangup_after_rows) hung_up_ = true;
}

void PrinterSim::end_session() {
  // A printer that hung up itself left the job, not the host.
  if (job_open_ && !hung_up_) violation(kJobLeftOpen);
  job_open_ = false;
}

void PrinterSim::violation(std::string text) {
  // Entries are only ever appended, which lets the server remember how many it has printed as a
  // plain index.
  if (violations_.size() < kMaxLoggedViolations) violations_.push_back(std::move(text));
}

void PrinterSim::end_page() {
  if (!page_) {
    violation("page end without a page");
    return;
  }
  // Missing rows are reported, yet the image is kept all the same. A page dropped because pages_
  // is full still counts in pages_in_job_, so the status answers stay right.
  for (auto& text : page_->finish()) violation(std::move(text));
  if (pages_.size() < kMaxKeptPages) pages_.push_back(page_->image());
  page_.reset();
  ++pages_in_job_;
  page_ended_ = true;
  polls_since_end_ = 0;
}

}  // namespace labelprinter::sim
