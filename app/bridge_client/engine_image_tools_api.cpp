#include "bridge_client/engine_image_tools_api.h"

#include <vector>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_result_conversion.h"

using bridge::FunctionId;
using Bytes = std::vector<uint8_t>;

QCoro::Task<> EngineImageToolsApi::copyExifToJpegFromSource(const QString& sourcePath, const QString& targetPath,
                                                            std::optional<uint32_t> pixelWidth,
                                                            std::optional<uint32_t> pixelHeight) {
  return _client->call<>(FunctionId::copy_exif_to_jpeg_from_source, sourcePath.toStdString(), targetPath.toStdString(),
                         pixelWidth, pixelHeight);
}

QCoro::Task<> EngineImageToolsApi::createHardLinkOrCopy(const QString& sourcePath, const QString& targetPath) {
  return _client->call<>(FunctionId::create_hard_link_or_copy, sourcePath.toStdString(), targetPath.toStdString());
}

QCoro::Task<bridge::GprCropRegionJpegResult> EngineImageToolsApi::cropImageRegionToJpeg(
    const QString& imagePath, float x, float y, float width, float height, const QString& outputPath,
    uint8_t quality) {
  return _client->call<bridge::GprCropRegionJpegResult>(FunctionId::crop_image_region_to_jpeg,
                                                        imagePath.toStdString(), x, y, width, height,
                                                        outputPath.toStdString(), quality);
}

QCoro::Task<QByteArray> EngineImageToolsApi::decodeCameraRawPreviewJpeg(const QString& imagePath, uint32_t maxLongSide,
                                                                        uint8_t quality, uint32_t previewColorSpace) {
  return EngineResults::asByteArray(_client->call<Bytes>(FunctionId::decode_camera_raw_preview_jpeg,
                                                         imagePath.toStdString(), maxLongSide, quality,
                                                         previewColorSpace));
}

QCoro::Task<QByteArray> EngineImageToolsApi::extractCameraRawEmbeddedJpeg(const QString& imagePath) {
  return EngineResults::asByteArray(
      _client->call<Bytes>(FunctionId::extract_camera_raw_embedded_jpeg, imagePath.toStdString()));
}

QCoro::Task<QByteArray> EngineImageToolsApi::generateCenterCropThumbnail(const QString& imagePath, uint32_t aspectWidth,
                                                                         uint32_t aspectHeight, uint32_t longSide,
                                                                         uint8_t quality) {
  return EngineResults::asByteArray(_client->call<Bytes>(FunctionId::generate_center_crop_thumbnail,
                                                         imagePath.toStdString(), aspectWidth, aspectHeight, longSide,
                                                         quality));
}

QCoro::Task<bridge::ImageDimensions> EngineImageToolsApi::getImageDimensions(const QString& imagePath) {
  return _client->call<bridge::ImageDimensions>(FunctionId::get_image_dimensions, imagePath.toStdString());
}

QCoro::Task<QByteArray> EngineImageToolsApi::resizeImage(const QString& imagePath, uint32_t maxLongSide,
                                                         uint8_t quality) {
  return EngineResults::asByteArray(
      _client->call<Bytes>(FunctionId::resize_image, imagePath.toStdString(), maxLongSide, quality));
}

namespace EngineImageTools {
namespace {

// Throws EngineStateError before initEngineLib.
EngineImageToolsApi api() { return EngineImageToolsApi(engineClient()); }

}  // namespace

QCoro::Task<> copyExifToJpegFromSource(const QString& targetPath, const QString& sourcePath) {
  return api().copyExifToJpegFromSource(sourcePath, targetPath, std::nullopt, std::nullopt);
}

QCoro::Task<bridge::GprCropRegionJpegResult> cropImageRegionToJpeg(const QString& imagePath, float x, float y,
                                                                   float width, float height,
                                                                   const QString& outputPath) {
  return api().cropImageRegionToJpeg(imagePath, x, y, width, height, outputPath, kRegionCropJpegQuality);
}

QCoro::Task<QByteArray> decodeCameraRawPreviewJpeg(const QString& imagePath, uint32_t maxLongSide, uint8_t quality) {
  return api().decodeCameraRawPreviewJpeg(imagePath, maxLongSide, quality, kRawPreviewColorSpace);
}

QCoro::Task<QByteArray> extractCameraRawEmbeddedJpeg(const QString& imagePath) {
  return api().extractCameraRawEmbeddedJpeg(imagePath);
}

QCoro::Task<QByteArray> generateCenterCropThumbnail(const QString& imagePath) {
  return api().generateCenterCropThumbnail(imagePath, kCoverAspectWidth, kCoverAspectHeight, kCoverLongSide,
                                           kCoverQuality);
}

QCoro::Task<bridge::ImageDimensions> getImageDimensions(const QString& imagePath) {
  return api().getImageDimensions(imagePath);
}

QCoro::Task<QByteArray> resizeImage(const QString& imagePath, uint32_t maxLongSide, uint8_t quality) {
  return api().resizeImage(imagePath, maxLongSide, quality);
}

}  // namespace EngineImageTools
