// A PDF document as the bytes of a PDF 1.4 file.
#pragma once

#include <cstdint>
#include <vector>

#include "pdf_export/pdf_document.h"

namespace engine {

// Objects in this order: catalog, page tree, document information, then each page with its content
// stream, then each image; a classic cross-reference table and trailer close the file. Content streams
// are short and stay uncompressed; images carry their stored stream.
std::vector<uint8_t> serialise_pdf(const PdfDocument& document);

}  // namespace engine
