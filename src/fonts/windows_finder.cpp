// Windows: first the Noto faces the script prefers (the same table as on
// Linux), then the fonts every Windows 10 and 11 installs, by script and
// language, looked up in the Windows font folder; then any Noto font there
// or in the user's own font folder, sans-serif before serif. Each
// candidate's character map is checked before it is named.
#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <hb-ot.h>
#include <hb.h>

#include "fonts/font_finder.hpp"
#include "labelprinter/path_text.hpp"
#include "script_families.hpp"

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
      {0xFF00, 0xFFEF, {L"YuGothR.ttc", L"msyh.ttc", L"msgothic.ttc"}},
      {0x0900, 0x0DFF, {L"Nirmala.ttf"}},  // Indic scripts
      {0x0E00, 0x0EFF, {L"LeelawUI.ttf", L"leelawad.ttf"}},  // Thai, Lao
      {0x1780, 0x17FF, {L"LeelawUI.ttf"}},
      {0x1F000, 0x1FAFF, {L"seguiemj.ttf", L"seguisym.ttf"}},
      {0x2190, 0x2BFF, {L"seguisym.ttf", L"seguiemj.ttf"}},
  };
  return table;
}

// Han by the language it is read in, as for the Noto CJK faces.
std::vector<const wchar_t*> han_files(std::string_view fontconfig_language) {
  if (fontconfig_language == "ja") return {L"YuGothR.ttc", L"meiryo.ttc", L"msgothic.ttc", L"msyh.ttc"};
  if (fontconfig_language == "ko") return {L"malgun.ttf", L"msyh.ttc"};
  if (fontconfig_language == "zh-tw" || fontconfig_language == "zh-hk")
    return {L"msjh.ttc", L"mingliub.ttc", L"msyh.ttc", L"YuGothR.ttc"};
  return {L"msyh.ttc", L"simsun.ttc", L"msjh.ttc", L"YuGothR.ttc"};
}

