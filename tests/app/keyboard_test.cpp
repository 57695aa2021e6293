// The window from the keyboard: Tab order across the form and the QR panel,
// the shortcuts, undoing "Clear form" and "New sibling", record files through
// the dialogs, and the label size remembered with the printer.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app_harness.hpp"
#include "mailto/mailto.hpp"
#include "print/last_printer.hpp"
#include "record/record_file.hpp"

namespace tovira {
namespace {

using namespace std::chrono_literals;
using apptest::AppFrames;
using apptest::Frame;

class Keyboard : public AppFrames {
 protected:
  void SetUp() override {
    AppFrames::SetUp();
    resize(1280, 2400);                                                // everything on screen
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;  // as the window sets it
  }

  Frame key(ImGuiKey k, ImGuiKey modifier = ImGuiKey_None) {
    ImGuiIO& io = ImGui::GetIO();
    if (modifier != ImGuiKey_None) io.AddKeyEvent(modifier, true);
    io.AddKeyEvent(k, true);
    io.AddKeyEvent(k, false);
    if (modifier != ImGuiKey_None) io.AddKeyEvent(modifier, false);
    return frames();
  }
  Frame ctrl(ImGuiKey k) { return key(k, ImGuiMod_Ctrl); }

  // The keys of the items Tab (or Shift+Tab) reaches, in order, up to and
  // including the first item met again.
  std::vector<std::string> tab_cycle(ImGuiKey modifier = ImGuiKey_None) {
    std::vector<std::string> seen;
    for (int i = 0; i < 80; ++i) {
      const Frame f = key(ImGuiKey_Tab, modifier);
      const auto it = f.texts.find("nav_focus");
      if (it == f.texts.end()) continue;  // an item the window does not name
      const bool again = std::find(seen.begin(), seen.end(), it->second) != seen.end();
      seen.push_back(it->second);
      if (again) break;
    }
    return seen;
  }

  static bool in_order(const std::vector<std::string>& seen, const std::vector<std::string>& wanted) {
    auto at = seen.begin();
    for (const std::string& w : wanted) {
      at = std::find(at, seen.end(), w);
      if (at == seen.end()) return false;
    }
    return true;
  }

