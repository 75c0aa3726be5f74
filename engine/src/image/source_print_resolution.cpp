#include "image/source_print_resolution.h"

#include "image/exif/exif_block_reader.h"
#include "image/exif/exif_resolution.h"
#include "image/file_bytes.h"
#include "image/jpeg/jfif_density.h"
#include "image/png_phys.h"

namespace engine {
namespace {

// Where a JFIF segment or a pHYs chunk lies: before the image data, after at most a few metadata blocks.
constexpr size_t kContainerHeadBytes = 1 << 20;

std::optional<PrintResolution> container_resolution(const std::string& path) {
  const auto head = read_file_head(path, kContainerHeadBytes);
  if (!head) return std::nullopt;
  if (has_png_signature(*head)) return read_png_resolution(*head);
  return read_jfif_resolution(*head);
}

}  // namespace

std::optional<PrintResolution> read_source_print_resolution(const std::string& path) {
  if (auto stated = container_resolution(path)) return stated;
  const auto exif = read_exif_block(path);
  if (!exif) return std::nullopt;
  return exif_print_resolution(*exif);
}

}  // namespace engine
