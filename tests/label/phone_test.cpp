// The phone line on the labels and the sticker: which labels print it and
// which say they leave it out, that it never moves or touches the code and
// keeps off the edges, and that asking for none changes not a dot.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "label/label.hpp"
#include "label/label_layout.hpp"
#include "label/label_plan.hpp"
#include "label/sticker.hpp"
#include "qr/qr_image.hpp"
#include "test_images.hpp"

namespace tovira {
namespace {

using labelprinter::RgbaImage;

constexpr std::string_view kPhone = "(503) 555-0199";

struct Name {
  const char* first;
  const char* last;
};
constexpr Name kShort{"Ana", "Lee"};
// Set at 18 dots on the landscape labels: no room to shrink for a phone.
constexpr Name kLong{"Maximiliana-Josephina-Valentina-Theresia-Anna", "Oberndorfer-Schmidt"};
constexpr Name kNoName{"", ""};
// One short line: the landscape phone grows along the label almost to its ends.
constexpr Name kOneLine{"Mia", ""};

// Rendered codes from small to dense (9 to 3 dots per module on 50 x 70 mm
// and 50 x 30 mm), and an image that is no rendered code (scaled whole).
std::vector<QrImage> codes() {
  std::vector<QrImage> out;
  for (const std::size_t body : {20u, 400u, 1400u}) {
    auto qr = render_qr("mailto:?to=pd&subject=Ana%20Lee&body=" + std::string(body, 'x'), QrBackground::Solid);
    EXPECT_TRUE(qr.has_value());
    if (qr) out.push_back(*qr);
  }
  out.push_back(test::square_qr(300));
  return out;
}

// A code of the same size that leaves no ink, so only the text shows.
QrImage blank_like(const QrImage& qr) {
  return QrImage{qr.width, qr.height,
                 std::vector<labelprinter::Rgba>(std::size_t{qr.width} * qr.height, labelprinter::kOpaqueWhite)};
}

PixelBox inside_edges(std::int64_t width, std::int64_t height) {
  return {kPhoneEdgeDots, kPhoneEdgeDots, width - kPhoneEdgeDots, height - kPhoneEdgeDots};
}

bool overlaps(const PixelBox& a, const PixelBox& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// The code and the white a reader needs around it: 4 modules round a
// whole-dot symbol; a scaled image carries its own.
PixelBox code_with_quiet_zone(const PlacedRect& qr, std::uint32_t module_dots) {
  const std::int64_t quiet = std::int64_t{kQrQuietZoneModules} * module_dots;
  return {qr.x - quiet, qr.y - quiet, qr.x + qr.width + quiet, qr.y + qr.height + quiet};
}

std::string text(const PixelBox& b) {
  return "[" + std::to_string(b.x0) + ", " + std::to_string(b.x1) + ") x [" + std::to_string(b.y0) + ", " +
         std::to_string(b.y1) + ")";
}

TEST(PhoneLine, EachLabelPrintsItOrSaysItLeavesItOut) {
  const QrImage qr = codes().at(1);
  const struct {
    LabelPreset preset;
    bool short_name, long_name, no_name;  // whether the phone prints
  } cases[] = {
      {LabelPreset::Mm50x30, true, false, false},        {LabelPreset::Mm40x30, true, false, false},
      {LabelPreset::Mm50x70, true, true, true},          {LabelPreset::Mm40x40, true, true, false},
      {LabelPreset::Mm25x25QrOnly, false, false, false},
  };
  for (const auto& c : cases) {
    const std::pair<Name, bool> names[] = {{kShort, c.short_name}, {kLong, c.long_name}, {kNoName, c.no_name}};
    for (const auto& [name, prints] : names) {
      SCOPED_TRACE(std::string(display_text(c.preset)) + ", " + name.first);
      const LabelPlan plan = plan_label(c.preset, qr.width, qr.height, name.first, name.last, kPhone);
      const LabelPlan without = plan_label(c.preset, qr.width, qr.height, name.first, name.last);
      EXPECT_EQ(plan.layout.phone.has_value(), prints);
      // 25 x 25 mm prints the code alone by its name: nothing to say there.
      const bool left_out = !prints && c.preset != LabelPreset::Mm25x25QrOnly;
      EXPECT_EQ(plan.phone_left_out, left_out);
      EXPECT_EQ(plan.phone_note, left_out ? phone_left_out_message(c.preset, *name.first != '\0') : "");
      // The code's check is that of the label without a phone; so are the
      // name's warnings here, where the name keeps a readable size (or had
      // none) either way.
      EXPECT_EQ(plan.qr_check, without.qr_check);
      EXPECT_EQ(plan.name_too_small, without.name_too_small);
      EXPECT_EQ(plan.missing_fonts, without.missing_fonts);
      if (prints) {
        EXPECT_GE(plan.layout.phone->size, kSmallestReadableNameSize);
        EXPECT_EQ(plan.layout.phone->lines, std::vector<std::string>{std::string(kPhone)});
      } else if (plan.layout.name) {
        // Left out: the name is set exactly as without it.
        EXPECT_EQ(plan.layout.name->size, without.layout.name->size);
        EXPECT_EQ(plan.layout.name->block, without.layout.name->block);
      }
    }
  }
  EXPECT_EQ(phone_left_out_message(LabelPreset::Mm50x30, true),
            "The phone number does not fit on 50 \u00d7 30 mm beside the name; 50 \u00d7 70 mm, 40 \u00d7 40 mm and "
            "the sticker print it.");
  EXPECT_EQ(phone_left_out_message(LabelPreset::Mm40x40, false),
            "The phone number does not fit on 40 \u00d7 40 mm without a name; 50 \u00d7 70 mm and the sticker print "
            "it.");
}

TEST(PhoneLine, TheCodeKeepsItsSizeAndPlaceAndThePhoneKeepsClearOfItTheNameAndTheEdges) {
  for (const QrImage& qr : codes())
    for (const LabelPreset preset : kAllLabelPresets)
      for (const Name name : {kShort, kOneLine, kLong, kNoName}) {
        SCOPED_TRACE(std::string(display_text(preset)) + ", " + name.first + ", code of " + std::to_string(qr.width));
        const LabelPlan plan = plan_label(preset, qr.width, qr.height, name.first, name.last, kPhone);
        const LabelPlan without = plan_label(preset, qr.width, qr.height, name.first, name.last);
        const LabelLayout& layout = plan.layout;
        EXPECT_EQ(layout.qr_box, without.layout.qr_box);
        EXPECT_EQ(layout.qr, without.layout.qr);
        EXPECT_EQ(layout.module_dots, without.layout.module_dots);
        const RgbaImage label = draw_label(plan, qr);
        const RgbaImage old = draw_label(without, qr);
        // Every dot of the code and of its quiet zone is as it was.
        const PixelBox code = code_with_quiet_zone(layout.qr, layout.module_dots);
        for (std::int64_t y = std::max<std::int64_t>(code.y0, 0); y < std::min<std::int64_t>(code.y1, label.height);
             ++y)
          for (std::int64_t x = std::max<std::int64_t>(code.x0, 0); x < std::min<std::int64_t>(code.x1, label.width);
               ++x)
            ASSERT_EQ(label.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))[0],
                      old.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))[0])
                << "dot " << x << ", " << y;
        if (!layout.phone) continue;

