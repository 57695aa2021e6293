/*
 * Tests how QrState turns a payload and a background into a kept image, an uploaded texture or an
 * error text. FakeUploader counts live textures and keeps the pixels it was given, so a test can
 * compare them with what render_qr makes of the same inputs. expect_invariants ties payload,
 * texture, error and live count together after a change of state. The uploader is declared before
 * the state in each test, because a texture counts itself out through a reference to its uploader
 * when it is destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qr/qr_state.hpp"
#include "qr_test_support.hpp"

namespace tovira {
namespace {

// Counts live textures, so leaks and double frees show, and records what
// was uploaded.
class FakeUploader final : public TextureUploader {
 public:
  class FakeTexture final : public Texture {
   public:
    FakeTexture(FakeUploader& owner, std::uintptr_t id) : owner_(owner), id_(id) { ++owner_.live; }
    ~FakeTexture() override { --owner_.live; }
    std::uintptr_t id() const override { return id_; }

   private:
    FakeUploader& owner_;
    std::uintptr_t id_;
  };

  std::unique_ptr<Texture> upload(labelprinter::RgbaView image, std::string_view name) override {
    // Read before the new texture exists, so it counts just the ones still held: 0 when the old
    // texture was freed first, 1 when it was not.
    live_at_upload.push_back(live);
    names.emplace_back(name);
    images.push_back(labelprinter::to_image(image));
    return std::make_unique<FakeTexture>(*this, ++uploads);
  }

  int live = 0;
  std::uintptr_t uploads = 0;
  std::vector<int> live_at_upload;
  std::vector<std::string> names;
  std::vector<labelprinter::RgbaImage> images;  // the pixels uploaded
};

const std::string kPayload = "mailto:?to=pd&subject=Ana%20Lee%203%2F7%2F25&body=Ana%20Lee%0Agoes%20by%3A%20Annie";
// A QR code holds at most 2953 bytes in byte mode, so 3000 cannot fit at any level.
const std::string kTooLong = qr_test::byte_only_payload(3000);

void expect_invariants(const QrState& state, const FakeUploader& uploader) {
  EXPECT_FALSE(state.texture && state.error) << "texture and error together";
  if (!state.payload) {
    EXPECT_FALSE(state.texture);
    EXPECT_FALSE(state.error);
  }
  // Catches both a leak (2 live after a replacement) and a texture freed too early (0 live while
  // the state still has one).
  EXPECT_EQ(uploader.live, state.texture ? 1 : 0);
}

QrImage expected_image(const std::string& payload, QrBackground background) {
  auto image = render_qr(payload, background);
  EXPECT_TRUE(image.has_value());
  // A failed render is reported above; the empty image lets the caller go on, as ASSERT macros
  // need a function returning void.
  return image ? *image : QrImage{};
}

TEST(QrState, StartsEmptyAndStaysEmptyWithoutAPayload) {
  FakeUploader uploader;
  QrState state;
  EXPECT_EQ(state.background, QrBackground::Solid);
  state.refresh_texture(uploader);
  state.background = QrBackground::Transparent;
  state.refresh_texture(uploader);
  expect_invariants(state, uploader);
  EXPECT_FALSE(state.payload);
  EXPECT_FALSE(state.error);
  EXPECT_EQ(uploader.uploads, 0u);
  EXPECT_EQ(state.image(), nullptr);
  EXPECT_FALSE(state.color_image());
  EXPECT_FALSE(state.ready());
}

TEST(QrState, GenerateUploadsTheRenderedImage) {
  FakeUploader uploader;
  QrState state;
  state.generate(kPayload, uploader);
  expect_invariants(state, uploader);
  ASSERT_TRUE(state.texture);
  EXPECT_EQ(state.payload, kPayload);
  EXPECT_FALSE(state.error);
  // Fatal, as front() below needs an element.
  ASSERT_EQ(uploader.names, std::vector<std::string>{"qr_code"});
  const QrImage want = expected_image(kPayload, QrBackground::Solid);
  EXPECT_EQ(uploader.images.front(), labelprinter::to_image(want.view()));
  ASSERT_NE(state.image(), nullptr);
  EXPECT_EQ(*state.image(), want);
  EXPECT_EQ(state.color_image(), want);
  EXPECT_TRUE(state.ready());
}

TEST(QrState, FailedRenderShowsTheErrorAndNoImage) {
  struct Case {
    std::string payload;
    std::string error;
  };
  const Case cases[] = {
      {"https://example.org", "QR payload must be a mailto link."},
      {kTooLong, "Could not create QR code: data too long"},
  };
  for (const Case& c : cases) {
    FakeUploader uploader;
    QrState state;
    // Starts from a good code, so the failure has a texture and an image to drop.
    state.generate(kPayload, uploader);
    state.generate(c.payload, uploader);
    expect_invariants(state, uploader);
    EXPECT_FALSE(state.texture);
    EXPECT_EQ(state.error, c.error);
    EXPECT_EQ(state.payload, c.payload);
    EXPECT_EQ(state.image(), nullptr);
    EXPECT_FALSE(state.color_image());
    EXPECT_FALSE(state.ready());
    // The next successful render clears the error.
    state.generate(kPayload, uploader);
    expect_invariants(state, uploader);
    EXPECT_FALSE(state.error);
    EXPECT_TRUE(state.texture);
  }
}

TEST(QrState, BackgroundSwitchesRerenderAndFreeTheOldTextureFirst) {
  FakeUploader uploader;
  QrState state;
  state.generate(kPayload, uploader);
  const QrImage solid = expected_image(kPayload, QrBackground::Solid);
  const QrImage transparent = expected_image(kPayload, QrBackground::Transparent);
  // Were the two renders equal, the comparisons below could not tell a new render from a stale
  // one.
  ASSERT_NE(solid, transparent);
  for (int round = 0; round < 3; ++round) {
    state.background = QrBackground::Transparent;
    state.refresh_texture(uploader);
    expect_invariants(state, uploader);
    EXPECT_EQ(state.color_image(), transparent);
    state.background = QrBackground::Solid;
    state.refresh_texture(uploader);
    expect_invariants(state, uploader);
    EXPECT_EQ(state.color_image(), solid);
  }
  // Upload 0 comes from generate, then each round adds a transparent and a solid one, so even
  // indexes are solid: round 0 gives 1 and 2, round 2 gives 5 and 6.
  for (std::size_t i = 0; i < uploader.images.size(); ++i) {
    EXPECT_EQ(uploader.images[i], labelprinter::to_image((i % 2 == 0 ? solid : transparent).view())) << i;
    EXPECT_EQ(uploader.live_at_upload[i], 0) << i;
  }
}

TEST(QrState, ClearForgetsEverythingButTheBackground) {
  FakeUploader uploader;
  QrState state;
  state.background = QrBackground::Transparent;
  state.generate(kPayload, uploader);
  ASSERT_EQ(uploader.live, 1);
  state.clear();
  expect_invariants(state, uploader);
  EXPECT_FALSE(state.payload);
  EXPECT_FALSE(state.texture);
  EXPECT_EQ(uploader.live, 0);
  EXPECT_EQ(state.background, QrBackground::Transparent);
  EXPECT_FALSE(state.color_image());
  EXPECT_FALSE(state.ready());

  // Texture and error exclude each other, so clearing the error needs a run of its own.
  state.generate(kTooLong, uploader);
  ASSERT_TRUE(state.error);
  state.clear();
  expect_invariants(state, uploader);
  EXPECT_FALSE(state.error);
}

TEST(QrState, KeptImageNeverOutlivesAChangeOfItsInputs) {
  // Fields are public: a change made without refresh_texture must not hand
  // out the image of the old payload or background.
  FakeUploader uploader;
  QrState state;
  state.generate(kPayload, uploader);
  state.background = QrBackground::Transparent;
  EXPECT_EQ(state.image(), nullptr);
  // image() offers just a kept image that matches the fields, while color_image() must give the
  // right pixels even when the kept ones are out of date.
  EXPECT_EQ(state.color_image(), expected_image(kPayload, QrBackground::Transparent));
  EXPECT_TRUE(state.ready());

  state.payload = "not a mailto link";
  EXPECT_EQ(state.image(), nullptr);
  EXPECT_FALSE(state.color_image());
  EXPECT_FALSE(state.ready());
}

TEST(QrState, DroppingTheStateFreesTheTexture) {
  FakeUploader uploader;
  {
    // The inner scope ends the state before the uploader, so the count can be read once the
    // state's destructor has run.
    QrState state;
    state.generate(kPayload, uploader);
    state.generate(kPayload + "x", uploader);
    EXPECT_EQ(uploader.live, 1);
  }
  EXPECT_EQ(uploader.live, 0);
  EXPECT_EQ(uploader.uploads, 2u);
}

}  // namespace
}  // namespace tovira
