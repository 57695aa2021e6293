// A picture whose code does not read back as its link is not written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "codes.hpp"
#include "export/export_image.hpp"
#include "qr/qr_image.hpp"

namespace tovira {
namespace {

TEST(ExportReadBack, ASpoiltCodeIsNotSavedInAnyPicture) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("tovira-export-readback-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // The seed can be the same in two runs, and then so is the folder's name. Clearing it first
  // removes what an earlier run left, which the is_empty check below depends on.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto qr = render_qr(testing::link_of_length(300), QrBackground::Solid);
  ASSERT_TRUE(qr) << qr.error();
  // Made from the same code that saves without trouble, so the two attempts in each case differ
  // only in the picture of the code.
  const QrImage spoilt = testing::with_band_wiped(*qr);
  const struct {
    ExportLayout layout;
    std::string sentence;
  } cases[] = {
      {ExportLayout::label(LabelPreset::Mm50x70, "Ada", "Lee"),
       "This label's QR code did not read back as its link, so it was not saved; choose a larger label or shorten "
       "the notes."},
      {ExportLayout::sticker("Ada", "Lee", "(503) 555-0199"),
       "This sticker's QR code did not read back as its link, so it was not saved; shorten the notes."},
      {ExportLayout::of(ExportedImage::QrCode),
       "This QR code did not read back as its link, so it was not saved; shorten the notes."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sentence);
    const std::filesystem::path path = dir / "out.png";
    // The unspoilt code is saved, so the refusal below is the read-back's.
    ASSERT_TRUE(save_export_png(path, *qr, c.layout));
    // Takes the good file away, so that a file found after the second attempt could only come from
    // the spoilt code.
    std::filesystem::remove(path);

    const auto saved = save_export_png(path, spoilt, c.layout);
    ASSERT_FALSE(saved);
    // This flag marks a read-back refusal. For it, status_line leaves out the prefix it is given
    // and returns the sentence alone, which differs by layout: only the label's advises a larger
    // size.
    EXPECT_TRUE(saved.error().unreadable);
    EXPECT_EQ(saved.error().status_line("Could not save PNG"), c.sentence);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::is_empty(dir));  // no temporary left either
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tovira
