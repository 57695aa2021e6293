// Names in other scripts show in the window: the installed fonts merged
// behind the embedded face give ImGui a glyph for every character typed.
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "app/fallback_fonts.hpp"
#include "app/fonts.hpp"
#include "app_harness.hpp"

namespace tovira {
namespace {

using apptest::AppFrames;

class FakeFinder final : public fonts::FontFinder {
 public:
  explicit FakeFinder(std::map<char32_t, fonts::FontFile> files) : files_(std::move(files)) {}
  std::optional<fonts::FontFile> font_for(char32_t c) const override {
    const auto hit = files_.find(c);
    return hit == files_.end() ? std::nullopt : std::optional(hit->second);
  }

 private:
  std::map<char32_t, fonts::FontFile> files_;
};

TEST(FallbackFontFiles, EachFileOnceInSampleOrderSkippingWhatTheEmbeddedFaceDraws) {
  const fonts::FontFile cjk{"/f/cjk.ttc", 0}, cjk_kr{"/f/cjk.ttc", 1}, arabic{"/f/arabic.ttf", 0},
      latin{"/f/latin.ttf", 0};
  const FakeFinder finder({{U'山', cjk}, {U'花', cjk}, {U'한', cjk_kr}, {U'ل', arabic}, {U'a', latin}});
  const char32_t samples[] = {U'ل', U'山', U'a', U'花', U'ꦧ', U'한', U'ل'};
  const auto files = ui::fallback_font_files(finder, samples, [](char32_t c) { return c == U'a'; });
  // ꦧ has no font; 'a' the embedded face draws; a second face of a
  // collection is a font of its own.
  EXPECT_EQ(files, (std::vector<fonts::FontFile>{arabic, cjk, cjk_kr}));
}

std::string utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) {
    const auto v = static_cast<std::uint32_t>(c);
    if (v < 0x80) {
      out += static_cast<char>(v);
    } else if (v < 0x800) {
      out += {static_cast<char>(0xC0 | (v >> 6)), static_cast<char>(0x80 | (v & 0x3F))};
    } else if (v < 0x10000) {
      out += {static_cast<char>(0xE0 | (v >> 12)), static_cast<char>(0x80 | ((v >> 6) & 0x3F)),
              static_cast<char>(0x80 | (v & 0x3F))};
    } else {
      out += {static_cast<char>(0xF0 | (v >> 18)), static_cast<char>(0x80 | ((v >> 12) & 0x3F)),
              static_cast<char>(0x80 | ((v >> 6) & 0x3F)), static_cast<char>(0x80 | (v & 0x3F))};
    }
  }
  return out;
}

TEST(FallbackFontReader, ReadsOnItsWorkerAndHandsTheBytesOutOnce) {
  const auto path = std::filesystem::temp_directory_path() / ("tovira-font-" + std::to_string(::getpid()));
  std::ofstream(path, std::ios::binary) << "not really a font";
  std::mutex mutex;
  std::condition_variable cv;
  bool ready = false;
  ui::FallbackFontReader reader([&] { return std::vector<fonts::FontFile>{{path, 0}, {path / "missing", 0}}; },
                                [&] {
                                  std::lock_guard lock(mutex);
                                  ready = true;
                                  cv.notify_all();
                                });
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return ready; }));
  }
  auto fonts = reader.take();
  ASSERT_TRUE(fonts);
  ASSERT_EQ(fonts->size(), 1u);  // the missing file is left out
  EXPECT_EQ(std::string(fonts->front().bytes.begin(), fonts->front().bytes.end()), "not really a font");
  EXPECT_FALSE(reader.take());
  std::filesystem::remove(path);
}

TEST_F(AppFrames, NamesInOtherScriptsDrawWithInstalledFontsMergedAfterStart) {
  const fonts::FontFinder& finder = fonts::system_font_finder();
  const std::u32string names[] = {U"山田 花子", U"ليلى حداد", U"נועה כהן", U"अनन्या शर्मा", U"สมชาย",
                                  U"Zoë 🥜",   U"Łucja"};
  for (const std::u32string& name : names) {
    for (const char32_t c : name) {
      if (ui::embedded_face_has(c)) continue;
      ASSERT_TRUE(finder.font_for(c)) << "no installed font for U+" << std::hex << std::uint32_t(c);
    }
  }
  const ui::Fonts& fonts = ui::fonts();
  auto glyph = [&](char32_t c) {
    return fonts.body->GetFontBaked(fonts.body_size)->FindGlyphNoFallback(static_cast<ImWchar>(c));
  };
  // Drawn before the installed fonts arrive: the embedded face alone.
  app_->form.info.first_name = utf8(names[0]);
  frames();
  ASSERT_EQ(glyph(U'山'), nullptr);

  ui::merge_fallback_fonts(fonts, ui::read_font_files(ui::fallback_font_files(
                                      finder, fonts::fallback_sample_characters(), ui::embedded_face_has)));
  for (const std::u32string& name : names) {
    app_->form.info.first_name = utf8(name);
    frames();  // the field draws the name
    for (const char32_t c : name) {
      const ImFontGlyph* g = glyph(c);
      ASSERT_NE(g, nullptr) << "no glyph for U+" << std::hex << std::uint32_t(c) << " in " << utf8(name);
      if (c == U' ') continue;
      // Visible, and sized for the line: a colour bitmap at its own strike
      // size would be several lines tall.
      EXPECT_TRUE(g->Visible) << std::hex << std::uint32_t(c);
      EXPECT_LE(g->Y1 - g->Y0, 1.5f * fonts.body_size) << std::hex << std::uint32_t(c);
      EXPECT_LE(g->AdvanceX, 1.5f * fonts.body_size) << std::hex << std::uint32_t(c);
    }
  }
}

}  // namespace
}  // namespace tovira
