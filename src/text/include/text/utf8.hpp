// Decoding UTF-8 into Unicode scalar values. Text typed into the form is
// UTF-8, but nothing guarantees it is well formed, so every malformed
// sequence decodes to U+FFFD instead of failing or reading past the end.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace tovira {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// One decoded scalar value and the bytes it occupied (1 to 4, never 0).
// A malformed sequence gives U+FFFD and the length of its longest valid
// prefix (at least 1 byte), so decoding always advances and resynchronises
// at the next possible start byte. Overlong forms, surrogates (U+D800 to
// U+DFFF) and values above U+10FFFF are malformed.
struct Utf8Step {
  char32_t scalar = kReplacementCharacter;
  std::size_t length = 1;
  bool valid = false;
};

// Decodes the sequence that starts at `offset`; precondition offset < text.size().
Utf8Step decode_utf8_at(std::string_view text, std::size_t offset) noexcept;

// Appends the UTF-8 form of a scalar value (1 to 4 bytes); a surrogate or a
// value past U+10FFFF is appended as U+FFFD.
void append_utf8(std::string& out, char32_t c);

// A forward range over the scalar values of a UTF-8 text:
//   for (char32_t c : Utf8Scalars(text)) ...
// The iterator's offset() is the byte position of the current scalar.
class Utf8Scalars {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = char32_t;

    iterator() = default;
    iterator(std::string_view text, std::size_t offset) noexcept : text_(text), offset_(offset) { load(); }

    char32_t operator*() const noexcept { return step_.scalar; }
    iterator& operator++() noexcept {
      offset_ += step_.length;
      load();
      return *this;
    }
    iterator operator++(int) noexcept {
      iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) noexcept { return a.offset_ == b.offset_; }

    std::size_t offset() const noexcept { return offset_; }
    // Bytes taken by the current scalar and whether they were well formed.
    const Utf8Step& step() const noexcept { return step_; }

   private:
    void load() noexcept {
      if (offset_ < text_.size()) step_ = decode_utf8_at(text_, offset_);
    }
    std::string_view text_;
    std::size_t offset_ = 0;
    Utf8Step step_{};
  };

  explicit Utf8Scalars(std::string_view text) noexcept : text_(text) {}
  iterator begin() const noexcept { return iterator(text_, 0); }
  iterator end() const noexcept { return iterator(text_, text_.size()); }

 private:
  std::string_view text_;
};

}  // namespace tovira
