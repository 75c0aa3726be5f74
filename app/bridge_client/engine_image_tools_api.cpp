/*
 * Carries image work to the engine: Qt strings, path lists and pixel buffers become
 * standard-library values, a call goes out under its FunctionId, and byte or text replies are
 * turned back into Qt types. The EngineImageToolsApi methods do this on a given client; the
 * EngineImageTools functions build a short-lived EngineImageToolsApi on the process-wide client
 * and fill in fixed settings. Quick jobs answer with one task, while the PDF and long jigsaw
 * exports stream progress. A long jigsaw needs two calls in order: run its stream to the end, then
 * take the JPEG.
 */
#include "bridge_client/engine_image_tools_api.h"

#include <bridge/declarations/image_tools.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_result_conversion.h"

using bridge::FunctionId;
using Bytes = std::vector<uint8_t>;

namespace {

// Keeps order and duplicates, so the engine receives the images in the caller's sequence; an empty
// list gives an empty vector.
std::vector<std::string> utf8Paths(const QStringList& paths) {
  std::vector<std::string> out;
  std::transform(paths.begin(), paths.end(), std::back_inserter(out), [](const QString& p) { return p.toStdString(); });
  return out;
}

// Keeps "not given" apart from "given but empty": nullopt stays nullopt, while an empty QString
// becomes an engaged, empty std::string.
std::optional<std::string> optionalUtf8(const std::optional<QString>& text) {
  return text ? std::optional(text->toStdString()) : std::nullopt;
}

// Takes the task by value so that it lives in this coroutine's frame while the reply is awaited. A
// failed call rethrows from the co_await and so reaches whoever awaits the outer task.
QCoro::Task<std::optional<QByteArray>> asOptionalByteArray(QCoro::Task<std::optional<Bytes>> reply) {
  const std::optional<Bytes> bytes = co_await reply;
  // Only a missing reply becomes nullopt; a reply of zero bytes goes on and yields an engaged
  // optional with an empty array.
  if (!bytes) co_return std::nullopt;
  // QByteArray copies the bytes here, which it must, because the vector dies with this coroutine.
  co_return QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
}

}  // namespace

// Like the other methods of this class, a plain function that hands on the client's task, not a
// coroutine. The strings are converted before it returns, so neither the QString references nor
// this object has to outlive the call. Turned into a coroutine that touches _client after a
// suspension, it would break the EngineImageTools functions, which call it on a temporary.
QCoro::Task<> EngineImageToolsApi::copyExifToJpegFromSource(const QString& sourcePath, const QString& targetPath,
                                                            std::optional<uint32_t> pixelWidth,
                                                            std::optional<uint32_t> pixelHeight) {
  return _client->call<FunctionId::copy_exif_to_jpeg_from_source>(sourcePath.toStdString(), targetPath.toStdString(),
                                                                  pixelWidth, pixelHeight);
}

QCoro::Task<> EngineImageToolsApi::createHardLinkOrCopy(const QString& sourcePath, const QString& targetPath) {
  return _client->call<FunctionId::create_hard_link_or_copy>(sourcePath.toStdString(), targetPath.toStdString());
}

// The region goes out as unrounded floats in the order x, y, width, height; four equal types in a
// row mean the compiler cannot notice a swap.
QCoro::Task<bridge::GprCropRegionJpegResult> EngineImageToolsApi::cropImageRegionToJpeg(
    const QString& imagePath, float x, float y, float width, float height, const QString& outputPath,
    uint8_t quality) {
  return _client->call<FunctionId::crop_image_region_to_jpeg>(imagePath.toStdString(), x, y, width, height,
                                                              outputPath.toStdString(), quality);
}

// The engine call is made while the argument of asByteArray is evaluated, so the path is already
// converted and handed over when the conversion of the reply begins.
QCoro::Task<QByteArray> EngineImageToolsApi::decodeCameraRawPreviewJpeg(const QString& imagePath, uint32_t maxLongSide,
                                                                        uint8_t quality, uint32_t previewColorSpace) {
  return EngineResults::asByteArray(_client->call<FunctionId::decode_camera_raw_preview_jpeg>(
      imagePath.toStdString(), maxLongSide, quality, previewColorSpace));
}