        ASSERT_TRUE(layout.phone->ink.has_value());
        const PixelBox ink = *layout.phone->ink;
        EXPECT_TRUE(inside_edges(layout.width, layout.height).contains(ink)) << text(ink);
        EXPECT_FALSE(overlaps(ink, code)) << text(ink) << " and the code " << text(code);
        if (layout.name && layout.name->ink) {
          EXPECT_FALSE(overlaps(ink, *layout.name->ink)) << text(ink);
        }
        // Drawn alone (the name taken away, the code blank) the phone leaves
        // its ink only where the plan says, so none near an edge either.
        LabelPlan phone_only = plan;
        phone_only.layout.name.reset();
        const std::optional<test::Box> drawn = test::ink_box(draw_label(phone_only, blank_like(qr)));
        ASSERT_TRUE(drawn.has_value());
        EXPECT_TRUE(ink.contains(PixelBox{drawn->x0, drawn->y0, drawn->x1, drawn->y1}));
        // On 50 x 70 mm the phone is the only change to the label.
        if (label_size(preset).family != LabelFamily::TallBand) continue;
        for (std::uint32_t y = 0; y < label.height; ++y)
          for (std::uint32_t x = 0; x < label.width; ++x)
            if (!ink.contains(PixelBox{x, y, x + 1, y + 1})) {
              ASSERT_EQ(label.at(x, y)[0], old.at(x, y)[0]) << "dot " << x << ", " << y;
            }
      }
}

