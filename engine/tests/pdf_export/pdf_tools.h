// The outside PDF tools the tests check written files with: qpdf for structure and stream data, poppler's
// pdfimages, pdfinfo and pdftoppm for the stored images, the page sizes and the rendered pages. They are
// looked up on PATH; a missing tool fails the calling test with the package to install.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/rgb8_image.h"

namespace engine::testing {

struct ToolRun {
  int exit_code = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the program found on PATH with the arguments, no shell in between; a program that is not on PATH
// fails the test (and the run comes back with exit code -1).
ToolRun run_tool(const std::vector<std::string>& argv);

// `qpdf --check`: exit code 0 and no warnings when the file is sound.
ToolRun qpdf_check(const std::string& pdf);

// One row of `pdfimages -list`.
struct PdfListedImage {
  uint32_t page = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::string colour;    // "rgb", "gray", ...
  uint32_t components = 0;
  std::string encoding;  // "jpeg", "image" (any other filter), ...
  uint32_t object = 0;
};
std::vector<PdfListedImage> list_pdf_images(const std::string& pdf);

// The stream of an object decoded through its filters by qpdf.
std::vector<uint8_t> decoded_stream(const std::string& pdf, uint32_t object);

// Page sizes in points from pdfinfo, width and height, for every page.
struct PdfPageSize {
  double width = 0;
  double height = 0;
};
std::vector<PdfPageSize> pdf_page_sizes(const std::string& pdf);

// One field of the document's information as pdfinfo prints it ("Title", "CreationDate", ...), dates in
// ISO 8601; empty when it is not there.
std::string pdf_info_field(const std::string& pdf, std::string_view field);

// One page rendered by pdftoppm at `dpi` (72: one pixel per point).
Rgb8Image render_pdf_page(const std::string& pdf, uint32_t page, uint32_t dpi = 72);

}  // namespace engine::testing