// The file names a Noto family ships under: "Noto Sans Arabic" in
// NotoSansArabic-Regular.ttf (or .otf); the CJK faces in one collection or
// one file per face.
std::vector<std::wstring> noto_file_names(std::string_view family) {
  std::wstring stem;
  for (const char c : family)
    if (c != ' ') stem += static_cast<wchar_t>(c);
  if (family.starts_with("Noto Sans CJK "))
    return {L"NotoSansCJK-Regular.ttc", stem + L"-Regular.otf"};
  return {stem + L"-Regular.ttf", stem + L"-Regular.otf", stem + L".ttf"};  // NotoColorEmoji.ttf has no style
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
  explicit WindowsFinder(std::vector<std::filesystem::path> folders)
      : folders_(std::move(folders)), language_(user_language()) {}
  WindowsFinder(const WindowsFinder&) = delete;
  WindowsFinder& operator=(const WindowsFinder&) = delete;
  ~WindowsFinder() override {
    for (auto& [path, faces] : fonts_)
      for (hb_font_t* font : faces)
        if (font != nullptr) hb_font_destroy(font);
  }

  std::optional<FontFile> font_for(char32_t c) const override {
    const char32_t one[] = {c};
    return font_for_cluster(FontRequest{std::u32string_view(one, 1), script_of(c), {}});
  }

  std::optional<FontFile> font_for_cluster(const FontRequest& request) const override {
    std::u32string wanted;
    for (const char32_t c : request.cluster)
      if (!is_default_ignorable(c)) wanted += c;
    if (wanted.empty()) return std::nullopt;
    const ScriptTag script = request.script != 0 ? request.script : script_of(request.cluster.front());
    const std::string language(request.language.empty() ? std::string_view(language_) : request.language);
    std::lock_guard lock(mutex_);
    Key key{wanted, script, language};
    if (const auto hit = cache_.find(key); hit != cache_.end()) return hit->second;
    std::optional<FontFile> found;
    for (const Candidate& candidate : candidates(wanted.front(), script, language)) {
      const int face = face_in(candidate, wanted);
      if (face >= 0) {
        found = FontFile{candidate.path, face};
        break;
      }
    }
    cache_.emplace(std::move(key), found);
    return found;
  }

 private:
  using Key = std::tuple<std::u32string, ScriptTag, std::string>;

  // A file to try; with a family, only the face of that family (collections).
  struct Candidate {
    std::filesystem::path path;
    std::string family;
  };

  std::vector<Candidate> candidates(char32_t c, ScriptTag script, const std::string& language) const {
    std::vector<Candidate> out;
    const auto add = [&](const std::wstring& name, const std::string& family) {
      for (const auto& folder : folders_) out.push_back({folder / name, family});
    };
    for (const std::string& family : preferred_families(script, language))
      for (const std::wstring& name : noto_file_names(family)) add(name, family);
    if (script == script_tag("Hani") || script == script_tag("Bopo"))
      for (const wchar_t* name : han_files(language_for_script(script, language))) add(name, {});
    for (const Script& s : scripts())
      if (c >= s.first && c <= s.last)
        for (const wchar_t* name : s.files) add(name, {});
    for (const wchar_t* name : kGeneral) add(name, {});
    for (const auto& noto : noto_files()) out.push_back({noto, {}});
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
    // Regular weights first, and sans-serif faces before serif and
    // monospace ones, as family_rank() orders families.
    const auto order = [](const std::filesystem::path& p) {
      const std::string name = labelprinter::path_to_utf8(p.filename());
      const int regular = name.find("Regular") != std::string::npos ? 0 : 1;
      return std::pair{family_rank(name.substr(0, name.find('-'))), regular};
    };
    std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) { return order(a) < order(b); });
    noto_ = std::move(found);
    return *noto_;
  }

  // The face of the candidate that maps every character, or -1: face 0, or
  // for a family the face of that name.
  int face_in(const Candidate& candidate, std::u32string_view wanted) const {
    const std::vector<hb_font_t*>& faces = faces_of(candidate.path);
    for (std::size_t i = 0; i < faces.size(); ++i) {
      if (faces[i] == nullptr) continue;
      if (candidate.family.empty() ? i > 0 : family_name(faces[i]) != candidate.family) continue;
      bool all = true;
      hb_codepoint_t glyph = 0;
      for (const char32_t c : wanted)
        all = all && hb_font_get_nominal_glyph(faces[i], static_cast<hb_codepoint_t>(c), &glyph);
      if (all) return static_cast<int>(i);
    }
    return -1;
  }

  static std::string family_name(hb_font_t* font) {
    hb_face_t* face = hb_font_get_face(font);
    char name[128];
    for (const hb_ot_name_id_t id : {HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY, HB_OT_NAME_ID_FONT_FAMILY}) {
      unsigned size = sizeof name;
      if (hb_ot_name_get_utf8(face, id, hb_language_from_string("en", -1), &size, name) > 0) return name;
    }
    return {};
  }

  // Every face of the file, mapped (null for one that does not parse); none
  // when the file is absent. By UTF-8 name: the user's font folder lies
  // below a user name that may hold any character.
  const std::vector<hb_font_t*>& faces_of(const std::filesystem::path& file) const {
    auto [it, inserted] = fonts_.try_emplace(file.wstring());
    if (!inserted) return it->second;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return it->second;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(labelprinter::path_to_utf8(file).c_str());
    if (blob == nullptr) return it->second;
    const unsigned count = std::max(1u, hb_face_count(blob));
    for (unsigned i = 0; i < count; ++i) {
      hb_face_t* face = hb_face_create(blob, i);
      it->second.push_back(hb_face_get_glyph_count(face) > 0 ? hb_font_create(face) : nullptr);
      hb_face_destroy(face);
    }
    hb_blob_destroy(blob);
    return it->second;
  }

  std::vector<std::filesystem::path> folders_;
  std::string language_;
  mutable std::mutex mutex_;
  mutable std::map<Key, std::optional<FontFile>> cache_;
  mutable std::map<std::wstring, std::vector<hb_font_t*>> fonts_;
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
