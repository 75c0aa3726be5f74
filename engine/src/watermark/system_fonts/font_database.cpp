#include "watermark/system_fonts/font_database.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "image/file_bytes.h"

namespace engine {
namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

template <class Equal>
bool has_family(const FontFace& face, std::string_view family, Equal equal) {
  return std::any_of(face.families.begin(), face.families.end(),
                     [&](const std::string& name) { return equal(name, family); });
}

// Lower ranks match better. A normal width prefers the nearest narrower width, then the nearest wider.
std::pair<int, int> width_rank(uint16_t wanted, uint16_t width) {
  if (width <= wanted) return {0, wanted - width};
  return {1, width - wanted};
}

// Upright wants upright, then oblique, then italic; slanted styles want their own kind first.
int style_rank(FontStyle wanted, FontStyle style) {
  if (style == wanted) return 0;
  if (wanted == FontStyle::normal) return style == FontStyle::oblique ? 1 : 2;
  return style == FontStyle::normal ? 2 : 1;
}

// Weights 400..500 look first upwards to 500, then lighter, then heavier; lighter weights look lighter
// first, heavier weights heavier first.
std::pair<int, int> weight_rank(uint16_t wanted, uint16_t weight) {
  const int w = wanted;
  const int v = weight;
  if (w >= 400 && w <= 500) {
    if (v >= w && v <= 500) return {0, v - w};
    if (v < w) return {1, w - v};
    return {2, v - w};
  }
  if (w < 400) return v <= w ? std::pair{0, w - v} : std::pair{1, v - w};
  return v >= w ? std::pair{0, v - w} : std::pair{1, w - v};
}

auto match_rank(const FontQuery& query, const FontFace& face) {
  return std::tuple{width_rank(query.width, face.width), style_rank(query.style, face.style),
                    weight_rank(query.weight, face.weight)};
}

}  // namespace

const FontFace* FontDatabase::best_match(const FontQuery& query) const {
  const auto exact = [](std::string_view a, std::string_view b) { return a == b; };
  const bool any_exact =
      std::any_of(faces_.begin(), faces_.end(), [&](const FontFace& f) { return has_family(f, query.family, exact); });
  const FontFace* best = nullptr;
  for (const FontFace& face : faces_) {
    const bool named = any_exact ? has_family(face, query.family, exact)
                                 : has_family(face, query.family, equal_ignoring_ascii_case);
    if (!named) continue;
    if (best == nullptr || match_rank(query, face) < match_rank(query, *best)) best = &face;
  }
  return best;
}

std::vector<std::string> FontDatabase::family_names() const {
  // std::string orders by unsigned bytes (char_traits<char>::compare), so Latin sorts before Chinese.
  std::set<std::string> names;
  for (const FontFace& face : faces_) {
    if (!face.families.empty()) names.insert(face.families.front());
  }
  return {names.begin(), names.end()};
}

std::optional<std::vector<uint8_t>> read_face_file(const FontFace& face) {
  auto bytes = read_file_bytes(face.path);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace engine
