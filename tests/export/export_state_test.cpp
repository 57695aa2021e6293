/*
 * Drives the window's three save actions, QR code, sticker and M2 label, with a scripted dialog in
 * place of the system's. A table of expected texts lets most tests loop over the actions through
 * one helper, which passes the payload and dialog to an ExportState. The tests then look at what
 * the dialog was asked, the status line with its error flag, and the files in a temporary folder
 * made for each test. Images are checked by loading the PNG and comparing it with what the compose
 * functions return, and failures by showing that existing files and the folder are left as they
 * were.
 */
#include "export/export_state.hpp"
#include "fonts/font_finder.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "label/label_plan.hpp"
#include "label/sticker.hpp"
#include "labelprinter/path_text.hpp"
#include "qr/qr_image.hpp"
#include "labelprinter/png.hpp"

namespace tovira {
namespace {

namespace fs = std::filesystem;

// Optional because the save functions take an optional, where no value means that no code has been
// generated yet.
const std::optional<std::string> kPayload = "mailto:?to=pd&subject=Ana%20Lee%203%2F7%2F25&body=Ana%20Lee";

// Answers with a fixed path (or a cancel) and records what it was asked.
class FakeDialog final : public SaveDialog {
 public:
  // The answer takes three forms: a path to save to, nullopt for a cancel, or an unexpected string
  // with the reason the dialog failed.
  explicit FakeDialog(SaveDialogAnswer answer) : answer_(std::move(answer)) {}
  // Joins the three arguments with bars so that one comparison covers them all, for example
  // "tovira-qr.png|PNG image|png".
  SaveDialogAnswer ask(std::string_view proposed_name, std::string_view filter_name,
                       std::string_view extension) override {
    asked.push_back(std::string(proposed_name) + "|" + std::string(filter_name) + "|" + std::string(extension));
    return answer_;
  }
  // One entry for each time the dialog was opened; empty proves that it never was.
  std::vector<std::string> asked;

