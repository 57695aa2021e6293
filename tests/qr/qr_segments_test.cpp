/*
 * Checks the planner that splits a payload into numeric, alphanumeric and byte segments against
 * two independent sources: the qrcodegen encoder and a slow dynamic program written here.
 * reference_segments and reference_ecc translate plans and levels into qrcodegen types, so that
 * bit totals, versions and levels can be compared directly. sample_payloads supplies hand-picked
 * edge cases, seeded random text and raw bytes to the tests that compare plans. The remaining
 * tests pin the capacity table, the raising of the level and the longest payloads that still fit.
 */
#include <gtest/gtest.h>
#include <qrcodegen.hpp>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "mailto_fixture.hpp"
#include "qr/qr_segments.hpp"

namespace tovira {
namespace {

using qrcodegen::QrCode;
using Ecc = qrcodegen::QrCode::Ecc;

Ecc reference_ecc(QrEcLevel level) {
  switch (level) {
    case QrEcLevel::L: return Ecc::LOW;
    case QrEcLevel::M: return Ecc::MEDIUM;
    case QrEcLevel::Q: return Ecc::QUARTILE;
    // H leaves the switch for the return at the end, so the function returns a value on each path
    // while the switch still names all four levels.
    case QrEcLevel::H: break;
  }
  return Ecc::HIGH;
}

std::vector<qrcodegen::QrSegment> reference_segments(std::string_view payload, const std::vector<QrSegment>& plan) {
  std::vector<qrcodegen::QrSegment> out;
  for (const QrSegment& s : plan) {
    // The slice is copied because makeNumeric and makeAlphanumeric read a null-terminated string,
    // and a slice of the payload does not end in NUL.
    const std::string text(payload.substr(s.begin, s.length));
    switch (s.mode) {
      case QrSegmentMode::Numeric: out.push_back(qrcodegen::QrSegment::makeNumeric(text.c_str())); break;
      case QrSegmentMode::Alphanumeric: out.push_back(qrcodegen::QrSegment::makeAlphanumeric(text.c_str())); break;
      case QrSegmentMode::Byte:
        // Bytes are passed with their length instead of as a C string, so a NUL inside the payload
        // does not cut the segment short.
        out.push_back(qrcodegen::QrSegment::makeBytes(std::vector<std::uint8_t>(text.begin(), text.end())));
        break;
    }
  }
  return out;
}

// The version an independent encoder picks for the whole payload as one
// byte segment (0 when it does not fit at all).
int single_byte_segment_version(std::string_view payload, QrEcLevel level) {
  try {
    // Versions 1 to 40 are open to the encoder. Fixing mask 0 spares it the choice of a mask,
    // which does not affect the version, and the final false keeps it from raising the level.
    return QrCode::encodeSegments({qrcodegen::QrSegment::makeBytes({payload.begin(), payload.end()})},
                                  reference_ecc(level), 1, 40, 0, false)
        .getVersion();
  } catch (const qrcodegen::data_too_long&) {
    return 0;
  }
}

// Fewest bits by a plain interval DP over segment boundaries: a different
// method from the planner's, to check it finds the true minimum.
std::size_t brute_force_bits(std::string_view payload, int version) {
  const std::size_t n = payload.size();
  // best[i] is the fewest bits that encode the payload from byte i to its end; best[n] is 0
  // because nothing is left to encode.
  std::vector<std::size_t> best(n + 1, std::numeric_limits<std::size_t>::max());
  best[n] = 0;
  // Going backwards means that each best[j] with j > i is final when it is read. It is also
  // finite, since a byte segment can hold whatever byte stands at i, so adding to it does not
  // overflow the initial maximum.
  for (std::size_t i = n; i-- > 0;) {
    for (const QrSegmentMode mode : {QrSegmentMode::Numeric, QrSegmentMode::Alphanumeric, QrSegmentMode::Byte}) {
      for (std::size_t j = i + 1; j <= n; ++j) {
        const auto byte = static_cast<std::uint8_t>(payload[j - 1]);
        // Stopping is enough here: a longer segment from i would still contain the byte that does
        // not fit the mode.
        if (mode == QrSegmentMode::Numeric && !qr_is_numeric(byte)) break;
        if (mode == QrSegmentMode::Alphanumeric && !qr_is_alphanumeric(byte)) break;
        const std::size_t length = j - i;
        // Both divisions round up. Numeric takes 10 bits for three digits, 7 for two and 4 for
        // one: (10 * 2 + 2) / 3 = 7. Alphanumeric takes 11 bits for a pair and 6 for a single
        // character: (11 * 1 + 1) / 2 = 6.
        const std::size_t data = mode == QrSegmentMode::Numeric        ? (10 * length + 2) / 3
                                 : mode == QrSegmentMode::Alphanumeric ? (11 * length + 1) / 2
                                                                       : 8 * length;
        // The 4 bits are the mode indicator. The version matters only through the width of the
        // count field that follows it.
        const std::size_t cost = 4 + static_cast<std::size_t>(qr_count_bits(mode, version)) + data + best[j];
        best[i] = std::min(best[i], cost);
      }
    }
  }
  return best[0];
}

std::string random_text(std::mt19937& rng, std::string_view alphabet, std::size_t length) {
  // The bounds are inclusive, hence the minus one. The alphabet must not be empty, or the
  // subtraction would wrap around.
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string out;
  for (std::size_t i = 0; i < length; ++i) out += alphabet[pick(rng)];
  return out;
}

std::vector<std::string> sample_payloads() {
  // The string with a NUL is given its length of 10, because the literal alone would end after
  // "nul".
  std::vector<std::string> out = {
      "mailto:",
      "0",
      "01",
      "012",
      "A",
      "AB",
      "a",
      "12345678901234567890",
      "HELLO WORLD 12345",
      "mailto:?to=pd&subject=Ana%20Lee%203%2F7%2F25&body=Ana%20Lee%0Agoes%20by%3A%20Annie",
      "a1b2c3d4e5f6",
      "AAAAAAAAAAAA1aAAAAAAAA0000000000000a",
      "%C3%A9%20%C3%A9%20%C3%A9",
      std::string("nul\0byte\xff\x80", 10),
      qr_test::realistic_mailto(),
  };
  // The seed is fixed, so a failure can be repeated with the same standard library. Another
  // library may draw different text, as the algorithm of uniform_int_distribution is not
  // standardised.
  std::mt19937 rng(20261214);
  const std::string_view alphabets[] = {"0123456789", "0123456789ABCXYZ %:/", "aZ0%:", "ab9", "0123456789A%-.abc~&="};
  for (const std::string_view alphabet : alphabets) {
    for (std::size_t length : {1u, 2u, 5u, 17u, 64u, 300u}) out.push_back(random_text(rng, alphabet, length));
  }
  for (int i = 0; i < 8; ++i) {
    std::string bytes(200, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xff);
    out.push_back(bytes);
  }
  return out;
}

TEST(QrSegments, CapacityTableMatchesAnIndependentEncoder) {
  for (const QrEcLevel level : {QrEcLevel::L, QrEcLevel::M, QrEcLevel::Q, QrEcLevel::H}) {
    for (int version = kQrMinVersion; version <= kQrMaxVersion; ++version) {
      const std::size_t header = 4 + static_cast<std::size_t>(qr_count_bits(QrSegmentMode::Byte, version));
      // What remains after the mode and count fields, in whole bytes. For version 1 at level L
      // that is (152 - 12) / 8 = 17 bytes, with 4 bits to spare.
      const std::size_t most = (qr_data_capacity_bits(version, level) - header) / 8;
      const auto encode = [&](std::size_t size) {
        // The version is both minimum and maximum, so the encoder has to throw instead of moving
        // on to a larger one.
        return QrCode::encodeSegments({qrcodegen::QrSegment::makeBytes(std::vector<std::uint8_t>(size, 'x'))},
                                      reference_ecc(level), version, version, 0, false);
      };
      EXPECT_NO_THROW(encode(most)) << "version " << version;
      // Together the two checks bracket the capacity: a table entry one codeword too high breaks
      // the first, one too low breaks the second.
      EXPECT_THROW(encode(most + 1), qrcodegen::data_too_long) << "version " << version;
    }
  }
}

TEST(QrSegments, PlanCoversThePayloadAndCountsBitsExactly) {
  for (const std::string& payload : sample_payloads()) {
    // These are the first and last versions of the three ranges 1-9, 10-26 and 27-40, within which
    // the count fields keep their widths.
    for (const int version : {1, 9, 10, 26, 27, 40}) {
      const QrSegmentPlan plan = qr_optimal_segments(payload, version);
      // The position where the next segment has to begin. It rules out gaps, overlaps and segments
      // out of order, and must end at the payload's size.
      std::size_t next = 0;
      for (const QrSegment& s : plan.segments) {
        ASSERT_EQ(s.begin, next) << payload;
        ASSERT_GT(s.length, 0u) << payload;
        next += s.length;
      }
      ASSERT_EQ(next, payload.size()) << payload;
      EXPECT_EQ(plan.bits, qr_segments_bits(plan.segments, version)) << payload;
      // The independent encoder agrees on their length (it refuses segments
      // longer than their count field allows, which only happens in versions
      // far too small to hold them).
      const bool counts_fit = std::ranges::all_of(plan.segments, [&](const QrSegment& s) {
        // The comparison is strict because a field of 8 bits counts up to 255, so a segment of 256
        // bytes is already too long for it.
        return s.length < (std::size_t{1} << qr_count_bits(s.mode, version));
      });
      if (counts_fit) {
        EXPECT_EQ(static_cast<long>(plan.bits),
                  qrcodegen::QrSegment::getTotalBits(reference_segments(payload, plan.segments), version))
            << payload;
      }
    }
  }
}

TEST(QrSegments, PlanIsTheShortestPossible) {
  for (const std::string& payload : sample_payloads()) {
    // One version from each range of count-field widths. Only the totals are compared, since
    // different splits can tie for the fewest bits.
    for (const int version : {1, 10, 27}) {
      EXPECT_EQ(qr_optimal_segments(payload, version).bits, brute_force_bits(payload, version))
          << '"' << payload << "\" version " << version;
    }
  }
}

TEST(QrSegments, NeverALargerVersionThanOneByteSegment) {
  for (const std::string& payload : sample_payloads()) {
    for (const QrEcLevel level : {QrEcLevel::L, QrEcLevel::M}) {
      const auto plan = plan_qr_segments(payload, level);
      ASSERT_TRUE(plan.has_value()) << payload;
      // One byte segment is itself a possible plan, so the best plan cannot need a larger version.
      // The samples have to fit version 40 at both levels, as the helper's 0 would fail this
      // check.
      EXPECT_LE(plan->version, single_byte_segment_version(payload, level)) << payload;
      EXPECT_LE(plan->bits, qr_data_capacity_bits(plan->version, level));
      if (plan->version > 1) {
        // The plan must overflow the version below, or that version should have been chosen. The
        // bits are counted with the chosen version's count fields, which are never narrower than
        // those of the version below.
        EXPECT_GT(plan->bits, qr_data_capacity_bits(plan->version - 1, level)) << payload;
      }
      // At the chosen version every segment fits its count field.
      EXPECT_EQ(static_cast<long>(plan->bits),
                qrcodegen::QrSegment::getTotalBits(reference_segments(payload, plan->segments), plan->version))
          << payload;
    }
  }
}

TEST(QrSegments, MixedCaseMailtoNeedsASmallerVersion) {
  // Percent escapes, digits and capitals form long alphanumeric runs.
  const std::string payload = qr_test::mailto_uri(
      "LIAM NGUYEN 11/30/25",
      "LIAM NGUYEN\nDOB: 08/14/2018\nBLOOD TYPE: O+\nALLERGIES: PENICILLIN, LATEX\n"
      "Parent: Thu Nguyen\nAddress: 2250 W 13TH AVE, UNIT 4, EUGENE OR 97402\n"
      "Mobile: 541 555 0147\nWork: 541 555 0188\nAlt: 458 555 0102");
  const auto plan = plan_qr_segments(payload, QrEcLevel::M);
  ASSERT_TRUE(plan.has_value());
  EXPECT_LT(plan->version, single_byte_segment_version(payload, QrEcLevel::M)) << payload.size() << " bytes";
  // More than one segment shows that the saving comes from switching modes inside the payload.
  EXPECT_GT(plan->segments.size(), 1u);
}

// The independent encoder's smallest-version planner, given our segments and
// asked to raise the level while the version holds, must pick the same
// version and level.
TEST(QrSegments, LevelIsRaisedAsFarAsTheSmallestVersionAllows) {
  std::vector<std::string> payloads = sample_payloads();
  // The body alone supplies as many bytes as are wanted, so cutting the URI afterwards gives
  // exactly that length.
  for (const std::size_t size : {7u, 8u, 11u, 12u, 40u, 150u, 300u, 600u, 899u, 900u, 901u, 1200u, 1600u, 2900u})
    payloads.push_back(qr_test::mailto_uri("ANA LEE 12/14/26", std::string(size, 'x')).substr(0, size));
  // Counts the symbols whose level went up. Without the final check on it, a planner that never
  // raised the level could go unnoticed if the samples left no room to raise it.
  int raised = 0;
  for (const std::string& payload : payloads) {
    for (const QrEcLevel base : {QrEcLevel::L, QrEcLevel::M}) {
      const auto symbol = plan_qr_symbol(payload, base);
      const auto smallest = plan_qr_segments(payload, base);
      ASSERT_EQ(symbol.has_value(), smallest.has_value()) << payload.size();
      if (!symbol) continue;  // too long for version 40 at this level
      EXPECT_EQ(symbol->plan.version, smallest->version) << payload.size() << " bytes";
      EXPECT_GE(symbol->level, base);
      raised += symbol->level > base;
      const QrCode reference = QrCode::encodeSegments(reference_segments(payload, symbol->plan.segments),
                                                      reference_ecc(base), 1, 40, 0, true);
      EXPECT_EQ(reference.getVersion(), symbol->plan.version) << payload.size() << " bytes";
      EXPECT_EQ(reference.getErrorCorrectionLevel(), reference_ecc(symbol->level)) << payload.size() << " bytes";
    }
  }
  EXPECT_GT(raised, 0);
}

TEST(QrSegments, TooLongForVersion40) {
  // A lower-case x fits only byte mode, so these lengths sit at the edge of version 40. At level M
  // it holds 2334 codewords: (18672 - 20) / 8 gives 2331 whole bytes, and 2332 is one too many.
  EXPECT_FALSE(plan_qr_segments(std::string(2954, 'x'), QrEcLevel::L).has_value());
  EXPECT_FALSE(plan_qr_segments(std::string(2332, 'x'), QrEcLevel::M).has_value());
  const auto most = plan_qr_segments(std::string(2331, 'x'), QrEcLevel::M);
  ASSERT_TRUE(most.has_value());
  EXPECT_EQ(most->version, 40);
}

}  // namespace
}  // namespace tovira
