// The live fit check: its line, and its agreement with the print panel's own
// decision on the code it would render.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "print/fit_check.hpp"

#include "label/label_plan.hpp"
#include "label/sticker.hpp"
#include "qr/qr_image.hpp"

namespace tovira {
namespace {

TEST(FitLine, GroupsTheLabelsByDecision) {
  using enum QrDensity;
  const struct {
    std::size_t bytes;
    std::vector<FitEntry> entries;
    std::string line;
  } cases[] = {
      {612,
       {{"50 \u00d7 30 mm", Dense}, {"50 \u00d7 70 mm", Fine}, {"40 \u00d7 40 mm", Fine}, {"25 \u00d7 25 mm", TooDense}},
       "612 bytes \u00b7 fits 50 \u00d7 70 mm and 40 \u00d7 40 mm; 50 \u00d7 30 mm only with a warning; too dense for "
       "25 \u00d7 25 mm."},
      {90, {{"A", Fine}, {"B", Fine}, {"C", Fine}}, "90 bytes \u00b7 fits A, B and C."},
      {2000, {{"A", TooDense}, {"B", Dense}}, "2000 bytes \u00b7 B only with a warning; too dense for A."},
      {1, {{"A", Fine}}, "1 byte \u00b7 fits A."},
      // A name too small to read: not "fits", and the sentence says why.
      {300,
       {{"A", Fine, true}, {"B", Fine}, {"C", Dense, true}, {"D", TooDense, true}},
       "300 bytes \u00b7 fits B; A and C only with a warning; too dense for D. The name is too small to read on A "
       "and C."},
      // A phone line left out: the label keeps its group, a sentence names it.
      {300,
       {{"A", Fine, false, true}, {"B", Dense, true, true}, {"C", TooDense, false, true}, {"D", Fine}},
       "300 bytes \u00b7 fits A and D; B only with a warning; too dense for C. The name is too small to read on B. "
       "The phone number does not fit on A and B."},
      {5, {}, "5 bytes."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(fit_line(c.bytes, c.entries), c.line);
  }
}

std::string payload_of(std::size_t body_bytes) {
  return "mailto:?to=pd&subject=Ada%20Lovelace&body=" + std::string(body_bytes, 'x');
}

// For records from a few bytes to the largest code, named and not, the check
// gives every preset exactly the decision the print panel takes on the
// rendered code.
TEST(FitCheck, MatchesThePrintDecisionForEveryPreset) {
  std::set<QrDensity> seen;
  for (const std::size_t body : {10u, 200u, 450u, 700u, 900u, 1200u, 1700u, 2200u, 2850u}) {
    for (const bool named : {true, false}) {
      const std::string payload = payload_of(body);
      SCOPED_TRACE(std::to_string(payload.size()) + (named ? " bytes, named" : " bytes"));
      const std::string_view first = named ? "Ada" : "", last = named ? "Lovelace" : "";
      auto qr = render_qr(payload, QrBackground::Solid);
      ASSERT_TRUE(qr) << qr.error();
      const FitCheck check = check_fit(payload, first, last);
      ASSERT_EQ(check.presets.size(), std::size(kAllLabelPresets));
      std::vector<FitEntry> entries;
      for (const LabelPreset preset : kAllLabelPresets) {
        const QrDensity expected = check_qr_print(preset, qr->width, qr->height, first, last).density;
        EXPECT_EQ(check.density(preset), expected) << display_text(preset);
        entries.push_back({label_size_text(preset), expected});
        seen.insert(expected);
      }
      const QrDensity sticker = check_qr_sticker(qr->width, qr->height).density;
      EXPECT_EQ(check.sticker, sticker);
      entries.push_back({"the sticker", sticker});
      EXPECT_EQ(check.line, fit_line(payload.size(), entries));
    }
  }
  EXPECT_EQ(seen.size(), 3u);  // the table reaches every kind of decision
}

TEST(FitCheck, ANameTooSmallToReadIsNamedOnTheLine) {
  // 31 kanji: the landscape labels set them at 12 dots (1.0 mm), under
  // kSmallestReadableNameSize.
  const std::string payload = payload_of(100);
  const FitCheck check = check_fit(payload, "東京都千代田区丸の内一丁目二番三号霞が関ビルディング四十五階", "");
  EXPECT_TRUE(check.name_too_small(LabelPreset::Mm50x30));
  EXPECT_TRUE(check.name_too_small(LabelPreset::Mm40x30));
  EXPECT_FALSE(check.name_too_small(LabelPreset::Mm25x25QrOnly));  // no name on it
  EXPECT_EQ(check.line.find("fits 50 \u00d7 30 mm"), std::string::npos) << check.line;
  EXPECT_NE(check.line.find("The name is too small to read on 50 \u00d7 30 mm, 40 \u00d7 30 mm and 40 \u00d7 40 mm."), std::string::npos)
      << check.line;
  // A short name reads on every label.
  EXPECT_TRUE(check_fit(payload, "Ana", "Lee").small_name.empty());
}

// The labels that leave the phone out are the ones whose plan does, and the
// line names them.
TEST(FitCheck, ALeftOutPhoneLineIsNamedOnTheLineAsThePlanDecides) {
  const std::string payload = payload_of(100);
  auto qr = render_qr(payload, QrBackground::Solid);
  ASSERT_TRUE(qr) << qr.error();
  constexpr std::string_view kPhone = "(503) 555-0199";
  const struct {
    const char* first;
    const char* last;
    std::vector<LabelPreset> left_out;
  } cases[] = {
      {"Ana", "Lee", {}},
      {"Maximiliana-Josephina-Valentina-Theresia-Anna", "Oberndorfer-Schmidt",
       {LabelPreset::Mm50x30, LabelPreset::Mm40x30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    const FitCheck check = check_fit(payload, c.first, c.last, kPhone);
    EXPECT_EQ(check.phone_left_out, c.left_out);
    for (const LabelPreset preset : kAllLabelPresets) {
      const LabelPlan plan = plan_label(preset, qr->width, qr->height, c.first, c.last, kPhone);
      EXPECT_EQ(check.leaves_phone_out(preset), plan.phone_left_out) << display_text(preset);
    }
    const bool named = check.line.find("The phone number does not fit on 50 \u00d7 30 mm and 40 \u00d7 30 mm.") !=
                       std::string::npos;
    EXPECT_EQ(named, !c.left_out.empty()) << check.line;
    // Without a phone asked for, nothing is left out and the line is the old one.
    const FitCheck without = check_fit(payload, c.first, c.last);
    EXPECT_TRUE(without.phone_left_out.empty());
    EXPECT_EQ(without.line.find("phone"), std::string::npos) << without.line;
  }
}

TEST(FitCheck, ARecordTooLongForAnyCodeSaysSo) {
  const std::string payload = payload_of(3000);
  ASSERT_FALSE(render_qr(payload, QrBackground::Solid));
  const FitCheck check = check_fit(payload, "Ada", "");
  EXPECT_EQ(check.line, std::to_string(payload.size()) + " bytes \u00b7 too long for a QR code.");
  EXPECT_TRUE(check.presets.empty());
}

}  // namespace
}  // namespace tovira
