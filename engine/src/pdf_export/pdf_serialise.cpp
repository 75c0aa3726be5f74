/*
 * Lays a document out as numbered PDF objects in one byte buffer and closes it with the table of
 * their offsets. Object numbers are computed from page and image positions, not handed out while
 * writing, so a page can refer to an image that comes later in the file. The builder notes each
 * object's offset as it begins, and finishing turns these notes into the cross-reference table.
 * The numbering functions, the object count and the writing loops must therefore agree: each
 * number from 1 to the count is written once.
 */
#include "pdf_export/pdf_serialise.h"

#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "pdf_export/pdf_page_geometry.h"
#include "pdf_export/pdf_syntax.h"

namespace engine {
namespace {

constexpr uint32_t kCatalog = 1;
constexpr uint32_t kPageTree = 2;
constexpr uint32_t kInfo = 3;
// Follows the three fixed objects above; a further fixed object would have to move this start.
constexpr uint32_t kFirstPageObject = 4;

// The file's bytes and the offset of every object, for the cross-reference table.
class PdfFileBuilder {
 public:
  // One slot more than there are objects, because entry 0 of the table is the head of the free
  // list and not an object.
  explicit PdfFileBuilder(uint32_t object_count) : offsets_(object_count + 1, 0) {
    // The binary comment tells transfer tools that the file holds 8-bit data.
    append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  }

  void object(uint32_t number, std::string_view body) {
    begin(number);
    append(body);
    append("\nendobj\n");
  }

  // The dictionary must already state the data's exact length; the line breaks around the data are
  // not part of it.
  void stream_object(uint32_t number, std::string_view dictionary, std::span<const uint8_t> data) {
    begin(number);
    append(dictionary);
    append("\nstream\n");
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    append("\nendstream\nendobj\n");
  }

  // Callable only on an rvalue, since it gives the buffer away and ends the builder's use.
  std::vector<uint8_t> finish(uint32_t root, uint32_t info) && {
    // Taken before the table is appended, as startxref must point at the word "xref".
    const size_t xref_offset = bytes_.size();
    append(fmt::format("xref\n0 {}\n0000000000 65535 f \n", offsets_.size()));
    // Each entry must be exactly 20 bytes, as readers find entries by position: ten digits, a
    // space, five digits, a space, the letter, then a space and a line feed.
    for (size_t i = 1; i < offsets_.size(); ++i) append(fmt::format("{:010} 00000 n \n", offsets_[i]));
    append(fmt::format("trailer\n<< /Size {} /Root {} 0 R /Info {} 0 R >>\nstartxref\n{}\n%%EOF\n", offsets_.size(),
                       root, info, xref_offset));
    return std::move(bytes_);
  }

 private:
  void begin(uint32_t number) {
    // The offset is that of the object's "N 0 obj" line, so it is noted before anything is
    // appended. A number beyond the count throws.
    offsets_.at(number) = bytes_.size();
    append(fmt::format("{} 0 obj\n", number));
  }
  void append(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }

  std::vector<uint8_t> bytes_;
  std::vector<size_t> offsets_;
};

// Object numbers: catalog, page tree and information first, then page and content pairs, then images.
uint32_t page_object(size_t page) { return kFirstPageObject + 2 * static_cast<uint32_t>(page); }
// Images start after two objects per page: with two pages the first image is 4 + 4 + 0 = 8.
uint32_t image_object(const PdfDocument& document, size_t image) {
  return kFirstPageObject + 2 * static_cast<uint32_t>(document.pages().size()) + static_cast<uint32_t>(image);
}
// Used in both the page's resources and its content stream, which must agree on the name.
std::string image_name(size_t image) { return fmt::format("Im{}", image + 1); }

std::string page_tree(const PdfDocument& document) {
  std::string kids;
  for (size_t i = 0; i < document.pages().size(); ++i) kids += fmt::format("{} 0 R ", page_object(i));
  return fmt::format("<< /Type /Pages /Kids [ {}] /Count {} >>", kids, document.pages().size());
}

std::string information(const PdfDocument& document) {
  return fmt::format("<< /Title {} /CreationDate {} /ModDate {} >>", pdf_text_string(document.title()),
                     pdf_text_string(pdf_date(document.creation_date)),
                     pdf_text_string(pdf_date(document.modification_date)));
}

// Millimetres become points here. The content stream is the object numbered right after its page.
std::string page_dictionary(const PdfDocument& document, size_t index) {
  const PdfPage& page = document.pages()[index];
  return fmt::format(
      "<< /Type /Page /Parent {} 0 R /MediaBox [0 0 {} {}] /Resources << /XObject << /{} {} 0 R >> >> "
      "/Contents {} 0 R >>",
      kPageTree, pdf_number(page.width_mm * kPdfPointsPerMm), pdf_number(page.height_mm * kPdfPointsPerMm),
      image_name(page.drawing.image), image_object(document, page.drawing.image), page_object(index) + 1);
}

// One pixel of the image as added is one point, times the drawing's scale.
std::string page_content(const PdfDocument& document, const PdfImageDrawing& drawing) {
  const PdfImageResource& image = document.images().at(drawing.image);
  // An image is painted into a unit square, so the matrix carries the full drawn size. It uses the
  // size as added, not the stored one, so a reduction in storage leaves the drawing unchanged:
  // 4096 pixels at scale 0.14533 span about 595.28 points even when fewer are stored.
  return fmt::format("q {} 0 0 {} {} {} cm /{} Do Q\n", pdf_number(image.width * drawing.scale),
                     pdf_number(image.height * drawing.scale), pdf_number(drawing.x), pdf_number(drawing.y),
                     image_name(drawing.image));
}

// Width and height are those of the stored pixels, since they must match the data in the stream.
std::string image_dictionary(const PdfStoredImage& image) {
  return fmt::format(
      "<< /Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace /{} /BitsPerComponent 8 "
      "/Filter /{} /Length {} >>",
      image.width, image.height, image.colour == PdfColourSpace::Grey ? "DeviceGray" : "DeviceRGB",
      image.filter == PdfImageFilter::Dct ? "DCTDecode" : "LZWDecode", image.data.size());
}

// A view without a copy; the text must live until the stream is written.
std::span<const uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::vector<uint8_t> serialise_pdf(const PdfDocument& document) {
  const size_t page_count = document.pages().size();
  // The number one past the last image, less one, is the object count: two pages and two images
  // give 4 + 4 + 2 - 1 = 9.
  PdfFileBuilder file(image_object(document, document.images().size()) - 1);
  file.object(kCatalog, fmt::format("<< /Type /Catalog /Pages {} 0 R >>", kPageTree));
  file.object(kPageTree, page_tree(document));
  file.object(kInfo, information(document));
  for (size_t i = 0; i < page_count; ++i) {
    file.object(page_object(i), page_dictionary(document, i));
    const std::string content = page_content(document, document.pages()[i].drawing);
    file.stream_object(page_object(i) + 1, fmt::format("<< /Length {} >>", content.size()), as_bytes(content));
  }
  // Walks the images rather than the pages, so an image is written once however many pages draw
  // it.
  for (size_t i = 0; i < document.images().size(); ++i) {
    const PdfStoredImage& stored = document.images()[i].stored;
    file.stream_object(image_object(document, i), image_dictionary(stored), stored.data);
  }
  return std::move(file).finish(kCatalog, kInfo);
}

}  // namespace engine