  static std::string join(const std::vector<std::string>& keys) {
    std::string all;
    for (const std::string& k : keys) all += k + " | ";
    return all;
  }
};

TEST_F(Keyboard, TabReachesEveryPartInReadingOrderAndShiftTabGoesBack) {
  start_app();
  EXPECT_EQ(frames().texts["active_field"], "First name");  // typing can start at once
  ImGui::GetIO().AddInputCharactersUTF8("Ana");
  frames();
  ASSERT_EQ(app_->form.info.first_name, "Ana");
  app_->qr.generate(build_uri(app_->form.info), uploader_);  // the save buttons take part once there is a code

  const std::vector<std::string> forward = tab_cycle();
  EXPECT_TRUE(in_order(forward, {"Middle name",
                                 "Last name",
                                 "Family name first",
                                 "Nick name",
                                 "Gender",
                                 "dob",
                                 "Height (inches)",
                                 "Health considerations and notes",
                                 "Primary phone number",
                                 "Print a phone number on the label",
                                 "Alternate phone numbers",
                                 "Family e-mail",
                                 "Address",
                                 "City",
                                 "State",
                                 "Zip",
                                 "Generate QR Code",
                                 "Solid",
                                 "Transparent",
                                 "Mailto link",
                                 "Save QR as PNG",
                                 "Save sticker layout",
                                 "Save M2 label layout",
                                 "Scan for printers",
                                 "density",
                                 "m2_label_preset",
                                 "Open record\u2026",
                                 "Save record\u2026",
                                 "New sibling",
                                 "Clear form",
                                 "First name"}))
      << join(forward);
  // Straight from the last field of the form to the button.
  const auto zip = std::find(forward.begin(), forward.end(), "Zip");
  ASSERT_NE(zip, forward.end());
  EXPECT_EQ(*std::next(zip), "Generate QR Code") << join(forward);

  const std::vector<std::string> backward = tab_cycle(ImGuiMod_Shift);
  EXPECT_TRUE(in_order(backward, {"Clear form", "New sibling", "Save record\u2026", "Open record\u2026",
                                  "m2_label_preset", "Scan for printers", "Save QR as PNG", "Generate QR Code", "Zip",
                                  "State", "Middle name", "First name"}))
      << join(backward);
}

// Each checkbox sits between the fields it belongs with, and Space toggles
// the one the keyboard is on.
TEST_F(Keyboard, TabReachesTheCheckboxesAndSpaceTogglesThem) {
  const struct {
    const char* before;
    const char* checkbox;
    const char* after;
    bool ChildInfo::*value;
  } cases[] = {
      {"Last name", "Family name first", "Nick name", &ChildInfo::family_name_first},
      {"Primary phone number", "Print a phone number on the label", "Alternate phone numbers",
       &ChildInfo::phone_on_label},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.checkbox);
    click(c.before);
    Frame f = key(ImGuiKey_Tab);
    ASSERT_EQ(f.texts["nav_focus"], c.checkbox);
    EXPECT_EQ(f.texts["checkbox: " + std::string(c.checkbox)], "off");
    f = key(ImGuiKey_Space);
    EXPECT_TRUE(app_->form.info.*c.value);
    EXPECT_EQ(f.texts["checkbox: " + std::string(c.checkbox)], "on");
    key(ImGuiKey_Space);
    EXPECT_FALSE(app_->form.info.*c.value);
    EXPECT_EQ(key(ImGuiKey_Tab).texts["nav_focus"], c.after);
  }
  // The choice is the record's: it reaches the link (the name order).
  app_->form.info.first_name = "Minh Anh";
  app_->form.info.last_name = "NGUY\u1ec4N";
  click("Family name first");
  EXPECT_TRUE(app_->form.info.family_name_first);
  ctrl(ImGuiKey_Enter);
  ASSERT_TRUE(app_->qr.payload);
  EXPECT_TRUE(app_->qr.payload->starts_with("mailto:?to=pd&subject=NGUY%E1%BB%84N%20Minh%20Anh%20")) << *app_->qr.payload;
}

TEST_F(Keyboard, ShortcutsGenerateSaveAndPrintEvenFromATextField) {
  click("First name");
  ImGui::GetIO().AddInputCharactersUTF8("Mia");
  frames();
  ASSERT_EQ(app_->form.info.first_name, "Mia");

  ctrl(ImGuiKey_Enter);
  ASSERT_TRUE(app_->qr.payload);
  EXPECT_TRUE(app_->qr.payload->starts_with("mailto:?to=pd&subject=Mia%20"));

  ctrl(ImGuiKey_S);
  EXPECT_EQ(dialog_.asked, std::vector<std::string>{"mia-qr.png|PNG image|png"});

  // Printing needs a printer: none yet, so Ctrl+P does nothing.
  ctrl(ImGuiKey_P);
  EXPECT_EQ(app_->print.last_worker, PrintState::Worker::None);
  app_->print.selected = "usb:/nonexistent/tovira-test-port";
  ctrl(ImGuiKey_P);
  EXPECT_EQ(app_->print.last_worker, PrintState::Worker::Print);

  EXPECT_FALSE(app_->quit_requested());
  ctrl(ImGuiKey_Q);
  EXPECT_TRUE(app_->quit_requested());
}

// Enter alone presses the button the keyboard is on; with Ctrl it only
// generates, so a parent on "Clear form" does not clear the form by it.
TEST_F(Keyboard, CtrlEnterDoesNotAlsoPressTheFocusedButton) {
  app_->form.info.first_name = "Ana";
  frames();
  for (int i = 0; i < 40 && frames().texts["nav_focus"] != "Clear form"; ++i) key(ImGuiKey_Tab, ImGuiMod_Shift);
  ASSERT_EQ(frames().texts["nav_focus"], "Clear form");
  ImGuiIO& io = ImGui::GetIO();
  io.AddKeyEvent(ImGuiMod_Ctrl, true);
  io.AddKeyEvent(ImGuiKey_Enter, true);
  io.AddKeyEvent(ImGuiKey_Enter, false);
  io.AddKeyEvent(ImGuiMod_Ctrl, false);
  frames();
  EXPECT_EQ(app_->form.info.first_name, "Ana");
  EXPECT_TRUE(app_->qr.payload);
  key(ImGuiKey_Enter);
  EXPECT_EQ(app_->form.info.first_name, "");  // Enter alone does press it
}

TEST_F(Keyboard, ClearFormAndNewSiblingUndoWithCtrlZOrTheLink) {
  for (const char* button : {"Clear form", "New sibling"}) {
    SCOPED_TRACE(button);
    app_->form.info.first_name = "Ana";
    app_->form.info.primary_phone = "555 123 4567";
    app_->form.info.family_email = "lee@example.org";
    app_->form.info.family_name_first = true;
    app_->form.info.phone_on_label = true;
    click("Generate QR Code");
    const ChildInfo before = app_->form.info;
    const std::string payload = app_->qr.payload.value_or("");
    ASSERT_FALSE(payload.empty());

    click(button);
    ASSERT_NE(app_->form.info, before);
    Frame f = frames();
    EXPECT_TRUE(f.centres.contains("Undo"));
    ctrl(ImGuiKey_Z);
    EXPECT_EQ(app_->form.info, before);
    EXPECT_EQ(app_->qr.payload, payload);  // the code comes back too
    f = frames();
    EXPECT_FALSE(f.centres.contains("Undo"));
    EXPECT_EQ(f.texts["form_status"], "The form is back as it was.");

    // The link, a few seconds only; Ctrl+Z after that still works.
    click(button);
    click("Undo");
    EXPECT_EQ(app_->form.info, before);
    click(button);
    now_ += FormUndo::kLinkShownFor;
    f = frames();
    EXPECT_FALSE(f.centres.contains("Undo"));
    EXPECT_FALSE(app_->next_frame_due());
    ctrl(ImGuiKey_Z);
    EXPECT_EQ(app_->form.info, before);
  }
}

TEST_F(Keyboard, CtrlZNeverThrowsAwayWhatWasTypedSince) {
  app_->form.info.first_name = "Ana";
  click("Clear form");
  click("First name");
  ImGui::GetIO().AddInputCharactersUTF8("Bo");
  frames();
  key(ImGuiKey_Tab);  // on to the next field
  ctrl(ImGuiKey_Z);
  EXPECT_EQ(app_->form.info.first_name, "Bo");
  EXPECT_FALSE(frames().centres.contains("Undo"));
}

class RecordFiles : public Keyboard {
 protected:
  std::filesystem::path file(const std::string& name, const std::string& content) {
    const auto path = config_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
};

TEST_F(RecordFiles, SaveAskedForWritesTheRecordAndOpenBringsItBack) {
  app_->form.info.first_name = "Zoë";
  app_->form.info.health_notes = "Peanuts 🥜\nInhaler";
  const ChildInfo saved = app_->form.info;

  click("Save record\u2026");  // cancelled: nothing written
  EXPECT_EQ(dialog_.asked, std::vector<std::string>{"zoë-record.txt|Tovira QR record|txt"});
  EXPECT_TRUE(std::filesystem::is_empty(config_));
  EXPECT_EQ(app_->form_status, std::nullopt);

  const auto path = config_ / "zoe.txt";
  dialog_.answer = std::optional(path);
  click("Save record\u2026");
  EXPECT_EQ(open_record(path), saved);
  EXPECT_EQ(frames().texts["form_status"], "Saved the record to " + path.string());

  click("Clear form");
  open_dialog_.answer = std::optional(path);
  click("Open record\u2026");
  EXPECT_EQ(open_dialog_.asked.back(), "Tovira QR record|txt");
  EXPECT_EQ(app_->form.info, saved);
}

TEST_F(RecordFiles, AFileThatIsNoGoodRecordChangesNothingAndSaysWhy) {
  const struct {
    const char* what;
    std::string content;
    const char* message;
  } cases[] = {
      {"another format", "first_name: Ana\n", "This file is not a Tovira QR record."},
      {"a newer version", "tovira-qr-record 3\n", "This record was saved by a newer version of Tovira QR."},
      {"too large", std::string(kMaxRecordBytes + 1, 'x'), "This file is too large to be a Tovira QR record."},
      {"cut short", "tovira-qr-record 1\nfirst_name: Mia\n", nullptr},
  };
  app_->form.info.first_name = "Ana";
  click("Generate QR Code");
  const ChildInfo before = app_->form.info;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open_dialog_.answer = std::optional(file("bad.txt", c.content));
    click("Open record\u2026");
    EXPECT_EQ(app_->form.info, before);
    EXPECT_TRUE(app_->qr.payload);
    ASSERT_TRUE(app_->form_status);
    EXPECT_TRUE(app_->form_status->is_error);
    if (c.message) {
      EXPECT_EQ(app_->form_status->text, c.message);
    } else {
      EXPECT_TRUE(app_->form_status->text.starts_with("This record is damaged: ")) << app_->form_status->text;
    }
    EXPECT_EQ(app_->form_status->text.find('\n'), std::string::npos);  // one line
  }
  open_dialog_.answer = std::unexpected(std::string("no display"));
  click("Open record\u2026");
  EXPECT_EQ(app_->form_status->text, "Could not open the file: no display.");
  EXPECT_EQ(app_->form.info, before);
}

TEST_F(RecordFiles, OpeningOverARecordCanBeUndone) {
  ChildInfo other;
  other.first_name = "Mia";
  const auto path = config_ / "mia.txt";
  ASSERT_TRUE(save_record(path, other));
  app_->form.info.first_name = "Ana";
  const ChildInfo before = app_->form.info;
  open_dialog_.answer = std::optional(path);
  click("Open record\u2026");
  EXPECT_EQ(app_->form.info, other);
  ctrl(ImGuiKey_Z);
  EXPECT_EQ(app_->form.info, before);
}

// The roll in the remembered printer sets the label size the window starts with.
TEST_F(Keyboard, StartsWithTheLabelSizeOfTheRememberedPrinter) {
  EXPECT_EQ(app_->label.preset, LabelPreset::Mm50x30);
  write_remembered_printer({"usb:COM7", LabelPreset::Mm40x40}, config_ / "tovira-qr");
  start_app();
  EXPECT_EQ(app_->print.selected, "usb:COM7");
  EXPECT_EQ(app_->label.preset, LabelPreset::Mm40x40);
}

// A scan's outcome shows right below its button, in place of the "No printers
// found yet" line, not far down below the print button; a print's status
// stays by the print button. Either comes into view when it changes.
TEST_F(Keyboard, ScanAndPrintStatusesShowByTheirButtonsAndComeIntoView) {
  const std::string no_printers = "No Niimbot printers found. Connect USB-C or ensure Bluetooth is on.";
  Frame f = frames();
  const auto found = std::find_if(f.centres.begin(), f.centres.end(),
                                  [](const auto& entry) { return entry.first.starts_with("No printers found yet."); });
  ASSERT_NE(found, f.centres.end());
  const std::string hint = found->first;
  const float hint_y = found->second.y;

  app_->print.last_worker = PrintState::Worker::Scan;
  app_->print.status = PrintStatus::failed(no_printers);
  f = frames();
  ASSERT_TRUE(f.centres.contains(no_printers));
  EXPECT_FALSE(f.centres.contains(hint));
  EXPECT_NEAR(f.centres[no_printers].y, hint_y, 1.0f);
  EXPECT_LT(f.centres[no_printers].y, f.centres["Print to Niimbot M2"].y);

  // On a screen too short for the whole panel, the outcome scrolls into view
  // when it comes, however the column was scrolled.
  resize(1100, 720);
  app_->form.info.first_name = "Ana";
  click("Generate QR Code");
  app_->print.status = PrintStatus::failed("Scan cancelled.");
  f = frames();
  EXPECT_TRUE(f.centres.contains("Scan cancelled.")) << "not in view";
  resize(1280, 2400);

  // A print's outcome stays by the print button, below the hint.
  app_->print.last_worker = PrintState::Worker::Print;
  app_->print.status = PrintStatus::failed("Print failed: paper out");
  f = frames();
  EXPECT_TRUE(f.centres.contains(hint));
  EXPECT_GT(f.centres["Print failed: paper out"].y, f.centres["Print to Niimbot M2"].y);

  // On a short screen a print's progress comes into view with its Cancel
  // button: Ctrl+P prints from wherever the column is scrolled. A worker's
  // message brings one frame; the panel asks for the frames its scroll takes.
  resize(1100, 720);
  frames();
  const int asked = repaints_asked_;
  app_->print.status = PrintStatus::printing(2, 3);
  f = frame();  // the one a worker's message wakes
  EXPECT_GT(repaints_asked_, asked) << "no frame asked for the scroll";
  // Then a frame for each one asked, as the window's loop gives them.
  for (int given = asked; given < repaints_asked_ && given - asked < 10; ++given) f = frame();
  EXPECT_TRUE(f.centres.contains(PrintStatus::printing(2, 3).line())) << "not in view";
  EXPECT_TRUE(f.centres.contains("Cancel")) << "not in view";
  // Once in view it asks for no more frames: scrolling on is left to the user.
  const int settled = repaints_asked_;
  frames();
  EXPECT_EQ(repaints_asked_, settled);
}

}  // namespace
}  // namespace tovira
