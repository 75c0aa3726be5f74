// The engine's image tools: sizes, resized copies and thumbnails, region crops, camera RAW previews,
// EXIF copies and hard links, the compression and watermark tools, images to PDF, long and PSD-template
// jigsaws, and the system's installed fonts.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <bridge/records/cluster.h>
#include <bridge/records/image_tools.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "bridge_client/engine_stream.h"

#include "app_export.h"

class EngineApiClient;

// Calls on the client; every one may fail with the engine's error text except listSystemFontFamilies and
// loadSystemFontBytes. Each method sends its arguments before it returns.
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
  // Throws the engine's text for a photo whose data stops inside the picture ("照片数据不完整：…"); only a JPEG
  // that lacks its end marker is decoded to tell.
  QCoro::Task<> checkImageDataComplete(const QString& imagePath);
  QCoro::Task<QByteArray> resizeImage(const QString& imagePath, uint32_t maxLongSide, uint8_t quality);
  // Bare RGBA pixels (no size header) written at outputPath: PNG under a .png name, JPEG under .jpg, .jpeg or no
  // extension; any other extension is refused before anything is written. Answers "Saved".
  QCoro::Task<QString> inpaintSavePreviewRgba(const QByteArray& rgba, uint32_t width, uint32_t height,
                                              const QString& outputPath, uint32_t quality);

  // One JPEG or PNG into outputDir: scaled to maxLongSide (0: none), or shrunk towards targetBytes (0: none).
  // A failed compression is a result with success false, not an error.
  QCoro::Task<bridge::BatchCompressResult> compressToolImage(const QString& inputPath, const QString& outputDir,
                                                             uint32_t maxLongSide, uint32_t minLongSide,
                                                             uint8_t quality, uint64_t targetBytes);
  // The images as PDF pages: outputPath is the PDF (merged export) or a folder (one PDF per image). A failed
  // export throws from the stream's last next().
  EngineStream<bridge::ClusterProgress> exportImagesToPdfWithProgress(const QStringList& imagePaths,
                                                                      const QString& outputPath,
                                                                      const bridge::ImageToPdfParams& params);
  // Stitches the images into one long JPEG that takeLongJigsawExportResult hands over once the stream ends;
  // a failed stitch throws from the stream's last next() instead.
  // layout 1 is vertical, 2 horizontal; fixedSide is the output width (vertical) or height (horizontal).
  EngineStream<bridge::ClusterProgress> exportLongJigsawJpegWithProgress(
      const std::vector<bridge::LongJigsawExportItem>& items, uint32_t layout, float borderPercent,
      float spacingPercent, float shadowPercent, uint32_t backgroundArgb, std::optional<uint32_t> fixedSide,
      uint8_t quality, bool chromaSubsampling);
  // The photos placed into the template's slots, composed at width × height, as PNG.
  QCoro::Task<QByteArray> exportPsdJigsawPng(const QString& templatePath,
                                             const std::vector<bridge::PsdJigsawPhotoItem>& photos, uint32_t width,
                                             uint32_t height);
  // Draws the watermark described by the tool's settings JSON onto the image and writes it to outputPath.
  QCoro::Task<> exportWatermarkToolImage(const QString& imagePath, const QString& outputPath,
                                         const QString& settingsJson);
  // Installed font families, sorted; never fails.
  QCoro::Task<QStringList> listSystemFontFamilies();
  // The installed font file that best matches; none when nothing matches. Never fails.
  QCoro::Task<std::optional<QByteArray>> loadSystemFontBytes(const QString& family, uint32_t weight);
  QCoro::Task<bridge::PsdTemplateParseResult> parsePsdTemplate(const QString& templatePath);
  // A client-selection thumbnail, watermarked when watermarkJson is given.
  QCoro::Task<QByteArray> resizePickThumbWithWatermarkJson(const QString& imagePath, uint32_t maxEdge, uint8_t quality,
                                                           const std::optional<QString>& watermarkJson);
  // The last long jigsaw's JPEG; the engine keeps it no longer. Fails when it keeps none.
  QCoro::Task<QByteArray> takeLongJigsawExportResult();

 private:
  EngineApiClient* _client;
};

// The image tool calls on the process-wide client, with the values the tools always use. Before
// initEngineLib each throws EngineStateError at once and sends nothing. Hard links, compression and the
// watermark tool go through EngineImageToolsApi(engineClient()).
namespace EngineImageTools {

inline constexpr uint8_t kRegionCropJpegQuality = 95;
inline constexpr uint32_t kRawPreviewColorSpace = 0;
// Cover thumbnails: 16:9, long side 400, quality 85.
inline constexpr uint32_t kCoverAspectWidth = 16;
inline constexpr uint32_t kCoverAspectHeight = 9;
inline constexpr uint32_t kCoverLongSide = 400;
inline constexpr uint8_t kCoverQuality = 85;
// Long jigsaws: quality 95 with 4:2:2 chroma.
inline constexpr uint8_t kLongJigsawJpegQuality = 95;
inline constexpr bool kLongJigsawChromaSubsampling = true;
inline constexpr uint8_t kPickThumbJpegQuality = 82;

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
// The same as a size; throws what the engine answers for a file it cannot read.
APP_EXPORT QCoro::Task<QSize> getImagePixelSize(QString imagePath);
APP_EXPORT QCoro::Task<QByteArray> resizeImage(const QString& imagePath, uint32_t maxLongSide, uint8_t quality);
APP_EXPORT QCoro::Task<QString> inpaintSavePreviewRgba(const QByteArray& rgba, uint32_t width, uint32_t height,
                                                       const QString& outputPath, uint32_t quality);
APP_EXPORT EngineStream<bridge::ClusterProgress> exportImagesToPdfWithProgress(const QStringList& imagePaths,
                                                                               const QString& outputPath,
                                                                               const bridge::ImageToPdfParams& params);
APP_EXPORT EngineStream<bridge::ClusterProgress> exportLongJigsawJpegWithProgress(
    const std::vector<bridge::LongJigsawExportItem>& items, uint32_t layout, float borderPercent, float spacingPercent,
    float shadowPercent, uint32_t backgroundArgb, std::optional<uint32_t> fixedSide);
APP_EXPORT QCoro::Task<QByteArray> exportPsdJigsawPng(const QString& templatePath,
                                                      const std::vector<bridge::PsdJigsawPhotoItem>& photos,
                                                      uint32_t width, uint32_t height);
APP_EXPORT QCoro::Task<QStringList> listSystemFontFamilies();
APP_EXPORT QCoro::Task<std::optional<QByteArray>> loadSystemFontBytes(const QString& family, uint32_t weight);
APP_EXPORT QCoro::Task<bridge::PsdTemplateParseResult> parsePsdTemplate(const QString& templatePath);
APP_EXPORT QCoro::Task<QByteArray> resizePickThumbWithWatermarkJson(const QString& imagePath, uint32_t maxEdge,
                                                                    const std::optional<QString>& watermarkJson);
// resizeImage for someone outside the studio: the same pixels, through the pick thumbnail's call without
// a watermark, so the EXIF carries no place, serial number or owner.
APP_EXPORT QCoro::Task<QByteArray> resizeImageForGuests(const QString& imagePath, uint32_t maxLongSide, uint8_t quality);
APP_EXPORT QCoro::Task<QByteArray> takeLongJigsawExportResult();

}  // namespace EngineImageTools
