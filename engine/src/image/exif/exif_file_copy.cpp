/*
 * Reads the source's EXIF, loads the whole target, rebuilds the block and splices it in memory.
 * Replacing the target comes last, so the earlier errors return before the file is touched.
 */
#include "image/exif/exif_file_copy.h"

#include "image/exif/exif_block_reader.h"
#include "image/exif/exif_jpeg_segment.h"
#include "image/file_bytes.h"
#include "image/jpeg/jpeg_log.h"
#include "image/replace_file.h"
#include "runtime/logging.h"

namespace engine {

std::expected<void, EngineError> copy_exif_into_jpeg(const std::string& source, const std::string& target,
                                                     std::optional<uint32_t> width, std::optional<uint32_t> height) {
  // The source is read first, so a photo without EXIF costs no read of the target.
  const auto exif = read_exif_block(source);
  if (!exif) return {};
  auto jpeg = read_file_bytes(target);
  if (!jpeg) return std::unexpected(jpeg.error());
  const auto block = build_exif_block(*exif, width, height);
  if (!block) return std::unexpected(block.error());
  // splice_exif_segment answers a block of this size with an error; testing beforehand turns the
  // case into a logged success.
  if (block->size() > kMaxExifBlockBytes) {
    log_warn(kImageUtilsLogModule, "[EXIF] EXIF 块 {} 字节超出 APP1 上限，未写入: {} -> {}", block->size(), source,
             target);
    return {};
  }
  const auto spliced = splice_exif_segment(std::move(*jpeg), *block);
  if (!spliced) return std::unexpected(spliced.error());
  if (auto written = replace_file_contents(target, *spliced); !written) {
    return std::unexpected(EngineError{std::move(written.error()), {}});
  }
  return {};
}

}  // namespace engine
