/*
 * Makes and recognises names of one form; both functions work from the same prefix, length and
 * alphabet, so whatever the first makes the second accepts.
 */
#include "temporary_name.hpp"

#include <algorithm>
#include <random>

namespace labelprinter::file_detail {
namespace {

constexpr std::string_view kPrefix = ".tovira-";
constexpr std::size_t kLetters = 6;
constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

std::string temporary_name() {
  // random_device each time: a forked child must not repeat its parent's names.
  std::random_device random;
  // Both bounds are inclusive: 36 characters give indexes 0 to 35.
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string name(kPrefix);
  for (std::size_t i = 0; i < kLetters; ++i) name += kAlphabet[pick(random)];
  return name;
}

bool is_temporary_name(std::string_view name) {
  // The prefix has 8 characters, so only names of exactly 14 go on.
  if (name.size() != kPrefix.size() + kLetters || !name.starts_with(kPrefix)) return false;
  return std::ranges::all_of(name.substr(kPrefix.size()),
                             [](char c) { return kAlphabet.find(c) != std::string_view::npos; });
}

}  // namespace labelprinter::file_detail
