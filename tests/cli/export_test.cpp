// `export` writes the file the window's "Save" panel writes, under the name
// its dialog proposes, and the picture scans back to the record's link.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli_fixture.hpp"
#include "export/export_state.hpp"
#include "form/form_state.hpp"
#include "labelprinter/png.hpp"
#include "zbar_scan.hpp"

namespace tovira::cli {
namespace {

using testing::CliRun;
using testing::kDay;

std::string bytes_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Answers the window's save dialog with one path.
class ChosenPath final : public SaveDialog {
 public:
  explicit ChosenPath(std::filesystem::path path) : path_(std::move(path)) {}
  SaveDialogAnswer ask(std::string_view, std::string_view, std::string_view) override { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs with the test's folder as the current one, where default names go.
class CliExport : public CliRun {
 protected:
  void SetUp() override {
    CliRun::SetUp();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    CliRun::TearDown();
  }
  std::filesystem::path previous_;
};

TEST_F(CliExport, WritesTheWindowsFileUnderItsProposedNameAndItScansBackToTheLink) {
  const ChildInfo info = ana_lee();
  const auto record = save("ana.txt", info);
  const std::string link = build_uri(info, kDay);
  const auto [first, last] = label_name_parts(info);
  const struct {
    ExportedImage image;
    LabelPreset preset;
    std::string proposed;
  } cases[] = {
      {ExportedImage::QrCode, LabelPreset::Mm50x30, "ana-qr.png"},
      {ExportedImage::Sticker, LabelPreset::Mm50x30, "ana-sticker.png"},
      {ExportedImage::Label, LabelPreset::Mm50x30, "ana-label-50x30.png"},
      {ExportedImage::Label, LabelPreset::Mm40x30, "ana-label-40x30.png"},
      {ExportedImage::Label, LabelPreset::Mm50x70, "ana-label-50x70.png"},
      {ExportedImage::Label, LabelPreset::Mm40x40, "ana-label-40x40.png"},
      {ExportedImage::Label, LabelPreset::Mm25x25QrOnly, "ana-label-25x25.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.proposed);
    out_.str("");
    ASSERT_EQ(run_export(ExportCommand{record, c.image, c.preset, std::nullopt}, context()), kExitDone) << err_.str();
    EXPECT_EQ(out_.str(), saved_line(c.image, c.proposed) + "\n");
    EXPECT_EQ(qr_test::scan_qr_codes(dir_ / c.proposed), std::vector<std::string>{link});

    // The window's panel, given the same link, writes the same bytes.
    ExportState window;
    ChosenPath dialog(dir_ / "window.png");
    switch (c.image) {
      case ExportedImage::QrCode: window.save_qr_png(link, QrBackground::Solid, dialog); break;
      case ExportedImage::Sticker: window.save_sticker(link, QrBackground::Solid, dialog); break;
      case ExportedImage::Label: window.save_m2_label(link, QrBackground::Solid, first, last, c.preset, dialog); break;
    }
    ASSERT_FALSE(window.status_is_error) << window.status.value_or("");
    EXPECT_EQ(bytes_of(dir_ / c.proposed), bytes_of(dir_ / "window.png"));
  }
  EXPECT_EQ(err_.str(), "");
}

TEST_F(CliExport, OutNamesTheFileAndAFileItCannotWriteIsOneLine) {
  const auto record = save("ana.txt", ana_lee());
  const auto chosen = dir_ / "backpack.png";
  ASSERT_EQ(run_export(ExportCommand{record, ExportedImage::Sticker, LabelPreset::Mm50x30, chosen}, context()),
            kExitDone);
  EXPECT_EQ(qr_test::scan_qr_codes(chosen), std::vector<std::string>{build_uri(ana_lee(), kDay)});
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ana-sticker.png"));

  out_.str("");
  const auto not_png = dir_ / "backpack.jpg";
  EXPECT_EQ(run_export(ExportCommand{record, ExportedImage::QrCode, LabelPreset::Mm50x30, not_png}, context()),
            kExitFailed);
  EXPECT_EQ(out_.str(), "");
  EXPECT_TRUE(err_.str().starts_with("error: " + name_of(not_png) + ": ")) << err_.str();
  EXPECT_EQ(err_.str().find('\n'), err_.str().size() - 1) << err_.str();
  EXPECT_FALSE(std::filesystem::exists(not_png));
}

// Names the fonts cannot draw are saved as the window saves them, with its
// warning on standard error.
TEST_F(CliExport, TheLabelsWarningsGoToStandardError) {
  ChildInfo info = ana_lee();
  info.first_name = "\u0378";  // unassigned: no font draws it
  const auto record = save("unassigned.txt", info);
  const auto out = dir_ / "label.png";
  ASSERT_EQ(run_export(ExportCommand{record, ExportedImage::Label, LabelPreset::Mm50x30, out}, context()), kExitDone);
  EXPECT_EQ(out_.str(), saved_line(ExportedImage::Label, out) + "\n");
  const auto [first, last] = label_name_parts(info);
  const std::string warning = missing_font_warning(LabelPreset::Mm50x30, first, last);
  ASSERT_FALSE(warning.empty());
  EXPECT_EQ(err_.str(), "warning: " + name_of(out) + ": " + warning + "\n");
}

// Long health notes on the small label: some dense code the label check
// lets through (with its warning) does not read back from its dots. That
// one is refused in one line and no file is written; on the largest label
// the same record saves.
TEST_F(CliExport, ALabelWhoseCodeDoesNotReadBackIsNotSaved) {
  const auto out = dir_ / "label.png";
  bool refused = false;
  for (int sentences = 10; sentences <= 30 && !refused; ++sentences) {
    ChildInfo info = ana_lee();
    for (int i = 0; i < sentences; ++i) info.health_notes += "Peanut allergy, EpiPen in the front pocket; asthma. ";
    const auto record = save("notes.txt", info);
    err_.str("");
    out_.str("");
    if (run_export(ExportCommand{record, ExportedImage::Label, LabelPreset::Mm50x30, out}, context()) == kExitDone) {
      std::filesystem::remove(out);
      continue;
    }
    refused = true;
    SCOPED_TRACE(std::to_string(sentences) + " sentences");
    EXPECT_EQ(err_.str(), "error: " + name_of(out) +
                              ": This label's QR code did not read back as its link, so it was not saved; choose a "
                              "larger label or shorten the notes.\n");
    EXPECT_EQ(out_.str(), "");
    EXPECT_FALSE(std::filesystem::exists(out));
    ASSERT_EQ(run_export(ExportCommand{record, ExportedImage::Label, LabelPreset::Mm50x70, out}, context()), kExitDone)
        << err_.str();
    EXPECT_EQ(qr_test::scan_qr_codes(out), std::vector<std::string>{build_uri(info, kDay)});
  }
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace tovira::cli