QCoro::Task<QByteArray> EngineImageToolsApi::extractCameraRawEmbeddedJpeg(const QString& imagePath) {
  return EngineResults::asByteArray(
      _client->call<FunctionId::extract_camera_raw_embedded_jpeg>(imagePath.toStdString()));
}

// The aspect is a ratio and does not set the output size; longSide does. With 16, 9 and 400, a
// 4000 × 3000 photo gives the region 4000 × 2250 and a thumbnail of 400 × 225.
QCoro::Task<QByteArray> EngineImageToolsApi::generateCenterCropThumbnail(const QString& imagePath, uint32_t aspectWidth,
                                                                         uint32_t aspectHeight, uint32_t longSide,
                                                                         uint8_t quality) {
  return EngineResults::asByteArray(_client->call<FunctionId::generate_center_crop_thumbnail>(
      imagePath.toStdString(), aspectWidth, aspectHeight, longSide, quality));
}

QCoro::Task<bridge::ImageDimensions> EngineImageToolsApi::getImageDimensions(const QString& imagePath) {
  return _client->call<FunctionId::get_image_dimensions>(imagePath.toStdString());
}

QCoro::Task<> EngineImageToolsApi::checkImageDataComplete(const QString& imagePath) {
  return _client->call<FunctionId::check_image_data_complete>(imagePath.toStdString());
}

QCoro::Task<QByteArray> EngineImageToolsApi::resizeImage(const QString& imagePath, uint32_t maxLongSide,
                                                         uint8_t quality) {
  return EngineResults::asByteArray(
      _client->call<FunctionId::resize_image>(imagePath.toStdString(), maxLongSide, quality));
}

// The pixels are copied into a vector of their own, so the caller may change or drop rgba once
// this returns.
QCoro::Task<QString> EngineImageToolsApi::inpaintSavePreviewRgba(const QByteArray& rgba, uint32_t width,
                                                                 uint32_t height, const QString& outputPath,
                                                                 uint32_t quality) {
  // constData does not detach the shared QByteArray, so the only copy made is the vector below.
  // The cast is needed because QByteArray stores char and the engine's call takes uint8_t.
  const auto* data = reinterpret_cast<const uint8_t*>(rgba.constData());
  return EngineResults::asString(_client->call<FunctionId::inpaint_save_preview_rgba>(
      std::vector<uint8_t>(data, data + rgba.size()), width, height, outputPath.toStdString(), quality));
}

// maxLongSide, minLongSide and targetBytes pass through unchanged, zeros included, so the meaning
// of 0 is settled by the engine. Awaiting without an exception is not yet success: the caller also
// has to look at the result's success flag.
QCoro::Task<bridge::BatchCompressResult> EngineImageToolsApi::compressToolImage(const QString& inputPath,
                                                                                const QString& outputDir,
                                                                                uint32_t maxLongSide,
                                                                                uint32_t minLongSide, uint8_t quality,
                                                                                uint64_t targetBytes) {
  return _client->call<FunctionId::compress_tool_image>(inputPath.toStdString(), outputDir.toStdString(), maxLongSide,
                                                        minLongSide, quality, targetBytes);
}

// The list's order is kept by utf8Paths. Progress and failure both arrive through the stream, so a
// caller has to read it to its end to know that the export worked.
EngineStream<bridge::ClusterProgress> EngineImageToolsApi::exportImagesToPdfWithProgress(
    const QStringList& imagePaths, const QString& outputPath, const bridge::ImageToPdfParams& params) {
  return _client->callStream<FunctionId::export_images_to_pdf_with_progress>(
      utf8Paths(imagePaths), outputPath.toStdString(), params, kStreamSink);
}

