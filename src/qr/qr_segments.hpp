// Splitting a QR payload into numeric, alphanumeric and byte segments so
// that the encoded bit stream is as short as possible, and choosing the
// smallest symbol version that holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tovira {

// Error-correction levels, weakest first: about 7, 15, 25 and 30 % of the
// codewords can be restored.
enum class QrEcLevel : std::uint8_t { L, M, Q, H };

enum class QrSegmentMode : std::uint8_t { Numeric, Alphanumeric, Byte };

// A run of payload bytes [begin, begin + length) encoded in one mode.
struct QrSegment {
  QrSegmentMode mode = QrSegmentMode::Byte;
  std::size_t begin = 0;
  std::size_t length = 0;

  friend bool operator==(const QrSegment&, const QrSegment&) = default;
};

struct QrSegmentPlan {
  int version = 0;                  // 1 to 40
  std::vector<QrSegment> segments;  // contiguous, covering the whole payload in order
  std::size_t bits = 0;             // data bits before terminator and padding
};

inline constexpr int kQrMinVersion = 1;
inline constexpr int kQrMaxVersion = 40;

// Data capacity of a symbol in bits (data codewords x 8), version 1 to 40.
std::size_t qr_data_capacity_bits(int version, QrEcLevel level);

// Width of the character count field of a segment in this mode and version.
int qr_count_bits(QrSegmentMode mode, int version);

// Whether a byte may travel in a numeric ("0"-"9") or alphanumeric
// ("0"-"9", "A"-"Z", space and "$%*+-./:") segment.
bool qr_is_numeric(std::uint8_t byte);
bool qr_is_alphanumeric(std::uint8_t byte);

// Exact length in bits of the segments (mode indicators, count fields and
// data) at the given version, the count-field widths depending on it.
std::size_t qr_segments_bits(const std::vector<QrSegment>& segments, int version);

// The segmentation with the fewest bits for the count-field widths of
// `version`'s range (1-9, 10-26, 27-40); bits are those of that version.
// An empty payload gives no segments and 0 bits.
QrSegmentPlan qr_optimal_segments(std::string_view payload, int version);

// The smallest version whose capacity at `level` holds the payload's optimal
// segmentation for that version, with that segmentation; nothing when even
// version 40 is too small.
std::optional<QrSegmentPlan> plan_qr_segments(std::string_view payload, QrEcLevel level);

// The symbol for a payload: the smallest version at `base`, then the level
// raised (L, M, Q, H) as far as that version still holds the data. The
// symbol keeps its size and tolerates more damage.
struct QrSymbolPlan {
  QrEcLevel level = QrEcLevel::M;
  QrSegmentPlan plan;
};
std::optional<QrSymbolPlan> plan_qr_symbol(std::string_view payload, QrEcLevel base);

}  // namespace tovira
