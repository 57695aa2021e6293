// The contact fields' warnings and "What the finder sees": the note under a
// blank family e-mail, and the message the generated link opens, read back
// from the link (not from the form) in the window's shaped text, with a
// message to no one shown in amber.
#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "app/finder_preview.hpp"
#include "app_harness.hpp"
#include "mailto/mailto.hpp"

namespace tovira {
namespace {

using apptest::AppFrames;
using apptest::Frame;

constexpr std::string_view kNoEmailNote = "Without a family e-mail, the finder's message has no recipient.";

// The colours of everything drawn inside `rect` in the frame just rendered.
std::set<ImU32> colours_inside(const ImRect& rect) {
  std::set<ImU32> colours;
  const ImDrawData* data = ImGui::GetDrawData();
  for (const ImDrawList* list : data->CmdLists)
    for (const ImDrawVert& v : list->VtxBuffer)
      if (v.pos.x > rect.Min.x && v.pos.x < rect.Max.x && v.pos.y > rect.Min.y && v.pos.y < rect.Max.y)
        colours.insert(v.col);
  return colours;
}

// The leftmost and rightmost x of what the finder's message box draws in the
// row of `rect` (the box has a draw list of its own).
std::pair<float, float> drawn_span(const ImRect& rect) {
  std::pair<float, float> span{rect.Max.x, rect.Min.x};
  for (const ImGuiWindow* window : GImGui->Windows) {
    if (std::string_view(window->Name).find("finder_message") == std::string_view::npos) continue;
    for (const ImDrawVert& v : window->DrawList->VtxBuffer)
      if (v.pos.y >= rect.Min.y && v.pos.y <= rect.Max.y)
        span = {std::min(span.first, v.pos.x), std::max(span.second, v.pos.x)};
  }
  return span;
}

ImU32 amber() { return ImGui::ColorConvertFloat4ToU32(ui::readable(ui::kAmber)); }

class FinderView : public AppFrames {
 protected:
  void SetUp() override {
    AppFrames::SetUp();
    resize(1280, 2400);  // everything on screen
  }
  void fill_in(std::string email) {
    ChildInfo& info = app_->form.info;
    info.first_name = "Ana";
    info.last_name = "Lee";
    info.primary_phone = "555 123 4567";
    info.health_notes = "Peanuts\nInhaler";
    info.family_email = std::move(email);
  }
  // Frames until the text `key` reads `value` (the worker shapes in the background).
  Frame frames_until(const std::string& key, const std::string& value) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Frame f = frames();
    while (f.texts[key] != value && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      f = frames();
    }
    return f;
  }
};

// Ticking the phone for the label with no number to print says so, in amber
// under the checkbox, until there is one.
TEST_F(FinderView, ThePhoneForTheLabelAsksForANumberWhenThereIsNone) {
  const std::string note = "Fill in the primary phone number to print it on the label.";
  const struct {
    bool ticked;
    const char* phone;
    bool note;
  } cases[] = {{false, "", false}, {true, "", true}, {true, "call dad", true}, {true, "555 123 4567", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phone);
    app_->form.info.phone_on_label = c.ticked;
    app_->form.info.primary_phone = c.phone;
    const Frame f = frames();
    EXPECT_EQ(f.texts.at("label_phone_hint"), c.note ? note : "");
    ASSERT_EQ(f.rects.contains(note), c.note);
    if (c.note) {
      EXPECT_GT(f.centres.at(note).y, f.centres.at("Print a phone number on the label").y);
      EXPECT_LT(f.centres.at(note).y, f.centres.at("Alternate phone numbers").y);
      EXPECT_EQ(colours_inside(f.rects.at(note)), std::set{amber()});
    }
  }
}

TEST_F(FinderView, TheNoteUnderTheFamilyEmailShowsWhileItIsBlank) {
  const struct {
    const char* email;
    bool note;
  } cases[] = {{"", true}, {"  \t", true}, {"ana.lee@example.org", false}, {" x@y.org ", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.email);
    app_->form.info.family_email = c.email;
    const Frame f = frames();
    EXPECT_EQ(f.texts.at("family_email_note"), c.note ? kNoEmailNote : "");
    ASSERT_EQ(f.rects.contains(std::string(kNoEmailNote)), c.note);
    if (c.note) {
      // Under its own field, and amber as the window's other warnings.
      EXPECT_GT(f.centres.at(std::string(kNoEmailNote)).y, f.centres.at("Family e-mail").y);
      EXPECT_LT(f.centres.at(std::string(kNoEmailNote)).y, f.centres.at("Address").y);
      EXPECT_EQ(colours_inside(f.rects.at(std::string(kNoEmailNote))), std::set{amber()});
    }
  }
}

TEST_F(FinderView, ShowsTheMessageTheLinkOpensNotTheFormAsEdited) {
  Frame f = frames();
  EXPECT_FALSE(f.centres.contains("heading: What the finder sees"));  // no code, no message
  EXPECT_EQ(f.texts.at("finder_to"), "");

  fill_in("ana.lee@example.org");
  click("Generate QR Code");
  f = frames();
  ASSERT_TRUE(f.centres.contains("heading: What the finder sees"));
  EXPECT_EQ(f.texts.at("finder_to"), "ana.lee@example.org");
  EXPECT_TRUE(f.texts.at("finder_subject").starts_with("Ana Lee ")) << f.texts.at("finder_subject");
  EXPECT_EQ(f.texts.at("finder_body"), "Ana Lee\n\nNotes\nPeanuts\nInhaler\n(555) 123-4567\n");
  EXPECT_EQ(f.texts.at("finder_note"), "");
  // The lines as a mail app lists them, in that order, in the text colour.
  EXPECT_LT(f.centres.at("finder_to").y, f.centres.at("finder_subject").y);
  EXPECT_LT(f.centres.at("finder_subject").y, f.centres.at("finder_body 1").y);
  EXPECT_LT(f.centres.at("finder_body 1").y, f.centres.at("finder_body 6").y);
  EXPECT_EQ(colours_inside(f.rects.at("finder_to")), std::set{ImGui::GetColorU32(ImGuiCol_Text)});

  // Typing on changes the form, not the code: the view stays with the code.
  app_->form.info.first_name = "Bo";
  app_->form.info.family_email.clear();
  f = frames();
  EXPECT_EQ(f.texts.at("finder_to"), "ana.lee@example.org");
  EXPECT_TRUE(f.texts.at("finder_body").starts_with("Ana Lee\n"));
  click("Generate QR Code");
  f = frames();
  EXPECT_EQ(f.texts.at("finder_to"), "pd");
  EXPECT_TRUE(f.texts.at("finder_body").starts_with("Bo Lee\n"));

  click("Clear form");
  f = frames();
  EXPECT_FALSE(f.centres.contains("heading: What the finder sees"));
  EXPECT_EQ(f.texts.at("finder_body"), "");
}

TEST_F(FinderView, AMessageToNoOneShowsItsRecipientInAmberWithANote) {
  fill_in("");
  click("Generate QR Code");
  ASSERT_TRUE(app_->qr.payload && app_->qr.payload->starts_with("mailto:?to=pd&"));
  const Frame f = frames();
  EXPECT_EQ(f.texts.at("finder_to"), "pd");  // as the link has it
  EXPECT_EQ(f.texts.at("finder_note"), kNoRecipientNote);
  ASSERT_TRUE(f.rects.contains(std::string(kNoRecipientNote)));
  EXPECT_EQ(colours_inside(f.rects.at("finder_to")), std::set{amber()});
  EXPECT_EQ(colours_inside(f.rects.at(std::string(kNoRecipientNote))), std::set{amber()});
  EXPECT_NE(colours_inside(f.rects.at("finder_subject")), std::set{amber()});
}

TEST_F(FinderView, DecodesEachLinkOnceHoweverManyFramesShowIt) {
  fill_in("ana.lee@example.org");
  click("Generate QR Code");
  frames(30);
  EXPECT_EQ(app_->finder.decodes(), 1u);
  click("Generate QR Code");  // the same link again
  EXPECT_EQ(app_->finder.decodes(), 1u);
  app_->form.info.eyes = "brown";
  click("Generate QR Code");
  frames(10);
  EXPECT_EQ(app_->finder.decodes(), 2u);
}

TEST_F(FinderView, NamesInOtherScriptsAreDrawnShapedFromTheDecodedLink) {
  app_->form.info.first_name = "ليلى";
  app_->form.info.last_name = "حداد";
  app_->form.info.family_email = "layla@example.org";
  click("Generate QR Code");
  const Frame f = frames_until("shaped: finder_body 1", "line");
  EXPECT_EQ(f.texts.at("shaped: finder_body 1"), "line");
  EXPECT_EQ(f.texts.at("shaped: finder_subject"), "line");
  EXPECT_FALSE(f.texts.contains("shaped: finder_to"));  // plain Latin stays ImGui's
  EXPECT_TRUE(f.texts.at("finder_subject").starts_with("ليلى حداد ")) << f.texts.at("finder_subject");
  EXPECT_EQ(f.texts.at("finder_body"), "ليلى حداد\n");
  // A right-to-left line is set from the right edge, as a mail app sets it.
  const ImRect line = f.rects.at("finder_body 1");
  const auto [left, right] = drawn_span(line);
  EXPECT_GT(left, line.GetCenter().x);
  EXPECT_NEAR(right, line.Max.x, 4.0f);
}

// A note too long for the box is broken into lines, each shaped, none past
// the box's edge: the parent reads all of it.
TEST_F(FinderView, ALongShapedLineIsBrokenToFitTheBox) {
  std::string note;
  for (int i = 0; i < 8; ++i) note += "ليلى تحب القراءة والرسم ";
  app_->form.info.first_name = "Ana";
  app_->form.info.health_notes = note;
  click("Generate QR Code");
  // Body lines: the name, a blank line, "Notes", then the note.
  Frame f = frames_until("shaped: finder_body 4", "line");
  ASSERT_EQ(f.texts["shaped: finder_body 4"], "line");
  // The parts come back from the worker over a few frames.
  const float three_lines = 3 * ImGui::GetTextLineHeight();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (f.rects.at("finder_body 4").GetHeight() < three_lines && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    f = frames();
  }
  const ImRect line = f.rects.at("finder_body 4");
  EXPECT_GE(line.GetHeight(), three_lines) << "not broken into lines";
  // Within the line's rectangle, but for the image's clear pixel around the ink.
  const auto [left, right] = drawn_span(line);
  EXPECT_LE(right, line.Max.x + 2.0f);
  EXPECT_GE(left, line.Min.x - 2.0f);
}

TEST(FinderPreview, DecodesOnlyWhenTheLinkChanges) {
  FinderPreview preview;
  EXPECT_EQ(preview.message_for(std::nullopt), nullptr);
  const std::optional<std::string> link = "mailto:a%40b.org?subject=Hi%20there&body=one%0D%0Atwo";
  const FinderPreview::Message* first = preview.message_for(link);
  ASSERT_TRUE(first && *first);
  EXPECT_EQ((*first)->to, "a@b.org");
  EXPECT_EQ((*first)->subject, "Hi there");
  EXPECT_EQ((*first)->body_lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(preview.message_for(std::optional<std::string>(*link)), first);
  EXPECT_EQ(preview.decodes(), 1u);

  const FinderPreview::Message* broken = preview.message_for(std::string("mailto:?body=%G1"));
  ASSERT_TRUE(broken);
  EXPECT_FALSE(*broken);
  EXPECT_EQ(preview.decodes(), 2u);
  EXPECT_EQ(preview.message_for(std::nullopt), nullptr);
}

TEST(FinderPreview, OnlyARealAddressIsARecipient) {
  const struct {
    const char* to;
    bool real;
  } cases[] = {{"", false}, {"pd", false}, {"ana@example.org", true}, {"pd@example.org", true}};
  for (const auto& c : cases) EXPECT_EQ(has_real_recipient(FinderMessage{c.to, "", {}}), c.real) << c.to;
}

}  // namespace
}  // namespace tovira
