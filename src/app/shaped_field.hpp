// Single-line inputs that show a name as it will print. ImGui draws text one
// character after another in typed order, which reads backwards in Hebrew,
// leaves Arabic unjoined and splits conjuncts and emoji sequences. So:
//   - while an input is not being edited, its text is drawn shaped (with
//     the label's own text drawing) in place of ImGui's;
//   - while it is being edited, the shaped line shows right under it;
//   - under it too, when no installed font draws some character, the
//     sentence that says so and what to install.
// Lines people read elsewhere (the finder's message) are drawn the same way.
// Text that reads as typed (plain Latin, say) is left to ImGui. Shaping and
// drawing run on a worker; until a text's image is back ImGui's own drawing
// shows. Images are kept per text and size and uploaded once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/shaped_line_image.hpp"
#include "app/work_queue.hpp"
#include "qr/texture.hpp"

namespace tovira::ui {

class ShapedFields {
 public:
  // The uploader must outlive this; request_repaint may be called from any
  // thread (the worker calls it when an image is ready).
  ShapedFields(TextureUploader& uploader, std::function<void()> request_repaint);

  // ImGui::InputText with the identity "##" + key, bound to `text`, drawn
  // shaped while not being edited; returns whether the text changed. The
  // input is the last item afterwards, as after ImGui::InputText.
  bool input_text(const std::string& key, std::string& text);

  // Under the input drawn with `key` in this frame: the shaped line while it
  // is being edited, and the missing-fonts sentence. Draws nothing for a
  // text that reads as typed and has every character drawn.
  void notes_below(const std::string& key);

  // A line of text people read (not an input) at the cursor, in the text
  // colour, wrapped at the region's edge: shaped when it does not read as
  // typed and its image is back (a right-to-left line set from the right
  // edge; a line too wide is broken and each part shaped on its own);
  // otherwise ImGui's text. The line is recorded as the item KEY, and
  // "shaped: KEY" as "line" while drawn shaped.
  void text_line(const std::string& key, const std::string& text);

  // How many images were uploaded so far (to check the cache).
  std::uint64_t uploads() const { return uploads_; }

 private:
  struct Entry {
    std::optional<LineImage> image;  // nullopt while the worker has it
    std::unique_ptr<Texture> texture;
    int last_used = 0;  // ImGui frame count
  };
  using Key = std::pair<std::string, float>;  // text, size in framebuffer pixels
  struct Job {
    std::string text;
    float size = 0;
  };
  struct Done {
    Key key;
    LineImage image;
  };
  struct Input {
    std::string text;
    bool editing = false;
  };

  // The entry for the text at the current font size, asked for when new.
  const Entry* look_up(const std::string& text);
  // text_line's parts: true when drawn shaped; `parts` bounds the breaking.
  bool draw_line(std::string_view text, int parts);
  void collect();

  TextureUploader& uploader_;
  std::map<Key, Entry> entries_;
  std::map<std::string, Input, std::less<>> inputs_;  // by key, as drawn this frame
  int collected_frame_ = -1;
  std::uint64_t uploads_ = 0;
  std::optional<TextFonts> fonts_;  // worker only, opened on its first job
  WorkQueue<Job, Done> queue_;      // last: its worker uses fonts_
};

}  // namespace tovira::ui
