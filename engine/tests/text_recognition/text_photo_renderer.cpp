/*
 * Draws lines of UTF-8 text onto a plain background and returns the result as tightly packed RGB
 * pixels. FreeType turns each character into a coverage bitmap, which is blended into an OpenCV
 * image at a pen position that moves along the line. Rotation comes next and blur last, so the
 * blur also softens the edges left by turning. FreeType failures are thrown as std::runtime_error,
 * and the owning pointers release the face and the library on the way out.
 */
#include "text_recognition/text_photo_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bridge/utf8.h"

namespace engine::testing {
namespace {

// The Simplified Chinese face of the collection.
constexpr FT_Long kSimplifiedChineseFace = 2;

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryCloser>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

// Pixels outside the image are skipped, so text may run over an edge.
void draw_glyph(cv::Mat& image, const FT_Bitmap& bitmap, int left, int top) {
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const int y = top + static_cast<int>(row);
    if (y < 0 || y >= image.rows) continue;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      const int x = left + static_cast<int>(column);
      if (x < 0 || x >= image.cols) continue;
      // Rows are pitch bytes apart, which can be more than the bitmap's width.
      const uint8_t coverage = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column];
      auto& pixel = image.at<cv::Vec3b>(y, x);
      // Blends towards grey level 20 by coverage: on a 255 background, coverage 0 keeps 255, 128
      // gives 127 + 10 = 137, and 255 gives 20.
      for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>(pixel[c] * (255 - coverage) / 255 + 20 * coverage / 255);
    }
  }
}

void draw_line(cv::Mat& image, FT_Face face, const TextLineSpec& line) {
  // A width of 0 tells FreeType to use the height for both directions.
  if (FT_Set_Pixel_Sizes(face, 0, line.pixel_size) != 0) throw std::runtime_error("FT_Set_Pixel_Sizes failed");
  int pen = static_cast<int>(line.left);
  for (size_t pos = 0; pos < line.text.size();) {
    const bridge::Utf8Step step = bridge::utf8_step(line.text, pos);
    // Moves by the bytes of the decoded character, not by one, since a Chinese character takes
    // several bytes in UTF-8.
    pos += step.length;
    if (FT_Load_Char(face, step.code_point, FT_LOAD_RENDER) != 0) throw std::runtime_error("FT_Load_Char failed");
    const FT_GlyphSlot glyph = face->glyph;
    // bitmap_top counts upwards from the baseline while image rows count downwards, hence the
    // subtraction.
    draw_glyph(image, glyph->bitmap, pen + glyph->bitmap_left, static_cast<int>(line.baseline) - glyph->bitmap_top);
    // The advance is in 64ths of a pixel; the shift drops the fraction, so 1000 moves the pen by
    // 15.
    pen += static_cast<int>(glyph->advance.x >> 6);
  }
}

}  // namespace

Rgb8Image render_text_photo(const TextPhotoSpec& spec) {
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) throw std::runtime_error("FT_Init_FreeType failed");
  const Library library(raw_library);
  FT_Face raw_face = nullptr;
  if (FT_New_Face(library.get(), kNotoSansCjk, kSimplifiedChineseFace, &raw_face) != 0) {
    throw std::runtime_error(std::string("cannot open ") + kNotoSansCjk);
  }
  // Declared after the library so that it is destroyed first; FT_Done_FreeType also discards open
  // faces, and the reverse order would free this one twice.
  const Face face(raw_face);

  cv::Mat image(static_cast<int>(spec.height), static_cast<int>(spec.width), CV_8UC3,
                cv::Scalar::all(spec.background));
  for (const TextLineSpec& line : spec.lines) draw_line(image, face.get(), line);
  if (spec.rotation_degrees != 0) {
    const cv::Point2f centre(static_cast<float>(spec.width) / 2, static_cast<float>(spec.height) / 2);
    cv::Mat turned;
    // The size stays the same, so corners turned out of the frame are cut off and the gaps take
    // the background colour.
    cv::warpAffine(image, turned, cv::getRotationMatrix2D(centre, spec.rotation_degrees, 1.0), image.size(),
                   cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(spec.background));
    image = turned;
  }
  // The zero size lets OpenCV derive the kernel from sigma.
  if (spec.blur_sigma > 0) cv::GaussianBlur(image, image, cv::Size(0, 0), spec.blur_sigma);

  Rgb8Image out{spec.width, spec.height, {}};
  out.pixels.resize(static_cast<size_t>(spec.width) * spec.height * 3);
  // Copied row by row because a cv::Mat may pad its rows, while the output has none. Text and
  // background are grey, so OpenCV's channel order makes no difference.
  for (int y = 0; y < image.rows; ++y) {
    std::copy_n(image.ptr<uint8_t>(y), static_cast<size_t>(image.cols) * 3,
                out.pixels.data() + static_cast<size_t>(y) * spec.width * 3);
  }
  return out;
}

}  // namespace engine::testing