 private:
  SaveDialogAnswer answer_;
};

enum class Action { Qr, Sticker, Label };

// Calls the save function that belongs to the action. The preset reaches only the label, and the
// label's printed name is fixed as Ana Lee; child_name is separate and serves for the proposed
// file name.
void run(ExportState& state, Action action, const std::optional<std::string>& payload, SaveDialog& dialog,
         QrBackground background = QrBackground::Solid, LabelPreset preset = LabelPreset::Mm50x30,
         std::string_view child_name = {}) {
  switch (action) {
    case Action::Qr: return state.save_qr_png(payload, background, dialog, child_name);
    case Action::Sticker: return state.save_sticker(payload, background, dialog, child_name);
    case Action::Label: return state.save_m2_label(payload, background, "Ana", "Lee", preset, dialog, child_name);
  }
}

// The texts expected for one action. Both prefixes end in their separator, so a test gets the full
// status line by appending the path or the reason directly.
struct ActionTexts {
  Action action;
  const char* proposed;
  const char* missing_qr;
  const char* saved_prefix;
  const char* failed_prefix;
};
// TheDialogProposesTheChildsName pairs its own list with this one by index, so a change of order
// here must be made there too.
const ActionTexts kActions[] = {
    {Action::Qr, "tovira-qr.png", "Generate a QR code before saving.", "Saved QR code to ", "Could not save PNG: "},
    {Action::Sticker, "tovira-sticker.png", "Generate a QR code before exporting a sticker layout.",
     "Saved sticker layout to ", "Could not save sticker layout: "},
    {Action::Label, "tovira-m2-label.png", "Generate a QR code before exporting an M2 label layout.",
     "Saved M2 label layout to ", "Could not save M2 label layout: "},
};

// Opened in binary mode, because text mode on Windows would alter line endings and stop at some
// byte values. A file that cannot be opened gives an empty vector.
std::vector<char> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pixels-per-metre of the file's pHYs chunk, or 0 when it has none.
std::uint32_t phys_pixels_per_metre(const fs::path& path) {
  const std::vector<char> bytes = read_bytes(path);
  const std::string_view tag = "pHYs";
  const auto it = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
  // Four bytes of tag and four of value must be present before the loop below may read it[4] to
  // it[7].
  if (it == bytes.end() || bytes.end() - it < 8) return 0;
  std::uint32_t value = 0;
  // The horizontal resolution follows the tag with its highest byte first: 00 00 2E 23 gives 46 *
  // 256 + 35 = 11811. The cast matters where char is signed, since a byte of 0x80 or more would
  // otherwise be extended with ones and spoil the value.
  for (int i = 4; i < 8; ++i) value = (value << 8) | static_cast<unsigned char>(it[i]);
  return value;
}

// Gives each test a folder of its own, which the checks for an empty folder and for leftover files
// rely on.
class ExportSaving : public testing::Test {
 protected:
  void SetUp() override {
    // The random number keeps test processes that run at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("tovira-export-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ExportSaving, WithoutARenderableQrCodeNoDialogOpens) {
  // No payload and a payload that is not accepted for a code must look the same to the user: both
  // give the action's request to generate one first.
  const std::optional<std::string> payloads[] = {std::nullopt, std::string("https://example.com")};
  for (const ActionTexts& a : kActions) {
    for (const auto& payload : payloads) {
      ExportState state;
      // An earlier message that has to be replaced, so the check cannot pass on a status that was
      // left alone.
      state.status = "earlier";
      FakeDialog dialog(dir_ / "x.png");
      run(state, a.action, payload, dialog);
      EXPECT_EQ(state.status, a.missing_qr);
      EXPECT_TRUE(state.status_is_error);
      EXPECT_TRUE(dialog.asked.empty());
    }
  }
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(ExportSaving, SavesWithProposedNameAndReportsThePath) {
  for (const ActionTexts& a : kActions) {
    // Differs from the proposed name, as in "tovira-qr.png.chosen.PNG", so the status must report
    // the path that was answered and not the one suggested.
    const fs::path path = dir_ / (std::string(a.proposed) + ".chosen.PNG");  // upper-case extension is fine
    ExportState state;
    // Starts from a failure to show that a successful save replaces the message and also clears
    // the error flag.
    state.status = "Could not save PNG: earlier";
    state.status_is_error = true;
    FakeDialog dialog(path);
    run(state, a.action, kPayload, dialog);
    EXPECT_EQ(dialog.asked, std::vector<std::string>{std::string(a.proposed) + "|PNG image|png"});
    EXPECT_EQ(state.status, a.saved_prefix + path.string());
    EXPECT_FALSE(state.status_is_error);
    EXPECT_TRUE(labelprinter::load_png(path).has_value()) << a.proposed;
  }
}

TEST_F(ExportSaving, TheDialogProposesTheChildsName) {
  // In the order of kActions. The label's name carries its size, here from the 40x30 preset passed
  // below; without a child's name the proposal is "tovira-m2-label.png", with no size.
  const char* const proposed[] = {"mia-rose-qr.png", "mia-rose-sticker.png", "mia-rose-label-40x30.png"};
  for (std::size_t i = 0; i < std::size(kActions); ++i) {
    ExportState state;
    FakeDialog dialog(dir_ / proposed[i]);
    run(state, kActions[i].action, kPayload, dialog, QrBackground::Solid, LabelPreset::Mm40x30, "Mia Rose");
    EXPECT_EQ(dialog.asked, std::vector<std::string>{std::string(proposed[i]) + "|PNG image|png"});
  }
}

TEST_F(ExportSaving, SavedImagesHaveTheirSizesAndResolution) {
  // Both backgrounds are rendered because the QR file is compared with the transparent one and the
  // labels with the solid one.
  const QrImage qr = *render_qr(*kPayload, QrBackground::Transparent);
  const QrImage solid_qr = *render_qr(*kPayload, QrBackground::Solid);
  ExportState state;

  FakeDialog qr_dialog(dir_ / "qr.png");
  state.save_qr_png(kPayload, QrBackground::Transparent, qr_dialog);
  const auto qr_png = labelprinter::load_png(dir_ / "qr.png");
  ASSERT_TRUE(qr_png) << qr_png.error().display();
  EXPECT_EQ(*qr_png, color_image_to_rgba(qr));  // unscaled, light modules still transparent
  EXPECT_EQ(phys_pixels_per_metre(dir_ / "qr.png"), 0u);

  FakeDialog sticker_dialog(dir_ / "sticker.png");
  state.save_sticker(kPayload, QrBackground::Transparent, sticker_dialog);
  const auto sticker = labelprinter::load_png(dir_ / "sticker.png");
  ASSERT_TRUE(sticker) << sticker.error().display();
  // 3.5 by 2 inches at 300 dots per inch: 3.5 * 300 = 1050 and 2 * 300 = 600.
  EXPECT_EQ(std::pair(sticker->width, sticker->height), std::pair(1050u, 600u));
  // PNG stores dots per metre as a whole number: 300 / 0.0254 is about 11811.02, kept as 11811.
  EXPECT_EQ(phys_pixels_per_metre(dir_ / "sticker.png"), 11811u);  // 300 dpi

  for (LabelPreset preset : kAllLabelPresets) {
    // One name for every preset, so each save after the first also has to replace an existing
    // file.
    const fs::path path = dir_ / "label.png";
    FakeDialog dialog(path);
    state.save_m2_label(kPayload, QrBackground::Solid, "Ana", "Lee", preset, dialog);
    const auto label = labelprinter::load_png(path);
    ASSERT_TRUE(label) << label.error().display();
    EXPECT_EQ(std::pair(label->width, label->height), label_pixels(preset));
    EXPECT_EQ(*label, compose_m2_label(solid_qr, preset, "Ana", "Lee"));  // names in order, preset honoured
    EXPECT_EQ(phys_pixels_per_metre(path), 11811u);
  }
}

TEST_F(ExportSaving, LabelWithCharactersNoFontDrawsIsSavedAndTheStatusSaysWhatToInstall) {
  const fs::path path = dir_ / "label.png";
  // U+0378 is unassigned, so the warning is certain. The second name must be drawn without one,
  // which needs a font covering it to be found on the machine that runs the test.
  for (const auto& [first, warned] : {std::pair{"\u0378", true}, std::pair{"山田", false}}) {
    ExportState state;
    FakeDialog dialog(path);
    state.save_m2_label(kPayload, QrBackground::Solid, first, "Lee", LabelPreset::Mm50x30, dialog);
    ASSERT_TRUE(fs::exists(path));
    const std::string saved = "Saved M2 label layout to " + labelprinter::path_to_utf8(path);
    // The warning extends the saved line after a full stop and is not an error: the file exists
    // and the flag stays false.
    EXPECT_EQ(state.status, warned ? saved + ". " + fonts::missing_font_message(U"\u0378") : saved);
    EXPECT_FALSE(state.status_is_error);
  }
}

// With the phone asked for, the sticker carries the name and the phone, and
// a label that has no room for the phone says so after the saved line.
TEST_F(ExportSaving, PhoneLineReachesTheStickerAndTheLabelOrIsReportedMissing) {
  const QrImage qr = *render_qr(*kPayload, QrBackground::Solid);
  const std::string phone = "(503) 555-0199";
  ExportState state;
  FakeDialog sticker_dialog(dir_ / "sticker.png");
  // The empty braces are the child's name for the file proposal; the names and phone after them
  // are what the sticker prints.
  state.save_sticker(kPayload, QrBackground::Solid, sticker_dialog, {}, "Ana", "Lee", phone);
  const auto sticker = labelprinter::load_png(dir_ / "sticker.png");
  ASSERT_TRUE(sticker) << sticker.error().display();
  EXPECT_EQ(*sticker, compose_sticker(qr, "Ana", "Lee", phone));
  // Guards the comparison above: if compose_sticker ignored the name and phone, both sides would
  // be equal and prove nothing.
  EXPECT_NE(*sticker, compose_sticker(qr));
  EXPECT_EQ(state.status, "Saved sticker layout to " + labelprinter::path_to_utf8(dir_ / "sticker.png"));

  const std::string long_first = "Maximiliana-Josephina-Valentina-Theresia-Anna";
  // A short name on the largest label leaves room for the phone, while the long one on 50x30 does
  // not, which covers both outcomes.
  const struct {
    LabelPreset preset;
    std::string first;
    bool left_out;
  } cases[] = {{LabelPreset::Mm50x70, "Ana", false}, {LabelPreset::Mm50x30, long_first, true}};
  for (const auto& c : cases) {
    const fs::path path = dir_ / "label.png";
    FakeDialog dialog(path);
    state.save_m2_label(kPayload, QrBackground::Solid, c.first, "Oberndorfer-Schmidt", c.preset, dialog, {}, phone);
    const auto label = labelprinter::load_png(path);
    ASSERT_TRUE(label) << label.error().display();
    EXPECT_EQ(*label, compose_m2_label(qr, c.preset, c.first, "Oberndorfer-Schmidt", phone));
    // Planned from the same inputs as the save, so the expected notes come from the plan and do
    // not depend on which fonts are installed.
    const LabelPlan plan = plan_label(c.preset, qr.width, qr.height, c.first, "Oberndorfer-Schmidt", phone);
    // Stops here if a case no longer produces the outcome it was chosen for, since the status
    // check would then test something else.
    ASSERT_EQ(plan.phone_left_out, c.left_out) << display_text(c.preset);
    const std::string saved = "Saved M2 label layout to " + labelprinter::path_to_utf8(path);
    std::string notes;
    // The first note follows the path after a full stop and later ones after a space, so notes A
    // and B give "label.png. A B". The order of the three pointers is the order in the status
    // line.
    for (const std::string* note : {&plan.missing_fonts, &plan.small_name, &plan.phone_note})
      if (!note->empty()) notes += (notes.empty() ? ". " : " ") + *note;
    EXPECT_EQ(state.status, saved + notes) << display_text(c.preset);
    EXPECT_EQ(state.status->find("phone number does not fit") != std::string::npos, c.left_out);
  }
}

TEST_F(ExportSaving, CancelLeavesStatusAndFolderAlone) {
  for (const ActionTexts& a : kActions) {
    // Both values are tried, because a cancel has to keep the earlier flag and not merely leave it
    // false.
    for (bool is_error : {false, true}) {
      ExportState state;
      state.status = "Saved QR code to /somewhere.png";
      state.status_is_error = is_error;
      FakeDialog dialog(std::nullopt);
      run(state, a.action, kPayload, dialog);
      // The dialog did open once, so the unchanged status is the result of the cancel and not of a
      // save that stopped earlier.
      EXPECT_EQ(dialog.asked.size(), 1u);
      EXPECT_EQ(state.status, "Saved QR code to /somewhere.png");
      EXPECT_EQ(state.status_is_error, is_error);
    }
  }
  EXPECT_TRUE(fs::is_empty(dir_));
}

// A dialog that cannot be shown is not a Cancel: the user is told why.
TEST_F(ExportSaving, ADialogThatFailsGivesItsReasonAsAnError) {
  for (const ActionTexts& a : kActions) {
    ExportState state;
    state.status = "Saved QR code to /somewhere.png";
    FakeDialog dialog(std::unexpected(std::string("Class not registered")));
    run(state, a.action, kPayload, dialog);
    EXPECT_EQ(state.status, std::string(a.failed_prefix) + "Class not registered");
    EXPECT_TRUE(state.status_is_error);
  }
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(ExportSaving, NameWithoutPngExtensionFails) {
  for (const ActionTexts& a : kActions) {
    for (const char* name : {"layout.jpg", "layout", "layout.png.txt"}) {
      const fs::path path = dir_ / name;
      // Asks the PNG library itself for the reason, with the same path and a one-pixel image, so
      // the test pins how the status is put together and not the library's wording.
      const std::string reason = labelprinter::save_png(path, labelprinter::RgbaImage(1, 1)).error().message();
      ExportState state;
      FakeDialog dialog(path);
      run(state, a.action, kPayload, dialog);
      EXPECT_EQ(state.status, a.failed_prefix + reason) << name;
      EXPECT_TRUE(state.status_is_error);
      EXPECT_FALSE(fs::exists(path));
    }
  }
}

// The file library's refusal reaches the status line whole after the
// action's prefix, and the file stays as it was.
TEST_F(ExportSaving, AReadOnlyFileIsKeptAndTheStatusSaysWhy) {
  for (const ActionTexts& a : kActions) {
    const fs::path path = dir_ / a.proposed;
    { std::ofstream(path, std::ios::binary) << "old contents"; }
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ExportState state;
    FakeDialog dialog(path);
    run(state, a.action, kPayload, dialog);
    EXPECT_EQ(state.status, a.failed_prefix + labelprinter::path_to_utf8(path) +
                                " is read-only; save it under another name");
    EXPECT_TRUE(state.status_is_error);
    const std::vector<char> kept = read_bytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old contents");
    // Write permission has to come back before the removal, since Windows can refuse to delete a
    // read-only file.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    fs::remove(path);
  }
}

// File size limits stage a failing write; Windows has none.
#ifndef _WIN32
// Caps the size of files this process may write, so a save fails part way
// even when the tests run as root (who ignores folder permissions).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call returns an error that the save can report.
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    // Lowers only the soft limit. The hard one stays, so the destructor may raise the soft limit
    // again without special rights.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    // The limit goes back before the handler, so there is no moment when the low limit is in force
    // and the signal could end the test process.
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = SIG_DFL;
};

TEST_F(ExportSaving, FailedWriteKeepsTheExistingFile) {
  for (const ActionTexts& a : kActions) {
    const fs::path path = dir_ / a.proposed;
    { std::ofstream(path, std::ios::binary) << "old contents"; }
    ExportState state;
    FakeDialog dialog(path);
    {
      // Too small for the PNG, so its write is cut short. The limit holds for the whole process,
      // so the scope closes before the checks, whose own output to a file could otherwise fail.
      FileSizeLimit limit(64);
      run(state, a.action, kPayload, dialog);
    }
    ASSERT_TRUE(state.status.has_value());
    EXPECT_TRUE(state.status->starts_with(a.failed_prefix)) << *state.status;
    // The text of the reason is left open, and only its presence after the prefix is required.
    EXPECT_GT(state.status->size(), std::string_view(a.failed_prefix).size()) << "the reason is missing";
    EXPECT_TRUE(state.status_is_error);
    const std::vector<char> kept = read_bytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old contents");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    // Leaves the folder empty for the next action, whose count of one file would otherwise be too
    // high.
    fs::remove(path);
  }
}
#endif

TEST(ExportDescriptions, StickerAndLabelLines) {
  EXPECT_EQ(sticker_description(), "Sticker layout: 3.5\" x 2.0\" at 300 DPI with a 1.5\" QR code.");
  // Starts with the bracket that closes the size, so it joins directly onto "M2 label layout
  // (50×30 mm". The three presets with the name beside the code share it.
  const char* landscape = "): QR on the left and name rotated on the right at 300 DPI (matches Print label size).";
  struct Case {
    LabelPreset preset;
    std::string text;
  };
  const Case cases[] = {
      {LabelPreset::Mm50x30, std::string("M2 label layout (50\u00D730 mm") + landscape},
      {LabelPreset::Mm40x30, std::string("M2 label layout (40\u00D730 mm") + landscape},
      {LabelPreset::Mm50x70,
       "M2 label layout (50\u00D770 mm): name centered above a wide QR at 300 DPI (matches Print label size)."},
      {LabelPreset::Mm40x40,
       "M2 label layout (40\u00D740 mm): name on one line above the QR at 300 DPI (matches Print label size)."},
      {LabelPreset::Mm25x25QrOnly, std::string("M2 label layout (25\u00D725 mm") + landscape},
  };
  for (const Case& c : cases) EXPECT_EQ(label_layout_description(c.preset), c.text);
}

}  // namespace
}  // namespace tovira
