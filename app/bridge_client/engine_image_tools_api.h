// The engine's image tools: sizes, resized copies and thumbnails, region crops, camera RAW previews,
// EXIF copies and hard links.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <bridge/records/image_tools.h>

#include <cstdint>
#include <optional>

#include "app_export.h"

class EngineApiClient;

// Plain calls on the client; every one may fail with the engine's error text. Each method sends its
// arguments before it returns.
class APP_EXPORT EngineImageToolsApi {
 public:
  explicit EngineImageToolsApi(EngineApiClient& client) : _client(&client) {}

  // Copies the source's EXIF block into the JPEG at targetPath; with both sizes given they are recorded
  // as the image size.
  QCoro::Task<> copyExifToJpegFromSource(const QString& sourcePath, const QString& targetPath,
                                         std::optional<uint32_t> pixelWidth, std::optional<uint32_t> pixelHeight);
  // A hard link at targetPath, or a copy where linking fails.
  QCoro::Task<> createHardLinkOrCopy(const QString& sourcePath, const QString& targetPath);
  // Writes the region (source pixels) as a JPEG and answers the area the JPEG shows with its size.
  QCoro::Task<bridge::GprCropRegionJpegResult> cropImageRegionToJpeg(const QString& imagePath, float x, float y,
                                                                     float width, float height,
                                                                     const QString& outputPath, uint8_t quality);
  // A JPEG of the developed RAW file within maxLongSide (0 means 2048).
  QCoro::Task<QByteArray> decodeCameraRawPreviewJpeg(const QString& imagePath, uint32_t maxLongSide, uint8_t quality,
                                                     uint32_t previewColorSpace);
  QCoro::Task<QByteArray> extractCameraRawEmbeddedJpeg(const QString& imagePath);
  // The largest centred region of the aspect, scaled to longSide, as a JPEG.
  QCoro::Task<QByteArray> generateCenterCropThumbnail(const QString& imagePath, uint32_t aspectWidth,
                                                      uint32_t aspectHeight, uint32_t longSide, uint8_t quality);
  // The displayed size, read without decoding the whole image.
  QCoro::Task<bridge::ImageDimensions> getImageDimensions(const QString& imagePath);
  QCoro::Task<QByteArray> resizeImage(const QString& imagePath, uint32_t maxLongSide, uint8_t quality);

 private:
  EngineApiClient* _client;
};

// The image tool calls on the process-wide client, with the values the tools always use. Before
// initEngineLib each throws EngineStateError at once and sends nothing. Hard links go through
// EngineImageToolsApi(engineClient()).
namespace EngineImageTools {

inline constexpr uint8_t kRegionCropJpegQuality = 95;
inline constexpr uint32_t kRawPreviewColorSpace = 0;
// Cover thumbnails: 16:9, long side 400, quality 85.
inline constexpr uint32_t kCoverAspectWidth = 16;
inline constexpr uint32_t kCoverAspectHeight = 9;
inline constexpr uint32_t kCoverLongSide = 400;
inline constexpr uint8_t kCoverQuality = 85;

// Copies the EXIF of sourcePath into the JPEG at targetPath (note the order), without recording a size.
APP_EXPORT QCoro::Task<> copyExifToJpegFromSource(const QString& targetPath, const QString& sourcePath);
APP_EXPORT QCoro::Task<bridge::GprCropRegionJpegResult> cropImageRegionToJpeg(const QString& imagePath, float x,
                                                                              float y, float width, float height,
                                                                              const QString& outputPath);
APP_EXPORT QCoro::Task<QByteArray> decodeCameraRawPreviewJpeg(const QString& imagePath, uint32_t maxLongSide,
                                                              uint8_t quality);
APP_EXPORT QCoro::Task<QByteArray> extractCameraRawEmbeddedJpeg(const QString& imagePath);
APP_EXPORT QCoro::Task<QByteArray> generateCenterCropThumbnail(const QString& imagePath);
APP_EXPORT QCoro::Task<bridge::ImageDimensions> getImageDimensions(const QString& imagePath);
APP_EXPORT QCoro::Task<QByteArray> resizeImage(const QString& imagePath, uint32_t maxLongSide, uint8_t quality);

}  // namespace EngineImageTools
