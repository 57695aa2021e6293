#include "qr/qr_segments.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace tovira {
namespace {

// Data codewords per version (index 0 unused) for levels L, M, Q and H.
constexpr std::array<std::uint16_t, 41> kDataCodewordsL{
    0,    19,   34,   55,   80,   108,  136,  156,  194,  232,  274,  324,  370,  428,
    461,  523,  589,  647,  721,  795,  861,  932,  1006, 1094, 1174, 1276, 1370, 1468,
    1531, 1631, 1735, 1843, 1955, 2071, 2191, 2306, 2434, 2566, 2702, 2812, 2956};
constexpr std::array<std::uint16_t, 41> kDataCodewordsM{
    0,    16,   28,   44,   64,   86,   108,  124,  154,  182,  216,  254,  290,  334,
    365,  415,  453,  507,  563,  627,  669,  714,  782,  860,  914,  1000, 1062, 1128,
    1193, 1267, 1373, 1455, 1541, 1631, 1725, 1812, 1914, 1992, 2102, 2216, 2334};
constexpr std::array<std::uint16_t, 41> kDataCodewordsQ{
    0,   13,  22,  34,  48,  62,  76,  88,  110, 132, 154,  180,  206,  244,
    261, 295, 325, 367, 397, 445, 485, 512, 568, 614, 664,  718,  754,  808,
    871, 911, 985, 1033, 1115, 1171, 1231, 1286, 1354, 1426, 1502, 1582, 1666};
constexpr std::array<std::uint16_t, 41> kDataCodewordsH{
    0,   9,   16,  26,  36,  46,  60,  66,  86,  100, 122, 140, 158, 180,
    197, 223, 253, 283, 313, 341, 385, 406, 442, 464, 514, 538, 596, 628,
    661, 701, 745, 793, 845, 901, 961, 986, 1054, 1096, 1142, 1222, 1276};

constexpr std::size_t kModeIndicatorBits = 4;

// The DP walks the payload keeping, for each way the last segment can end,
// the cheapest bit count so far. Numeric and alphanumeric costs depend on the
// segment's length modulo 3 and 2 (10 bits per 3 digits, 7 for 2, 4 for 1;
// 11 per pair, 6 for a single), so the state carries that residue and every
// step adds an exact whole number of bits.
enum State : std::size_t {
  kNumeric1,  // numeric segment, length % 3 == 1
  kNumeric2,  // ... % 3 == 2
  kNumeric0,  // ... % 3 == 0
  kAlnum1,    // alphanumeric segment, length % 2 == 1
  kAlnum0,    // ... % 2 == 0
  kByte,
  kStateCount,
};

constexpr std::size_t kUnreachable = std::numeric_limits<std::size_t>::max() / 2;

QrSegmentMode mode_of(std::size_t state) {
  if (state <= kNumeric0) return QrSegmentMode::Numeric;
  if (state <= kAlnum0) return QrSegmentMode::Alphanumeric;
  return QrSegmentMode::Byte;
}

int range_of(int version) { return version <= 9 ? 0 : version <= 26 ? 1 : 2; }

}  // namespace

std::size_t qr_data_capacity_bits(int version, QrEcLevel level) {
  const auto& table = level == QrEcLevel::L   ? kDataCodewordsL
                      : level == QrEcLevel::M ? kDataCodewordsM
                      : level == QrEcLevel::Q ? kDataCodewordsQ
                                              : kDataCodewordsH;
  return std::size_t{table.at(static_cast<std::size_t>(version))} * 8;
}

int qr_count_bits(QrSegmentMode mode, int version) {
  static constexpr int kBits[3][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}};
  return kBits[static_cast<int>(mode)][range_of(version)];
}

