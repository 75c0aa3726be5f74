// Writing the enlarged photo: PNG or JPEG as its name says, under a temporary name renamed when complete;
// a JPEG then gets the source's EXIF block with the new pixel dimensions.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "image/jpeg/jpeg_row_encoder.h"
#include "image/output_image_format.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// JPEG at jpeg_quality (0 read as 1, above 100 as 100), 4:4:4. The image is consumed.
// Errors: "无法保存图像 {path}: {cause}" (PNG), the JPEG encoder's, "无法写入文件 {path}: {cause}" (JPEG).
std::expected<void, EngineError> write_super_resolution_output(Rgb8Image&& image, OutputImageFormat format,
                                                               const std::string& output_path, uint32_t jpeg_quality);

// For a JPEG output within the encoder's sides, its encoder at jpeg_quality (read as above), taking the rows
// while they are made; its bytes are the ones write_super_resolution_output writes. None for a PNG or a
// JPEG that has to be shrunk first: those are encoded once the image is whole.
std::expected<std::optional<JpegRowEncoder>, EngineError> start_row_encoded_output(OutputImageFormat format,
                                                                                   uint32_t width, uint32_t height,
                                                                                   uint32_t jpeg_quality);
// The row encoder's finished JPEG written, with the errors of write_super_resolution_output.
std::expected<void, EngineError> write_row_encoded_output(JpegRowEncoder& encoder, const std::string& output_path);

// The source's EXIF block into the written JPEG with its new dimensions; a failure is only logged.
void copy_source_exif(const std::string& input_path, const std::string& output_path, uint32_t width,
                      uint32_t height);

}  // namespace engine
