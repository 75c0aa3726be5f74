/*
 * Builds PDF documents from a list of image files. Both modes run the same round per image: post
 * progress, open the file, build its page, append it to a document. They differ in the document's
 * lifetime, which spans the whole list in one mode and a single round in the other, and so in when
 * it is saved. Work is sequential on the calling thread, and the first error ends the export.
 */
#include "pdf_export/images_to_pdf_export.h"

#include <sys/stat.h>

#include <fmt/format.h>

#include "image/open_image.h"
#include "pdf_export/context_error.h"
#include "pdf_export/pdf_file_save.h"
#include "pdf_export/pdf_image_page.h"
#include "runtime/progress_items.h"

namespace engine {
namespace {

constexpr uint32_t kOneDocument = 0;

bool is_directory(const std::string& path) {
  struct stat status {};
  // stat follows symbolic links, so a link to a folder counts as one; a path that can't be
  // examined counts as no folder.
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Opens the image and adds its page to the document.
std::expected<void, EngineError> add_image_page(PdfDocument& document, const std::string& path,
                                                const bridge::ImageToPdfParams& params) {
  auto image = open_image(path);
  // The image's path is put over the decoder's error here; errors from building the page go up as
  // they are.
  if (!image) return std::unexpected(error_in_context(fmt::format("打开 {}", path), std::move(image.error())));
  // The pixels are moved into the page builder, so image must not be used after this. The page
  // joins the document only through append_page, once it has been built.
  auto page = build_pdf_image_page(document, std::move(*image), params);
  if (!page) return std::unexpected(std::move(page.error()));
  document.append_page(*page);
  return {};
}

std::expected<void, EngineError> export_one_document(const std::vector<std::string>& image_paths,
                                                     const std::string& output, const bridge::ImageToPdfParams& params,
                                                     const PdfExportProgressFn& progress) {
  PdfDocument document = new_pdf_document(output);
  for (size_t i = 0; i < image_paths.size(); ++i) {
    // Posted before the work, so "3 of 5" means two pages are done. No further item follows the
    // last image.
    progress(i + 1, image_paths.size(), image_paths[i]);
    // Returning here discards the document in memory before save_pdf_document is reached.
    if (auto added = add_image_page(document, image_paths[i], params); !added) return added;
  }
  return save_pdf_document(document, output);
}

std::expected<void, EngineError> export_document_per_image(const std::vector<std::string>& image_paths,
                                                           const std::string& folder,
                                                           const bridge::ImageToPdfParams& params,
                                                           const PdfExportProgressFn& progress,
                                                           const PdfNameProbe& probe) {
  // Checked before the first progress item, so a wrong folder fails without any image being
  // opened.
  if (!is_directory(folder)) return std::unexpected(EngineError{fmt::format("输出路径不是目录: {}", folder), {}});
  for (size_t i = 0; i < image_paths.size(); ++i) {
    progress(i + 1, image_paths.size(), image_paths[i]);
    // The name is chosen after the previous round's save, so a probe that looks at the folder can
    // see documents already written, which matters when two images share a file name.
    const std::string path = choose_pdf_output_path(folder, image_paths[i], probe);
    PdfDocument document = new_pdf_document(path);
    if (auto added = add_image_page(document, image_paths[i], params); !added) return added;
    if (auto saved = save_pdf_document(document, path); !saved) return saved;
  }
  return {};
}

}  // namespace

std::expected<void, EngineError> export_images_to_pdf(const std::vector<std::string>& image_paths,
                                                      const std::string& output,
                                                      const bridge::ImageToPdfParams& params,
                                                      const PdfExportProgressFn& progress, const PdfNameProbe& probe) {
  if (image_paths.empty()) return std::unexpected(EngineError{"没有图片", {}});
  if (params.export_mode == kOneDocument) return export_one_document(image_paths, output, params, progress);
  return export_document_per_image(image_paths, output, params, progress, probe);
}

std::expected<void, EngineError> export_images_to_pdf_with_progress(const std::vector<std::string>& image_paths,
                                                                    const std::string& output,
                                                                    const bridge::ImageToPdfParams& params,
                                                                    ProgressSinkOf<bridge::ClusterProgress> progress) {
  // Capturing the sink by reference is enough, because the export calls post only before it
  // returns, while the parameter is still alive.
  const PdfExportProgressFn post = [&progress](uint64_t current, uint64_t total, std::string_view path) {
    emit_pdf_export_progress(progress, current, total, path);
  };
  return export_images_to_pdf(image_paths, output, params, post, system_pdf_name_probe());
}

}  // namespace engine