bool qr_is_numeric(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

bool qr_is_alphanumeric(std::uint8_t byte) {
  if (qr_is_numeric(byte) || (byte >= 'A' && byte <= 'Z')) return true;
  switch (byte) {
    case ' ': case '$': case '%': case '*': case '+': case '-': case '.': case '/': case ':':
      return true;
    default:
      return false;
  }
}

std::size_t qr_segments_bits(const std::vector<QrSegment>& segments, int version) {
  std::size_t bits = 0;
  for (const QrSegment& s : segments) {
    bits += kModeIndicatorBits + static_cast<std::size_t>(qr_count_bits(s.mode, version));
    switch (s.mode) {
      case QrSegmentMode::Numeric:
        bits += s.length / 3 * 10 + std::array<std::size_t, 3>{0, 4, 7}[s.length % 3];
        break;
      case QrSegmentMode::Alphanumeric:
        bits += s.length / 2 * 11 + (s.length % 2) * 6;
        break;
      case QrSegmentMode::Byte:
        bits += s.length * 8;
        break;
    }
  }
  return bits;
}

QrSegmentPlan qr_optimal_segments(std::string_view payload, int version) {
  const std::size_t n = payload.size();
  QrSegmentPlan plan{.version = version, .segments = {}, .bits = 0};
  if (n == 0) return plan;

  const auto header = [&](QrSegmentMode mode) {
    return kModeIndicatorBits + static_cast<std::size_t>(qr_count_bits(mode, version));
  };
  const std::size_t start_numeric = header(QrSegmentMode::Numeric);
  const std::size_t start_alnum = header(QrSegmentMode::Alphanumeric);
  const std::size_t start_byte = header(QrSegmentMode::Byte);

  // cost[s]: fewest bits for the bytes seen so far with the last segment in
  // state s. step[i][s] records how byte i reached state s: the previous
  // state in the low bits, kNewSegment set when byte i starts a segment.
  constexpr std::uint8_t kNewSegment = 0x80;
  using Costs = std::array<std::size_t, kStateCount>;
  std::vector<std::array<std::uint8_t, kStateCount>> step(n);
  Costs cost{};
  cost.fill(kUnreachable);

  std::size_t prev_best = 0;                   // cheapest cost over all states before byte i
  std::uint8_t prev_best_state = kStateCount;  // and its state (none before byte 0)
  for (std::size_t i = 0; i < n; ++i) {
    const auto byte = static_cast<std::uint8_t>(payload[i]);
    Costs next;
    next.fill(kUnreachable);
    auto& how = step[i];
    const auto relax = [&](State to, std::size_t value, std::uint8_t origin) {
      if (value < next[to]) {
        next[to] = value;
        how[to] = origin;
      }
    };
    const auto start = [&](State to, std::size_t value) {
      relax(to, prev_best + value, static_cast<std::uint8_t>(prev_best_state | kNewSegment));
    };

    if (qr_is_numeric(byte)) {
      start(kNumeric1, start_numeric + 4);
      relax(kNumeric1, cost[kNumeric0] + 4, kNumeric0);
      relax(kNumeric2, cost[kNumeric1] + 3, kNumeric1);
      relax(kNumeric0, cost[kNumeric2] + 3, kNumeric2);
    }
    if (qr_is_alphanumeric(byte)) {
      start(kAlnum1, start_alnum + 6);
      relax(kAlnum1, cost[kAlnum0] + 6, kAlnum0);
      relax(kAlnum0, cost[kAlnum1] + 5, kAlnum1);
    }
    start(kByte, start_byte + 8);
    relax(kByte, cost[kByte] + 8, kByte);

    cost = next;
    const auto best = std::min_element(cost.begin(), cost.end());
    prev_best = *best;
    prev_best_state = static_cast<std::uint8_t>(best - cost.begin());
  }

  plan.bits = prev_best;
  std::size_t state = prev_best_state;
  std::size_t end = n;
  for (std::size_t i = n; i-- > 0;) {
    const std::uint8_t how = step[i][state];
    if (how & kNewSegment) {
      plan.segments.push_back({mode_of(state), i, end - i});
      end = i;
    }
    state = how & ~kNewSegment;
  }
  std::reverse(plan.segments.begin(), plan.segments.end());
  return plan;
}

std::optional<QrSegmentPlan> plan_qr_segments(std::string_view payload, QrEcLevel level) {
  // The count-field widths change only between ranges, so one optimal split
  // per range, tried against each version in it, finds the smallest version.
  // A segment never outgrows its count field in a version that can hold it
  // (even version 9-L holds fewer than 255 bytes), so no splitting is needed.
  for (const auto& [first, last] : {std::pair{1, 9}, std::pair{10, 26}, std::pair{27, 40}}) {
    QrSegmentPlan plan = qr_optimal_segments(payload, first);
    for (int version = first; version <= last; ++version) {
      if (plan.bits <= qr_data_capacity_bits(version, level)) {
        plan.version = version;
        return plan;
      }
    }
  }
  return std::nullopt;
}

std::optional<QrSymbolPlan> plan_qr_symbol(std::string_view payload, QrEcLevel base) {
  std::optional<QrSegmentPlan> plan = plan_qr_segments(payload, base);
  if (!plan) return std::nullopt;
  // The segmentation depends only on the version, so the same bits are
  // checked against each stronger level at the same version.
  QrEcLevel level = base;
  for (const QrEcLevel stronger : {QrEcLevel::M, QrEcLevel::Q, QrEcLevel::H}) {
    if (stronger > level && plan->bits <= qr_data_capacity_bits(plan->version, stronger)) level = stronger;
  }
  return QrSymbolPlan{level, std::move(*plan)};
}

}  // namespace tovira
