// Names in other scripts show in the window: nothing is loaded at start,
// the first character a font is needed for brings that font (on a worker),
// and the font is sized so its em is the body face's em.
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/fallback_fonts.hpp"
#include "app/fonts.hpp"
#include "app/work_queue.hpp"
#include "app_harness.hpp"
#include "text/utf8.hpp"

namespace tovira {
namespace {

using apptest::AppFrames;
using namespace std::chrono_literals;

class FakeFinder final : public fonts::FontFinder {
 public:
  explicit FakeFinder(std::map<char32_t, fonts::FontFile> files) : files_(std::move(files)) {}
  std::optional<fonts::FontFile> font_for(char32_t c) const override {
    std::lock_guard lock(mutex_);
    ++asked_[c];
    const auto hit = files_.find(c);
    return hit == files_.end() ? std::nullopt : std::optional(hit->second);
  }
  int asked(char32_t c) const {
    std::lock_guard lock(mutex_);
    return asked_.contains(c) ? asked_.at(c) : 0;
  }

 private:
  std::map<char32_t, fonts::FontFile> files_;
  mutable std::mutex mutex_;
  mutable std::map<char32_t, int> asked_;
};

// Counts the worker's wake-ups, so a test can wait for n results.
struct Wakeups {
  std::mutex mutex;
  std::condition_variable cv;
  int count = 0;
  std::function<void()> callback() {
    return [this] {
      std::lock_guard lock(mutex);
      ++count;
      cv.notify_all();
    };
  }
  bool wait_for(int n) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, 20s, [&] { return count >= n; });
  }
};

TEST(WorkQueue, ResultsComeBackInJobOrderAndJobsNotStartedAreDroppedOnDestruction) {
  Wakeups wakeups;
  std::mutex gate;
  std::unique_lock hold(gate);  // job 2 waits for it
  std::promise<void> entered;   // job 2 has started
  auto queue = std::make_unique<ui::WorkQueue<int, int>>(
      [&](int& job) {
        if (job == 2) {
          entered.set_value();
          std::lock_guard wait(gate);
        }
        return job * 10;
      },
      wakeups.callback());
  queue->push(1);
  ASSERT_TRUE(wakeups.wait_for(1));
  EXPECT_EQ(queue->take(), std::vector<int>{10});
  EXPECT_TRUE(queue->take().empty());  // handed out once
  queue->push(3);
  queue->push(4);
  ASSERT_TRUE(wakeups.wait_for(3));
  EXPECT_EQ(queue->take(), (std::vector<int>{30, 40}));

  queue->push(2);
  for (int i = 0; i < 1000; ++i) queue->push(5);
  ASSERT_EQ(entered.get_future().wait_for(20s), std::future_status::ready);
  std::thread release([&] {
    std::this_thread::sleep_for(50ms);
    hold.unlock();
  });
  queue.reset();  // finishes job 2, drops the rest
  release.join();
  std::lock_guard lock(wakeups.mutex);
  EXPECT_EQ(wakeups.count, 4);
}

