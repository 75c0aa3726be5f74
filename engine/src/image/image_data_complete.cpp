#include "image/image_data_complete.h"

#include <utility>

#include "image/file_bytes.h"
#include "image/jpeg/jpeg_data_end.h"
#include "image/open_image.h"

namespace engine {

std::expected<void, EngineError> check_image_data_complete(const std::string& path) {
  auto jpeg = read_jpeg_payload_unless_raw(path);
  if (!jpeg) return std::unexpected(std::move(jpeg.error()));
  if (!*jpeg || find_jpeg_data_end(**jpeg) == JpegDataEnd::end_marker) return {};
  // Only the decoder tells how far the data reaches; its verdict is the one editing and export give.
  auto opened = open_whole_image(path);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return {};
}

}  // namespace engine
