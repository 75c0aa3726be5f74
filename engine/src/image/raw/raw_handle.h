// LibRaw handles for the camera RAW paths: opening a file under the size limit, the development parameter
// sets, and owners for LibRaw's in-memory images. Each call owns its handle; a handle never crosses threads.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include <libraw/libraw.h>

#include "runtime/engine_error.h"

namespace engine {

// Files above 600 MiB are refused before LibRaw sees them.
inline constexpr uint64_t kRawFileSizeLimit = 600ull * 1048576;
// LibRaw's raw-memory limit while unpacking.
inline constexpr unsigned kRawMemoryLimitMb = 1024;

// LibRaw's name for an error code ("TooBig", "DataError", ...); "Unknown" for codes it does not name.
std::string_view libraw_error_name(int code);
// What the error means for the user, in Chinese; "未知错误" for codes LibRaw does not name.
std::string_view libraw_error_reason(int code);
// "{reason}（libraw error: {name}）", how LibRaw failures read inside the engine's messages.
std::string libraw_error_text(int code);

struct ProcessedImageDeleter {
  void operator()(libraw_processed_image_t* image) const noexcept;
};

// An in-memory image or thumbnail made by LibRaw, released with LibRaw's own call.
using ProcessedImagePtr = std::unique_ptr<libraw_processed_image_t, ProcessedImageDeleter>;

// One LibRaw handle with a file open in it; LibRaw closes the file and frees its buffers when dropped.
class RawHandle {
 public:
  explicit RawHandle(std::unique_ptr<LibRaw> raw);
  RawHandle(RawHandle&&) noexcept;
  RawHandle& operator=(RawHandle&&) noexcept;
  ~RawHandle();

  LibRaw& get() const { return *raw_; }
  LibRaw* operator->() const { return raw_.get(); }

 private:
  std::unique_ptr<LibRaw> raw_;
};

// Reads the file size ("无法读取 RAW 文件信息 {path}: {cause}"), refuses files above the limit
// ("RAW 文件过大（{MiB} MB），上限 600 MB") and opens the file in a new handle
// ("RAW 打开失败 {path}: {reason}（libraw error: {name}）").
std::expected<RawHandle, EngineError> open_raw_file(const std::string& path);

// The two development parameter sets; they differ only in the output colour space.
enum class RawOutputSpace { srgb, prophoto };

// Applies the set (BT.709 curve, automatic brightening, blended highlights, AAHD, camera white balance,
// embedded matrix). Called before unpacking and again before processing; output_bps is the caller's.
void apply_raw_development_params(LibRaw& raw, RawOutputSpace space);

}  // namespace engine
