// Windows: the fonts every Windows 10 and 11 installs, by script, looked up
// in the Windows font folder; then any Noto font there or in the user's own
// font folder. Each candidate's character map is checked before it is named.
#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <hb.h>

#include "fonts/font_finder.hpp"
#include "labelprinter/path_text.hpp"

namespace tovira::fonts {

namespace {

struct Script {
  char32_t first;
  char32_t last;
  std::vector<const wchar_t*> files;
};

const std::vector<Script>& scripts() {
  static const std::vector<Script> table{
      {0x3040, 0x30FF, {L"YuGothR.ttc", L"msgothic.ttc", L"meiryo.ttc"}},  // kana
      {0x1100, 0x11FF, {L"malgun.ttf"}},
      {0xAC00, 0xD7FF, {L"malgun.ttf"}},
      {0x2E80, 0x9FFF, {L"YuGothR.ttc", L"msyh.ttc", L"msgothic.ttc", L"malgun.ttf"}},
      {0xF900, 0xFAFF, {L"YuGothR.ttc", L"msyh.ttc"}},
      {0xFF00, 0xFFEF, {L"YuGothR.ttc", L"msyh.ttc", L"msgothic.ttc"}},
      {0x20000, 0x3FFFF, {L"msyh.ttc", L"simsun.ttc"}},
      {0x0900, 0x0DFF, {L"Nirmala.ttf"}},  // Indic scripts
      {0x0E00, 0x0EFF, {L"LeelawUI.ttf", L"leelawad.ttf"}},  // Thai, Lao
      {0x1780, 0x17FF, {L"LeelawUI.ttf"}},
      {0x1F000, 0x1FAFF, {L"seguiemj.ttf", L"seguisym.ttf"}},
      {0x2190, 0x2BFF, {L"seguisym.ttf", L"seguiemj.ttf"}},
  };
  return table;
}

// Tried for every character after its script's own fonts.
constexpr const wchar_t* kGeneral[] = {L"segoeui.ttf", L"seguisym.ttf", L"seguiemj.ttf"};

std::filesystem::path known_folder(const wchar_t* variable, const wchar_t* below) {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(variable, buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return std::filesystem::path(buffer) / below;
}

class WindowsFinder final : public FontFinder {
 public:
  explicit WindowsFinder(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {}
  WindowsFinder(const WindowsFinder&) = delete;
  WindowsFinder& operator=(const WindowsFinder&) = delete;
  ~WindowsFinder() override {
    for (auto& [path, font] : fonts_)
      if (font != nullptr) hb_font_destroy(font);
  }

  std::optional<FontFile> font_for(char32_t c) const override {
    std::lock_guard lock(mutex_);
    if (const auto hit = cache_.find(c); hit != cache_.end()) return hit->second;
    std::optional<FontFile> found;
    for (const std::filesystem::path& file : candidates(c))
      if (has_glyph(file, c)) {
        found = FontFile{file, 0};
        break;
      }
    cache_.emplace(c, found);
    return found;
  }

 private:
  std::vector<std::filesystem::path> candidates(char32_t c) const {
    std::vector<std::filesystem::path> out;
    const auto add = [&](const wchar_t* name) {
      for (const auto& folder : folders_) out.push_back(folder / name);
    };
    for (const Script& s : scripts())
      if (c >= s.first && c <= s.last)
        for (const wchar_t* name : s.files) add(name);
    for (const wchar_t* name : kGeneral) add(name);
    for (const auto& noto : noto_files()) out.push_back(noto);
    return out;
  }

  // The Noto fonts installed alongside, regular weights first.
  const std::vector<std::filesystem::path>& noto_files() const {
    if (noto_) return *noto_;
    std::vector<std::filesystem::path> found;
    for (const auto& folder : folders_) {
      std::vector<std::filesystem::path> here;
      std::error_code error;
      for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::wstring name = it->path().filename().wstring();
        if (name.starts_with(L"Noto")) here.push_back(it->path());
      }
      // Sorted, so that the same folder always gives the same answer.
      std::sort(here.begin(), here.end());
      found.insert(found.end(), here.begin(), here.end());
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
      const bool ra = a.filename().wstring().find(L"Regular") != std::wstring::npos;
      const bool rb = b.filename().wstring().find(L"Regular") != std::wstring::npos;
      return ra && !rb;
    });
    noto_ = std::move(found);
    return *noto_;
  }

  bool has_glyph(const std::filesystem::path& file, char32_t c) const {
    auto [it, inserted] = fonts_.try_emplace(file.wstring(), nullptr);
    if (inserted) it->second = open_font(file);
    hb_codepoint_t glyph = 0;
    return it->second != nullptr && hb_font_get_nominal_glyph(it->second, static_cast<hb_codepoint_t>(c), &glyph);
  }

  // The first face of the file, mapped, or null. By UTF-8 name: the user's
  // font folder lies below a user name that may hold any character.
  static hb_font_t* open_font(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return nullptr;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(labelprinter::path_to_utf8(file).c_str());
    if (blob == nullptr) return nullptr;
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    hb_font_t* font = hb_face_get_glyph_count(face) > 0 ? hb_font_create(face) : nullptr;
    hb_face_destroy(face);
    return font;
  }

  std::vector<std::filesystem::path> folders_;
  mutable std::mutex mutex_;
  mutable std::unordered_map<char32_t, std::optional<FontFile>> cache_;
  mutable std::map<std::wstring, hb_font_t*> fonts_;
  mutable std::optional<std::vector<std::filesystem::path>> noto_;
};

}  // namespace

std::unique_ptr<FontFinder> make_folder_font_finder(std::vector<std::filesystem::path> folders) {
  return std::make_unique<WindowsFinder>(std::move(folders));
}

std::unique_ptr<FontFinder> make_system_font_finder() {
  std::vector<std::filesystem::path> folders;
  wchar_t windows[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  if (n > 0 && n < MAX_PATH) folders.push_back(std::filesystem::path(windows) / L"Fonts");
  if (auto user = known_folder(L"LOCALAPPDATA", L"Microsoft\\Windows\\Fonts"); !user.empty())
    folders.push_back(std::move(user));
  return make_folder_font_finder(std::move(folders));
}

}  // namespace tovira::fonts
