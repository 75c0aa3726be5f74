/*
 * Opens camera files in LibRaw and turns LibRaw's error codes into message text. open_raw_file
 * checks the size, prepares a new handle and opens the file in it; the caller then applies the
 * development parameters, unpacks and processes. The name, reason and combined text all come from
 * one table, so they stay in step.
 */
#include "image/raw/raw_handle.h"

#include <libraw/libraw.h>

#include <array>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "runtime/file_error_reason.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// Both texts are views of string literals, so the views that the lookups return never expire.
struct ErrorName {
  int code;
  std::string_view name;
  std::string_view reason;  // what it means for the user
};

// -9 is named although LibRaw 0.20 never returns it: newer LibRaw versions do.
constexpr std::array<ErrorName, 16> kErrorNames{{
    {-1, "UnspecifiedError", "未知错误"},
    {-2, "FileUnsupported", "不支持的文件格式"},
    {-3, "RequestForNonexistentImage", "文件中没有所需的图像"},
    {-4, "OutOfOrderCall", "调用顺序错误"},
    {-5, "NoThumbnail", "没有内嵌预览"},
    {-6, "UnsupportedThumbnail", "内嵌预览的格式不受支持"},
    {-7, "InputClosed", "文件已关闭"},
    {-8, "NotImplemented", "不支持的功能"},
    {-9, "RequestForNonexistentThumbnail", "没有所需的内嵌预览"},
    {-100007, "UnsufficientMemory", "内存不足"},
    {-100008, "DataError", "文件数据已损坏"},
    {-100009, "IoError", "文件无法读取（为空、不完整或不是相机 RAW 文件）"},
    {-100010, "CancelledByCallback", "已取消"},
    {-100011, "BadCrop", "裁剪区域无效"},
    {-100012, "TooBig", "图像过大"},
    {-100013, "MempoolOverflow", "内存池溢出"},
}};

std::expected<uint64_t, EngineError> raw_file_size(const std::string& path) {
  std::error_code ec;
  // The system would read a path with a zero byte only up to it, so such a path is refused here.
  if (path.find('\0') != std::string::npos) ec = std::make_error_code(std::errc::invalid_argument);
  // file_size clears ec when it succeeds, so it must not run once the path has been refused, or
  // the refusal would be lost.
  const uint64_t size = ec ? 0 : std::filesystem::file_size(path, ec);
  if (ec) return std::unexpected(EngineError{fmt::format("无法读取 RAW 文件信息 {}: {}", path, file_error_reason(ec)), {}});
  return size;
}

// LibRaw prints data errors (a file cut short, say) to stderr unless told otherwise; the failing call's
// code is what the caller reports, so the detail goes to the debug log.
void log_data_error(void*, const char* file, const int offset) {
  // The name is replaced when it is null because fmt cannot format a null C string.
  log_line(LogLevel::debug, "vexilo_ai_native::common::image_utils",
           fmt::format("LibRaw data error in {} at offset {}", file != nullptr ? file : "(stream)", offset));
}

}  // namespace

// Codes are found by a linear search. LIBRAW_SUCCESS (0) is not in the table and also gives
// "Unknown".
std::string_view libraw_error_name(int code) {
  for (const ErrorName& entry : kErrorNames) {
    if (entry.code == code) return entry.name;
  }
  return "Unknown";
}

std::string_view libraw_error_reason(int code) {
  for (const ErrorName& entry : kErrorNames) {
    if (entry.code == code) return entry.reason;
  }
  return "未知错误";
}

std::string libraw_error_text(int code) {
  // Code -100008 reads "文件数据已损坏（libraw error: DataError）".
  return fmt::format("{}（libraw error: {}）", libraw_error_reason(code), libraw_error_name(code));
}

RawHandle::RawHandle(std::unique_ptr<LibRaw> raw) : raw_(std::move(raw)) {}
// A moved-from handle holds a null pointer, so get() and -> must not be used on it afterwards.
RawHandle::RawHandle(RawHandle&&) noexcept = default;
RawHandle& RawHandle::operator=(RawHandle&&) noexcept = default;
RawHandle::~RawHandle() = default;

void ProcessedImageDeleter::operator()(libraw_processed_image_t* image) const noexcept {
  // This is a static call that needs no handle, and unique_ptr makes it only for a pointer that is
  // not null.
  LibRaw::dcraw_clear_mem(image);
}

std::expected<RawHandle, EngineError> open_raw_file(const std::string& path) {
  const auto size = raw_file_size(path);
  if (!size) return std::unexpected(size.error());
  // A file of exactly 629,145,600 bytes still passes. The message divides down to whole units, so
  // one byte more is refused as "600 MB".
  if (*size > kRawFileSizeLimit) {
    return std::unexpected(
        EngineError{fmt::format("RAW 文件过大（{} MB），上限 {} MB", *size / 1048576, kRawFileSizeLimit / 1048576), {}});
  }
  RawHandle handle(std::make_unique<LibRaw>());
  // The memory limit and the error handler are set before open_file, so they already apply while
  // LibRaw parses the file.
  handle->imgdata.params.max_raw_memory_mb = kRawMemoryLimitMb;
  handle->set_dataerror_handler(log_data_error, nullptr);
  // raw_file_size has already refused a path with a zero byte; this test keeps c_str() from ever
  // naming a shorter path than the one given.
  const int rc = path.find('\0') == std::string::npos ? handle->open_file(path.c_str()) : LIBRAW_DATA_ERROR;
  if (rc != LIBRAW_SUCCESS) {
    return std::unexpected(EngineError{fmt::format("RAW 打开失败 {}: {}", path, libraw_error_text(rc)), {}});
  }
  return handle;
}

// Writes fixed values, so repeated calls give the same result. half_size and output_bps are not
// touched and keep what the caller chose.
void apply_raw_development_params(LibRaw& raw, RawOutputSpace space) {
  libraw_output_params_t& params = raw.imgdata.params;
  params.gamm[0] = 0.45;
  params.gamm[1] = 4.5;
  for (size_t i = 2; i < 6; ++i) params.gamm[i] = 0;
  // The flag is negative: 0 leaves automatic brightening on.
  params.no_auto_bright = 0;
  params.output_color = space == RawOutputSpace::srgb ? 1 : 4;
  params.bright = 1.0f;
  // In LibRaw's numbering, highlight 2 means blending and user_qual 12 means AAHD interpolation.
  params.highlight = 2;
  params.user_qual = 12;
  params.use_camera_wb = 1;
  params.use_camera_matrix = 3;
}

}  // namespace engine
