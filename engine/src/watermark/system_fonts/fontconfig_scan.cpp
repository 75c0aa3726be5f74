/*
 * Asks Fontconfig for font patterns and turns them into plain FontFace records. Both entry points
 * create a configuration of their own, either the system's or an empty one filled with given
 * folders, and pass it to list_faces, which reads and sorts the patterns. The records copy their
 * strings, so they stay valid after the Fontconfig objects are released.
 */
#include "watermark/system_fonts/fontconfig_scan.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kLogModule = "vexilo_ai_native::common::system_fonts";

// The deleters let the unique_ptr handles release Fontconfig objects on every return path.
struct ConfigRelease {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternRelease {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetRelease {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct FontSetRelease {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using ConfigHandle = std::unique_ptr<FcConfig, ConfigRelease>;

std::vector<std::string> family_names(FcPattern* pattern) {
  std::vector<std::string> families;
  FcChar8* name = nullptr;
  // A font may carry several family names; the loop asks for successive indices until Fontconfig
  // reports no match. The returned pointer belongs to the pattern, hence the copy.
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    families.emplace_back(reinterpret_cast<const char*>(name));
  }
  return families;
}

int integer_or(FcPattern* pattern, const char* object, int fallback) {
  int value = fallback;
  // The result can be ignored because Fontconfig writes the value only on a match, which leaves
  // the fallback in place otherwise.
  FcPatternGetInteger(pattern, object, 0, &value);
  return value;
}

// Fontconfig's weight scale (80 regular, 200 bold) onto the 100..900 scale.
uint16_t css_weight(FcPattern* pattern) {
  // A variable font may state a range, which reads neither as a double nor as an integer, so it
  // stays regular: 80 becomes 400.
  double weight = FC_WEIGHT_REGULAR;
  if (FcPatternGetDouble(pattern, FC_WEIGHT, 0, &weight) != FcResultMatch) {
    weight = integer_or(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  }
  const double css = std::round(FcWeightToOpenTypeDouble(weight));
  // Clamping before the cast keeps a negative conversion result from wrapping into a large weight.
  return static_cast<uint16_t>(std::min(1000.0, std::max(1.0, css)));
}

FontStyle style_of(FcPattern* pattern) {
  const int slant = integer_or(pattern, FC_SLANT, FC_SLANT_ROMAN);
  if (slant == FC_SLANT_ITALIC) return FontStyle::italic;
  if (slant == FC_SLANT_OBLIQUE) return FontStyle::oblique;
  return FontStyle::normal;
}

uint16_t width_of(FcPattern* pattern) {
  const int width = integer_or(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
  return static_cast<uint16_t>(std::min(1000, std::max(1, width)));
}

std::vector<FontFace> list_faces(FcConfig* config) {
  // An empty pattern matches every font; the object set names the properties each result carries,
  // and its argument list must end with a null pointer.
  std::unique_ptr<FcPattern, PatternRelease> everything(FcPatternCreate());
  std::unique_ptr<FcObjectSet, ObjectSetRelease> objects(
      FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FILE, FC_INDEX, nullptr));
  if (!everything || !objects) return {};
  std::unique_ptr<FcFontSet, FontSetRelease> fonts(FcFontList(config, everything.get(), objects.get()));
  if (!fonts) return {};
  std::vector<FontFace> faces;
  faces.reserve(static_cast<size_t>(fonts->nfont));
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* pattern = fonts->fonts[i];
    FcChar8* file = nullptr;
    // A face without a file could not be loaded later, so it is left out.
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) continue;
    faces.push_back(FontFace{family_names(pattern), css_weight(pattern), style_of(pattern), width_of(pattern),
                             reinterpret_cast<const char*>(file),
                             static_cast<uint32_t>(std::max(0, integer_or(pattern, FC_INDEX, 0)))});
  }
  // Fontconfig's own order follows its caches; a fixed order keeps ties between equal faces stable.
  std::stable_sort(faces.begin(), faces.end(), [](const FontFace& a, const FontFace& b) {
    return std::tie(a.path, a.index) < std::tie(b.path, b.index);
  });
  return faces;
}

}  // namespace

std::vector<FontFace> scan_installed_fonts() {
  // This returns a configuration owned by the caller and does not make it the process's current
  // one.
  ConfigHandle config(FcInitLoadConfigAndFonts());
  if (!config) {
    log_warn(kLogModule, "Fontconfig could not load its configuration: no installed fonts are known");
    return {};
  }
  return list_faces(config.get());
}

std::vector<FontFace> scan_font_folders(const std::vector<std::string>& folders) {
  // A new configuration knows no folders, so the system's fonts stay out of the result.
  ConfigHandle config(FcConfigCreate());
  if (!config) return {};
  for (const std::string& folder : folders) {
    // A folder that fails costs only a warning, and the remaining folders are still scanned.
    if (!FcConfigAppFontAddDir(config.get(), reinterpret_cast<const FcChar8*>(folder.c_str()))) {
      log_warn(kLogModule, "Fontconfig could not scan the font folder {}", folder);
    }
  }
  return list_faces(config.get());
}

}  // namespace engine
