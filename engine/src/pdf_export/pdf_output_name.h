// The file names of one-PDF-per-image exports: the image's stem with ".pdf", numbered when taken.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The file system as the name choice sees it; tests put their own in.
struct PdfNameProbe {
  std::function<bool(const std::string& path)> exists;
  std::function<int64_t()> now_ms;
};

// exists: a status query following links, any failure counting as absent; now_ms: the system clock.
PdfNameProbe system_pdf_name_probe();

// The path's components: "/" for a root, then the names between slashes, empty names and "." dropped
// (a leading "." of a relative path is kept).
std::vector<std::string_view> path_components(std::string_view path);

// The file name without its last extension; "image" when the path names no file (a root, or a last
// component "..") or the stem is not UTF-8. A name whose only dot leads it keeps the whole name.
std::string pdf_output_stem(std::string_view image_path);

// "{stem}.pdf", then "{stem}_1.pdf" … "{stem}_100000.pdf" in the folder: the first that does not exist and
// is not the image itself; after those, "{stem}_{now_ms}.pdf" unchecked.
std::string choose_pdf_output_path(std::string_view folder, std::string_view image_path, const PdfNameProbe& probe);

}  // namespace engine