TEST(PhoneLine, AskingForNoneChangesNotADot) {
  for (const QrImage& qr : codes())
    for (const LabelPreset preset : kAllLabelPresets)
      for (const Name name : {kShort, kLong, Name{"Łucja", "Dvořák"}}) {
        SCOPED_TRACE(std::string(display_text(preset)) + ", " + name.first);
        const RgbaImage today = compose_m2_label(qr, preset, name.first, name.last);
        for (const std::string_view none : {"", " \t "}) {
          EXPECT_EQ(compose_m2_label(qr, preset, name.first, name.last, none).pixels, today.pixels);
          EXPECT_EQ(compose_sticker(qr, name.first, name.last, none).pixels, compose_sticker(qr).pixels);
        }
      }
}

TEST(StickerPhone, TheCodeMovesLeftWholeAndTheTextKeepsBesideItOffTheEdges) {
  for (const QrImage& qr : codes())
    for (const Name name : {kShort, kLong, kNoName}) {
      SCOPED_TRACE(std::string(name.first) + ", code of " + std::to_string(qr.width));
      const StickerPlan plan = plan_sticker(qr.width, qr.height, name.first, name.last, kPhone);
      const StickerPlan alone = plan_sticker(qr.width, qr.height, name.first, name.last, "");
      EXPECT_FALSE(alone.name || alone.phone);
      // The same square and drawing, 225 dots to the left (300 - 75).
      EXPECT_EQ(plan.qr, (PlacedRect{alone.qr.x - 225, alone.qr.y, alone.qr.width, alone.qr.height}));
      EXPECT_EQ(plan.module_dots, alone.module_dots);
      const RgbaImage sticker = draw_sticker(plan, qr);
      const RgbaImage centred = compose_sticker(qr);
      const PixelBox code = code_with_quiet_zone(plan.qr, plan.module_dots);
      for (std::int64_t y = code.y0; y < code.y1; ++y)
        for (std::int64_t x = code.x0; x < code.x1; ++x)
          ASSERT_EQ(sticker.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))[0],
                    centred.at(static_cast<std::uint32_t>(x + 225), static_cast<std::uint32_t>(y))[0])
              << "dot " << x << ", " << y;

      ASSERT_TRUE(plan.phone && plan.phone->ink);
      EXPECT_GE(plan.phone->size, kSmallestReadableNameSize);
      const PixelBox edges = inside_edges(sticker.width, sticker.height);
      EXPECT_TRUE(edges.contains(*plan.phone->ink)) << text(*plan.phone->ink);
      EXPECT_GE(plan.phone->ink->x0, code.x1);
      EXPECT_EQ(plan.name.has_value(), *name.first != '\0');
      if (plan.name) {
        ASSERT_TRUE(plan.name->ink);
        EXPECT_EQ(plan.name->lines, name_lines(name.first, name.last));
        EXPECT_TRUE(edges.contains(*plan.name->ink)) << text(*plan.name->ink);
        EXPECT_GE(plan.name->ink->x0, code.x1);
        EXPECT_LE(plan.name->ink->y1, plan.phone->ink->y0);  // the name above the phone
      }
      // Only the text is drawn beside the code, all of it inside its ink.
      const std::optional<test::Box> drawn = test::ink_box(draw_sticker(plan, blank_like(qr)));
      ASSERT_TRUE(drawn.has_value());
      PixelBox planned = *plan.phone->ink;
      if (plan.name) planned = planned.united(*plan.name->ink);
      EXPECT_TRUE(planned.contains(PixelBox{drawn->x0, drawn->y0, drawn->x1, drawn->y1}));
    }
}

}  // namespace
}  // namespace tovira