TEST(FallbackFontLoader, EachCharacterAskedOnceEachFileReadOnce) {
  const auto dir = std::filesystem::temp_directory_path() / ("tovira-fonts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "cjk.ttc", std::ios::binary) << "cjk bytes";
  std::ofstream(dir / "arabic.ttf", std::ios::binary) << "arabic bytes";
  const fonts::FontFile cjk{dir / "cjk.ttc", 0}, cjk_kr{dir / "cjk.ttc", 1}, arabic{dir / "arabic.ttf", 0},
      gone{dir / "gone.ttf", 0};
  const FakeFinder finder({{U'山', cjk}, {U'花', cjk}, {U'한', cjk_kr}, {U'ل', arabic}, {U'ß', gone}});
  Wakeups wakeups;
  ui::FallbackFontLoader loader([&]() -> const fonts::FontFinder& { return finder; }, wakeups.callback());
  loader.request(U"ل山花ꦧ");
  loader.request(U"한ßل山");  // ل and 山 again: not asked again
  ASSERT_TRUE(wakeups.wait_for(6));
  std::vector<ui::FontBytes> fonts = loader.take();
  // ꦧ has no font, ß's file cannot be read, 花 shares 山's file; a second
  // face of a collection is a font of its own.
  ASSERT_EQ(fonts.size(), 3u);
  EXPECT_EQ(fonts[0].file, arabic);
  EXPECT_EQ(std::string(fonts[0].mapped.bytes().begin(), fonts[0].mapped.bytes().end()), "arabic bytes");
  EXPECT_EQ(fonts[1].file, cjk);
  EXPECT_EQ(fonts[2].file, cjk_kr);
  EXPECT_EQ(finder.asked(U'ل'), 1);
  EXPECT_EQ(finder.asked(U'山'), 1);
  EXPECT_TRUE(loader.take().empty());
  fonts.clear();  // Windows removes no file while a mapping of it is open
  std::filesystem::remove_all(dir);
}

std::u32string scalars(std::string_view utf8) {
  std::u32string out;
  for (const char32_t c : Utf8Scalars(utf8)) out += c;
  return out;
}

TEST_F(AppFrames, FontsLoadWhenTheirCharactersAreTypedAtTheBodysEmSize) {
  const ui::Fonts& fonts = ui::fonts();
  auto glyph = [&](char32_t c) {
    return fonts.body->GetFontBaked(fonts.body_size)->FindGlyphNoFallback(static_cast<ImWchar>(c));
  };
  frames();
  // The window's own texts need no installed font.
  EXPECT_EQ(ui::take_wanted_characters(), U"");
  ASSERT_EQ(ImGui::GetIO().Fonts->Sources.Size, 3);  // ProggyClean, the body face, the watch

  // Scripts the old sample characters missed among them.
  const std::string names[] = {"山田 花子", "ليلى حداد", "נועה כהן", "అనన్య రెడ్డి", "ਹਰਪ੍ਰੀਤ", "അനന്യ",
                               "မြန်မာ",   "જયેશ",      "สมชาย",    "Zoë 🥜"};
  std::u32string typed;
  for (const std::string& name : names) {
    app_->form.info.first_name = name;
    frames();
    typed += scalars(name);
  }
  const std::u32string wanted = ui::take_wanted_characters();
  for (const char32_t c : typed) {
    if (glyph(c) != nullptr) continue;  // the embedded face has it
    EXPECT_NE(wanted.find(c), std::u32string::npos) << "U+" << std::hex << std::uint32_t(c) << " not asked for";
  }

  Wakeups wakeups;
  ui::FallbackFontLoader loader([]() -> const fonts::FontFinder& { return fonts::system_font_finder(); },
                                wakeups.callback());
  loader.request(wanted);
  ASSERT_TRUE(wakeups.wait_for(static_cast<int>(wanted.size())));
  ui::merge_fallback_fonts(fonts, loader.take());
  for (const std::string& name : names) {
    app_->form.info.first_name = name;
    frames();
    for (const char32_t c : scalars(name)) {
      const ImFontGlyph* g = glyph(c);
      ASSERT_NE(g, nullptr) << "no glyph for U+" << std::hex << std::uint32_t(c) << " in " << name;
      if (c == U' ' || c == U'\u200D') continue;
      EXPECT_TRUE(g->Visible) << std::hex << std::uint32_t(c);
      EXPECT_LE(g->Y1 - g->Y0, 1.5f * fonts.body_size) << std::hex << std::uint32_t(c);
    }
  }
  // A CJK character is one em wide: the body face's em, 1000 of its 1121
  // units of line height, not the fallback's smaller share of its own line.
  const float body_em = fonts.body_size * 1000.0f / 1121.0f;
  EXPECT_NEAR(glyph(U'山')->AdvanceX, body_em, 1.0f);
  EXPECT_EQ(ui::take_wanted_characters(), U"");  // everything typed is drawn now
}

}  // namespace
}  // namespace tovira
