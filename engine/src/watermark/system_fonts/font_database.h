// The installed font faces and the choice of the face that best answers a query.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "watermark/system_fonts/font_face.h"

namespace engine {

class FontDatabase {
 public:
  explicit FontDatabase(std::vector<FontFace> faces) : faces_(std::move(faces)) {}

  const std::vector<FontFace>& faces() const { return faces_; }

  // Among the faces of the family (the exact name, else the name compared without regard to ASCII
  // case): the nearest width, then the nearest style, then the nearest weight by the usual font
  // matching order; the earlier face on a tie. Null when no face has the family.
  const FontFace* best_match(const FontQuery& query) const;

  // The first family name of every face, each once, in ascending byte order.
  std::vector<std::string> family_names() const;

 private:
  std::vector<FontFace> faces_;
};

// The whole font file that holds the face; none when it cannot be read.
std::optional<std::vector<uint8_t>> read_face_file(const FontFace& face);

}  // namespace engine
