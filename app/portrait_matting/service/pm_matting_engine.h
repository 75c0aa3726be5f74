// What the matting service asks of the engine and of the model folders, behind an interface: the app goes
// through the bridge, tests record the calls and script answers and failures.
#pragma once

#include <QByteArray>
#include <QString>
#include <bridge/records/image_tools.h>
#include <bridge/records/matting.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "bridge_client/engine_single_model_api.h"
#include "service/native/model_file_engine.h"

// Sets out the asynchronous calls the matting work makes, on top of the model-folder calls
// inherited from ModelFileEngine. The calls fall into two kinds: those that take an image path,
// and those that take an RGBA buffer already in memory and so need its width and height as well.
// Results come back through tasks, as image bytes, a text or a size. Arguments are passed by
// value, so an implementation written as a coroutine holds its own copies in its frame and can use
// them after a suspension, when the caller's variables may be gone. PmBridgeMattingEngine below is
// the implementation that reaches the real engine.
class APP_EXPORT PmMattingEngine : public ModelFileEngine {
 public:
  // Gives no value; a failure can reach the caller only as an exception.
  virtual QCoro::Task<> warmupPortraitMatting() = 0;
  virtual QCoro::Task<> trimMemory() = 0;
  // Starts from the image file and returns encoded or raw bytes as the engine delivers them. An
  // absent maxSide or edgeAdjust is passed on as absent, which is not the same as passing 0. There
  // is no placement or crop here; the composite call below takes a placement.
  virtual QCoro::Task<QByteArray> portraitMattingPreview(QString imagePath, std::uint32_t quality,
                                                         std::optional<std::uint32_t> maxSide,
                                                         bridge::MattingBackground background,
                                                         std::optional<float> edgeAdjust) = 0;
  // The byte array does not carry its dimensions, so width and height must be those of this very
  // buffer. A new background or placement can be tried by calling again with the same pixels,
  // without naming the image file.
  virtual QCoro::Task<QByteArray> portraitMattingCompositePreviewFromRgba(QByteArray rgba, std::uint32_t width,
                                                                          std::uint32_t height,
                                                                          bridge::MattingBackground background,
                                                                          bridge::SubjectPlacement placement) = 0;
  // `dpi`: the print resolution the file states; none: none stated.
  virtual QCoro::Task<QString> portraitMattingImage(QString inputPath, QString outputPath, std::uint32_t quality,
                                                    bridge::MattingBackground background,
                                                    std::optional<float> edgeAdjust,
                                                    bridge::SubjectPlacement placement, bridge::CropRect crop,
                                                    std::optional<std::uint32_t> dpi) = 0;
  // The photo's pixel size from its header.
  virtual QCoro::Task<bridge::ImageDimensions> getImageDimensions(QString imagePath) = 0;
  // Mattes the photo and writes the print sheet of its ID photo as a JPEG at 300 DPI.
  virtual QCoro::Task<QString> portraitMattingLayoutExport(QString inputPath, QString outputPath,
                                                           std::optional<float> edgeAdjust,
                                                           bridge::SubjectPlacement placement, bridge::CropRect crop,
                                                           bridge::MattingBackground background,
                                                           MattingSheetLayout layout) = 0;
  // One ID-photo tile, tileWidth × tileHeight, as JPEG bytes from an already matted RGBA buffer.
  virtual QCoro::Task<QByteArray> portraitMattingRenderIdPhotoTileJpegFromRgba(
      QByteArray rgba, std::uint32_t width, std::uint32_t height, bridge::SubjectPlacement placement,
      bridge::CropRect crop, bridge::MattingBackground background, std::uint32_t tileWidth,
      std::uint32_t tileHeight) = 0;
  // Unlike warmupPortraitMatting, this answers with a text, which the bridge implementation passes
  // on unchanged.
  virtual QCoro::Task<QString> releasePortraitMatting() = 0;
};

// The same calls on the process-wide bridge client and the app's model folders.
class APP_EXPORT PmBridgeMattingEngine final : public ModelFilesOnBridge<PmMattingEngine> {
 public:
  // Needs an initialised engine library: the client is fetched when the method is called, before
  // there is a task to await.
  QCoro::Task<> warmupPortraitMatting() override;
  QCoro::Task<> trimMemory() override;
  // Uses the single-model API object, with the same early throw as the warm-up.
  QCoro::Task<QByteArray> portraitMattingPreview(QString imagePath, std::uint32_t quality,
                                                 std::optional<std::uint32_t> maxSide,
                                                 bridge::MattingBackground background,
                                                 std::optional<float> edgeAdjust) override;
  QCoro::Task<QByteArray> portraitMattingCompositePreviewFromRgba(QByteArray rgba, std::uint32_t width,
                                                                  std::uint32_t height,
                                                                  bridge::MattingBackground background,
                                                                  bridge::SubjectPlacement placement) override;
  // The edge value is an optional float here, while PmExportValues holds it as a double, so a
  // caller has to narrow it.
  QCoro::Task<QString> portraitMattingImage(QString inputPath, QString outputPath, std::uint32_t quality,
                                            bridge::MattingBackground background, std::optional<float> edgeAdjust,
                                            bridge::SubjectPlacement placement, bridge::CropRect crop,
                                            std::optional<std::uint32_t> dpi) override;
  // Goes through the engine's image tools and not through the matting model's API.
  QCoro::Task<bridge::ImageDimensions> getImageDimensions(QString imagePath) override;
  // The file takes no quality or dpi argument, in contrast to portraitMattingImage; the sheet's
  // arrangement comes in through layout.
  QCoro::Task<QString> portraitMattingLayoutExport(QString inputPath, QString outputPath,
                                                   std::optional<float> edgeAdjust, bridge::SubjectPlacement placement,
                                                   bridge::CropRect crop, bridge::MattingBackground background,
                                                   MattingSheetLayout layout) override;
  // Like the layout export, this goes through a static bridge function. The placement and crop
  // come before the background, while the composite preview takes the background first.
  QCoro::Task<QByteArray> portraitMattingRenderIdPhotoTileJpegFromRgba(
      QByteArray rgba, std::uint32_t width, std::uint32_t height, bridge::SubjectPlacement placement,
      bridge::CropRect crop, bridge::MattingBackground background, std::uint32_t tileWidth,
      std::uint32_t tileHeight) override;
  QCoro::Task<QString> releasePortraitMatting() override;
};
