// One image as a PDF page: the document the images-to-PDF tool writes and the page of one image.
#pragma once

#include <expected>
#include <string>

#include "bridge/records/image_tools.h"
#include "image/decoded_image.h"
#include "pdf_export/pdf_document.h"
#include "runtime/engine_error.h"

namespace engine {

// What the tool's documents do to their images: JPEG at 85 for colour, at most 300 pixels per inch as drawn.
PdfImageSettings image_to_pdf_image_settings();

// An empty document titled after the file it is saved as (its name without the folder and the extension, as a
// reader shows it in its title bar), with the tool's image settings, created and modified now.
PdfDocument new_pdf_document(const std::string& output_path);

// The page of one decoded image for the page settings: the paper, the image fitted and centred within
// the margins, its pixels reduced to a longer side of at most 4096, passed through a 4:4:4 quality-90
// JPEG and added to the document's images. The caller appends the page.
// Errors: "图片尺寸无效", "JPEG 编码失败" over the encoder's error, "PDF 图像解码: {reader's error}", and
// the writer's own when it cannot store the image.
// The image is taken over so that its pixels can be reused.
std::expected<PdfPage, EngineError> build_pdf_image_page(PdfDocument& document, DecodedImage image,
                                                         const bridge::ImageToPdfParams& params);

}  // namespace engine