// The stream carries progress only, not the JPEG; that is fetched with takeLongJigsawExportResult
// after the stream has ended. No lock is taken here, so it is up to the caller that no second
// export comes between the two steps.
EngineStream<bridge::ClusterProgress> EngineImageToolsApi::exportLongJigsawJpegWithProgress(
    const std::vector<bridge::LongJigsawExportItem>& items, uint32_t layout, float borderPercent, float spacingPercent,
    float shadowPercent, uint32_t backgroundArgb, std::optional<uint32_t> fixedSide, uint8_t quality,
    bool chromaSubsampling) {
  return _client->callStream<FunctionId::export_long_jigsaw_jpeg_with_progress>(
      items, layout, borderPercent, spacingPercent, shadowPercent, backgroundArgb, fixedSide, quality,
      chromaSubsampling, kStreamSink);
}

QCoro::Task<QByteArray> EngineImageToolsApi::exportPsdJigsawPng(const QString& templatePath,
                                                                const std::vector<bridge::PsdJigsawPhotoItem>& photos,
                                                                uint32_t width, uint32_t height) {
  return EngineResults::asByteArray(
      _client->call<FunctionId::export_psd_jigsaw_png>(templatePath.toStdString(), photos, width, height));
}

// The settings travel as JSON text and are not parsed on this side, so malformed settings show up
// as a failure of the awaited task, not at the call.
QCoro::Task<> EngineImageToolsApi::exportWatermarkToolImage(const QString& imagePath, const QString& outputPath,
                                                            const QString& settingsJson) {
  return _client->call<FunctionId::export_watermark_tool_image>(imagePath.toStdString(), outputPath.toStdString(),
                                                                settingsJson.toStdString());
}

QCoro::Task<QStringList> EngineImageToolsApi::listSystemFontFamilies() {
  return EngineResults::asStringList(_client->call<FunctionId::list_system_font_families>());
}

// Goes through asOptionalByteArray because "no matching font" is a normal answer here: the caller
// tests the optional before using the bytes.
QCoro::Task<std::optional<QByteArray>> EngineImageToolsApi::loadSystemFontBytes(const QString& family,
                                                                                 uint32_t weight) {
  return asOptionalByteArray(_client->call<FunctionId::load_system_font_bytes>(family.toStdString(), weight));
}

QCoro::Task<bridge::PsdTemplateParseResult> EngineImageToolsApi::parsePsdTemplate(const QString& templatePath) {
  return _client->call<FunctionId::parse_psd_template>(templatePath.toStdString());
}

// A watermarkJson of nullopt asks for no watermark, and optionalUtf8 keeps it distinct from an
// empty text.
QCoro::Task<QByteArray> EngineImageToolsApi::resizePickThumbWithWatermarkJson(
    const QString& imagePath, uint32_t maxEdge, uint8_t quality, const std::optional<QString>& watermarkJson) {
  return EngineResults::asByteArray(_client->call<FunctionId::resize_pick_thumb_with_watermark_json>(
      imagePath.toStdString(), maxEdge, quality, optionalUtf8(watermarkJson)));
}

// Taking empties the engine's slot, so the caller must keep the returned bytes; asking again
// without a new export fails.
QCoro::Task<QByteArray> EngineImageToolsApi::takeLongJigsawExportResult() {
  return EngineResults::asByteArray(_client->call<FunctionId::take_long_jigsaw_export_result>());
}

