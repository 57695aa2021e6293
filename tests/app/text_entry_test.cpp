// Text typed into the form reaches the record exactly: input that arrives
// between two frames (a fast typist, a slow frame) keeps its order, and
// characters above U+FFFF are neither replaced nor dropped, typed or pasted.
#include <string>
#include <vector>

#include "app_harness.hpp"
#include "mailto/mailto.hpp"

namespace tovira {
namespace {

using apptest::AppFrames;

// What the GLFW backend queues for one key or character.
struct Input {
  enum Kind { Press, Release, Char } kind;
  ImGuiKey key = ImGuiKey_None;
  unsigned codepoint = 0;
};
Input press(ImGuiKey key) { return {Input::Press, key}; }
Input release(ImGuiKey key) { return {Input::Release, key}; }
Input typed(unsigned codepoint) { return {Input::Char, ImGuiKey_None, codepoint}; }

std::vector<Input> tap(ImGuiKey key) { return {press(key), release(key)}; }

class TextEntry : public AppFrames {
 protected:
  void SetUp() override {
    AppFrames::SetUp();
    resize(1280, 2400);  // the whole form on screen
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;  // as the window sets it
    io.ClipboardUserData = &clipboard_;
    io.GetClipboardTextFn = [](void* data) { return static_cast<std::string*>(data)->c_str(); };
    io.SetClipboardTextFn = [](void* data, const char* text) { *static_cast<std::string*>(data) = text; };
  }

  // Everything queued before one frame, then frames until it is all applied.
  void within_one_frame(const std::vector<Input>& inputs) {
    ImGuiIO& io = ImGui::GetIO();
    for (const Input& in : inputs) {
      if (in.kind == Input::Char)
        io.AddInputCharacter(in.codepoint);
      else
        io.AddKeyEvent(in.key, in.kind == Input::Press);
    }
    frames();
  }
  void type_text(const std::string& utf8) {
    ImGui::GetIO().AddInputCharactersUTF8(utf8.c_str());
    frames();
  }

  std::string clipboard_;
};

TEST_F(TextEntry, KeysWithinOneFrameKeepTheirOrder) {
  struct Case {
    const char* what;
    std::vector<Input> inputs;
    std::string first_name;
    std::string middle_name;
  };
  auto concat = [](std::vector<std::vector<Input>> parts) {
    std::vector<Input> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const Case cases[] = {
      {"two Backspace taps delete two characters", concat({tap(ImGuiKey_Backspace), tap(ImGuiKey_Backspace)}),
       "An", ""},
      {"three Backspace taps delete three",
       concat({tap(ImGuiKey_Backspace), tap(ImGuiKey_Backspace), tap(ImGuiKey_Backspace)}), "A", ""},
      {"Backspace then a letter replaces the last character", concat({tap(ImGuiKey_Backspace), {typed('e')}}),
       "Anne", ""},
      {"a letter then Backspace leaves the text as it was", concat({{typed('x')}, tap(ImGuiKey_Backspace)}),
       "Anni", ""},
      {"Tab then a letter goes into the next field", concat({tap(ImGuiKey_Tab), {typed('c')}}), "Anni", "c"},
  };
  for (const Case& c : cases) {
    app_->form.clear();
    click("First name");
    type_text("Anni");
    within_one_frame(c.inputs);
    EXPECT_EQ(app_->form.info.first_name, c.first_name) << c.what;
    EXPECT_EQ(app_->form.info.middle_name, c.middle_name) << c.what;
  }
  // A key pressed and released within one frame still acts: Home moved the
  // caret, so what is typed next goes to the front.
  app_->form.clear();
  click("First name");
  type_text("nni");
  within_one_frame(tap(ImGuiKey_Home));
  type_text("A");
  EXPECT_EQ(app_->form.info.first_name, "Anni");
}

TEST_F(TextEntry, CharactersAboveTheBasicPlaneReachTheLinkTypedAndPasted) {
  // U+1F95C PEANUTS and U+20BB7, a CJK name character outside the BMP.
  const std::string peanut = "\xF0\x9F\xA5\x9C";
  const std::string cjk = "\xF0\xA0\xAE\xB7";

  app_->form.info.first_name = "Ana";
  click("Health considerations and notes");
  // Typed: one character callback per code point, as GLFW delivers them.
  within_one_frame({typed('P'), typed(0x1F95C), typed(' '), typed(0x20BB7)});
  EXPECT_EQ(app_->form.info.health_notes, "P" + peanut + " " + cjk);

  // Pasted: Ctrl+V with the clipboard holding the same text.
  clipboard_ = " / " + peanut + cjk;
  within_one_frame({press(ImGuiMod_Ctrl), press(ImGuiKey_LeftCtrl), press(ImGuiKey_V), release(ImGuiKey_V),
                    release(ImGuiKey_LeftCtrl), release(ImGuiMod_Ctrl)});
  EXPECT_EQ(app_->form.info.health_notes, "P" + peanut + " " + cjk + " / " + peanut + cjk);

  const std::string uri = build_uri(app_->form.info);
  EXPECT_NE(uri.find("P%F0%9F%A5%9C%20%F0%A0%AE%B7%20%2F%20%F0%9F%A5%9C%F0%A0%AE%B7"), std::string::npos) << uri;
  EXPECT_EQ(uri.find("%EF%BF%BD"), std::string::npos) << uri;  // no replacement character
}

}  // namespace
}  // namespace tovira
