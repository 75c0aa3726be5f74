// The images-to-PDF export: all images as the pages of one document, or one document per image.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/records/cluster.h"
#include "bridge/records/image_tools.h"
#include "pdf_export/pdf_output_name.h"
#include "runtime/engine_error.h"
#include "runtime/progress_sink.h"

namespace engine {

// Called before each image is opened: its number from 1, the number of images, its path.
using PdfExportProgressFn = std::function<void(uint64_t current, uint64_t total, std::string_view path)>;

// export_mode 0 writes one document with a page per image, in list order, to `output` once every image
// has been read, so a failure leaves no file. Any other mode writes one document per image into the
// folder `output` (named by choose_pdf_output_path); a failure keeps the documents written before it.
// Errors: "没有图片", "输出路径不是目录: {output}", "打开 {path}" over the decoder's error, and those of
// build_pdf_image_page and save_pdf_document.
std::expected<void, EngineError> export_images_to_pdf(const std::vector<std::string>& image_paths,
                                                      const std::string& output,
                                                      const bridge::ImageToPdfParams& params,
                                                      const PdfExportProgressFn& progress, const PdfNameProbe& probe);

// Bridge function exportImagesToPdfWithProgress: export_images_to_pdf with "image_to_pdf" progress items
// posted to the stream and the system's file names.
std::expected<void, EngineError> export_images_to_pdf_with_progress(const std::vector<std::string>& image_paths,
                                                                    const std::string& output,
                                                                    const bridge::ImageToPdfParams& params,
                                                                    ProgressSinkOf<bridge::ClusterProgress> progress);

}  // namespace engine