namespace EngineImageTools {
namespace {

// Throws EngineStateError before initEngineLib.
EngineImageToolsApi api() { return EngineImageToolsApi(engineClient()); }

}  // namespace

// The parameters are in the opposite order to the method's and are swapped back in the call:
// ("out.jpg", "in.jpg") reads the EXIF of in.jpg and writes it into out.jpg. Both are QString, so
// a mix-up compiles. The two nullopt values leave the image size unrecorded.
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

// Every cover has the same shape: 16:9 at a long side of 400 is 400 × 225 for a landscape crop.
QCoro::Task<QByteArray> generateCenterCropThumbnail(const QString& imagePath) {
  return api().generateCenterCropThumbnail(imagePath, kCoverAspectWidth, kCoverAspectHeight, kCoverLongSide,
                                           kCoverQuality);
}

QCoro::Task<bridge::ImageDimensions> getImageDimensions(const QString& imagePath) {
  return api().getImageDimensions(imagePath);
}

// A real coroutine, unlike its neighbours, so imagePath is taken by value and stays valid in the
// frame. Anything thrown in the body, by api() as well, is delivered when the task is awaited.
QCoro::Task<QSize> getImagePixelSize(QString imagePath) {
  const bridge::ImageDimensions dimensions = co_await api().getImageDimensions(imagePath);
  co_return QSize(int(dimensions.width), int(dimensions.height));
}

QCoro::Task<QByteArray> resizeImage(const QString& imagePath, uint32_t maxLongSide, uint8_t quality) {
  return api().resizeImage(imagePath, maxLongSide, quality);
}

QCoro::Task<QString> inpaintSavePreviewRgba(const QByteArray& rgba, uint32_t width, uint32_t height,
                                            const QString& outputPath, uint32_t quality) {
  return api().inpaintSavePreviewRgba(rgba, width, height, outputPath, quality);
}

EngineStream<bridge::ClusterProgress> exportImagesToPdfWithProgress(const QStringList& imagePaths,
                                                                    const QString& outputPath,
                                                                    const bridge::ImageToPdfParams& params) {
  return api().exportImagesToPdfWithProgress(imagePaths, outputPath, params);
}

// Fixes quality and chroma subsampling, so they are the same for every jigsaw started here; the
// finished JPEG comes from takeLongJigsawExportResult below.
EngineStream<bridge::ClusterProgress> exportLongJigsawJpegWithProgress(
    const std::vector<bridge::LongJigsawExportItem>& items, uint32_t layout, float borderPercent, float spacingPercent,
    float shadowPercent, uint32_t backgroundArgb, std::optional<uint32_t> fixedSide) {
  return api().exportLongJigsawJpegWithProgress(items, layout, borderPercent, spacingPercent, shadowPercent,
                                                backgroundArgb, fixedSide, kLongJigsawJpegQuality,
                                                kLongJigsawChromaSubsampling);
}

QCoro::Task<QByteArray> exportPsdJigsawPng(const QString& templatePath,
                                           const std::vector<bridge::PsdJigsawPhotoItem>& photos, uint32_t width,
                                           uint32_t height) {
  return api().exportPsdJigsawPng(templatePath, photos, width, height);
}

QCoro::Task<QStringList> listSystemFontFamilies() { return api().listSystemFontFamilies(); }

QCoro::Task<std::optional<QByteArray>> loadSystemFontBytes(const QString& family, uint32_t weight) {
  return api().loadSystemFontBytes(family, weight);
}

QCoro::Task<bridge::PsdTemplateParseResult> parsePsdTemplate(const QString& templatePath) {
  return api().parsePsdTemplate(templatePath);
}

QCoro::Task<QByteArray> resizePickThumbWithWatermarkJson(const QString& imagePath, uint32_t maxEdge,
                                                         const std::optional<QString>& watermarkJson) {
  return api().resizePickThumbWithWatermarkJson(imagePath, maxEdge, kPickThumbJpegQuality, watermarkJson);
}

// Uses the caller's quality, not kPickThumbJpegQuality, and always passes nullopt for the
// watermark. Sending it through resizeImage instead would lose the EXIF stripping that this
// function exists for.
QCoro::Task<QByteArray> resizeImageForGuests(const QString& imagePath, uint32_t maxLongSide, uint8_t quality) {
  return api().resizePickThumbWithWatermarkJson(imagePath, maxLongSide, quality, std::nullopt);
}

// Call it only after the stream of exportLongJigsawJpegWithProgress has ended without throwing; a
// failed stitch leaves no new JPEG to take.
QCoro::Task<QByteArray> takeLongJigsawExportResult() { return api().takeLongJigsawExportResult(); }

}  // namespace EngineImageTools
