// The engine's single-model tools: face restoration, super resolution (a progress job whose outcome is taken
// afterwards), brush inpainting and portrait matting with its ID-photo sheets, with the releases of their models.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <bridge/records/cluster.h>
#include <bridge/records/inpaint.h>
#include <bridge/records/matting.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "bridge_client/engine_stream.h"
#include "bridge_client/engine_stream_stop.h"

class EngineApiClient;

// The print sheet of portraitMattingLayoutExport: paper and ID-photo sizes in pixels and each tile's top-left.
struct MattingSheetLayout {
  uint32_t paperWidth = 0;
  uint32_t paperHeight = 0;
  uint32_t photoWidth = 0;
  uint32_t photoHeight = 0;
  bool photoRotated = false;
  std::vector<int32_t> tileXs;
  std::vector<int32_t> tileYs;
  bool cropLines = false;
};

// What a super resolution's reader does with each progress item (its progress and message).
using SuperResolutionProgress = std::function<void(const bridge::ClusterProgress&)>;

// Calls on the client; every one may fail with the engine's error text. Previews come back as preview buffers
// (u32 width, u32 height little-endian, then RGBA).
class APP_EXPORT EngineSingleModelApi {
 public:
  explicit EngineSingleModelApi(EngineApiClient& client) : _client(&client) {}

  // Repairs the photo under the strokes and writes it to outputPath. Answers "Inpaint completed".
  QCoro::Task<QString> inpaintImage(const QString& inputPath, const std::vector<bridge::InpaintStroke>& strokes,
                                    const QString& outputPath, uint32_t quality);
  // The repair at preview size.
  QCoro::Task<QByteArray> inpaintPreview(const QString& imagePath, const std::vector<bridge::InpaintStroke>& strokes);
  // An already cut-out RGBA image recomposed on the background with the placement, as a preview.
  QCoro::Task<QByteArray> portraitMattingCompositePreviewFromRgba(const QByteArray& rgba, uint32_t width,
                                                                  uint32_t height,
                                                                  const bridge::MattingBackground& background,
                                                                  const bridge::SubjectPlacement& placement);
  // Cuts the person out and writes the file: ".jpg" with a background, ".png" without, stating `dpi` dots per
  // inch as its print resolution when given.
  QCoro::Task<QString> portraitMattingImage(const QString& inputPath, const QString& outputPath, uint32_t quality,
                                            const bridge::MattingBackground& background,
                                            std::optional<float> edgeAdjust, const bridge::SubjectPlacement& placement,
                                            const bridge::CropRect& crop, std::optional<uint32_t> dpi = std::nullopt);
  // Lays the ID photo out on a print sheet written as JPEG. Answers "Id photo layout export completed".
  QCoro::Task<QString> portraitMattingLayoutExport(const QString& inputPath, const QString& outputPath,
                                                   uint32_t quality, std::optional<float> edgeAdjust,
                                                   const bridge::SubjectPlacement& placement,
                                                   const bridge::CropRect& crop,
                                                   const bridge::MattingBackground& background,
                                                   const MattingSheetLayout& layout, uint32_t dpi);
  // The cut-out at preview size, its longer side at most maxSide when given.
  QCoro::Task<QByteArray> portraitMattingPreview(const QString& imagePath, uint32_t quality,
                                                 std::optional<uint32_t> maxSide,
                                                 const bridge::MattingBackground& background,
                                                 std::optional<float> edgeAdjust);
  // One ID-photo tile as JPEG bytes from an already cut-out RGBA image.
  QCoro::Task<QByteArray> portraitMattingRenderIdPhotoTileJpegFromRgba(
      const QByteArray& rgba, uint32_t width, uint32_t height, uint32_t quality,
      const bridge::SubjectPlacement& placement, const bridge::CropRect& crop,
      const bridge::MattingBackground& background, uint32_t photoWidth, uint32_t photoHeight, uint32_t dpi);
  QCoro::Task<QString> releaseFaceRestoration();
  QCoro::Task<QString> releasePortraitMatting();
  QCoro::Task<QString> releaseSuperResolution();
  // Restores the faces and writes the photo. Answers "Face restoration completed".
  QCoro::Task<QString> restoreFaceImage(const QString& inputPath, const QString& outputPath, bool onlyCenterFace,
                                        bool pasteByFaceShape, uint32_t quality, float fidelity);
  // The restoration at preview size, its longer side at most maxSide when given.
  QCoro::Task<QByteArray> restoreFacePreview(const QString& imagePath, bool onlyCenterFace, bool pasteByFaceShape,
                                             float fidelity, std::optional<uint32_t> maxSide);
  // The job's progress; it ends when the job has left its outcome for takeSuperResolveImageResult.
  EngineStream<bridge::ClusterProgress> superResolveImageWithProgress(const QString& inputPath,
                                                                      const QString& outputPath, uint32_t scale,
                                                                      uint32_t quality);
  // The last job's outcome, once: "Super resolution completed" or the marked failure.
  QCoro::Task<QString> takeSuperResolveImageResult();
  // The pair: reads the job's stream to its end, handing each item to onProgress, then takes the outcome.
  // A failed job throws EngineCallException with the engine's error text.
  QCoro::Task<QString> superResolve(const QString& inputPath, const QString& outputPath, uint32_t scale,
                                    uint32_t quality, SuperResolutionProgress onProgress);
  // One inference of the loaded portrait_matting model on zeros.
  QCoro::Task<> warmupPortraitMatting();

 private:
  EngineApiClient* _client;
};

// The first line of an outcome that holds a failure: 29 characters and a line feed.
inline constexpr const char* kSuperResolutionErrorMarker = "__vx_super_resolution_error__\n";

// Hands each item of a job's stream to onProgress until the stream ends; a stream error cancels the stream and
// is passed on. `stop` ends the reading at once: the stream is cancelled and the engine job stops at its next
// item.
APP_EXPORT QCoro::Task<> readSuperResolutionProgress(EngineStream<bridge::ClusterProgress> progress,
                                                     SuperResolutionProgress onProgress,
                                                     std::shared_ptr<EngineStreamStop> stop = nullptr);

// The outcome as the written result; one that begins with the whole marker throws EngineCallException with the
// text after it.
APP_EXPORT QString superResolutionOutcome(const QString& outcome);

// The longest preview side of a face restoration: none below a 3000-pixel long side, else the larger of half of
// it and 3000.
APP_EXPORT std::optional<uint32_t> restoreFacePreviewMaxSide(uint32_t width, uint32_t height);

// The calls on the process-wide client with the values the tools always send (JPEG quality 98). Before
// initEngineLib each throws EngineStateError at once and sends nothing.
namespace EngineSingleModel {

inline constexpr uint32_t kJpegQuality = 98;
inline constexpr uint32_t kMattingPreviewMaxSide = 2000;
inline constexpr uint32_t kPrintDpi = 300;

APP_EXPORT QCoro::Task<QString> inpaintImage(const QString& inputPath, const std::vector<bridge::InpaintStroke>& strokes,
                                             const QString& outputPath);
APP_EXPORT QCoro::Task<QByteArray> inpaintPreview(const QString& imagePath,
                                                  const std::vector<bridge::InpaintStroke>& strokes);
APP_EXPORT QCoro::Task<QByteArray> portraitMattingCompositePreviewFromRgba(
    const QByteArray& rgba, uint32_t width, uint32_t height, const bridge::MattingBackground& background,
    const bridge::SubjectPlacement& placement);
APP_EXPORT QCoro::Task<QString> portraitMattingImage(const QString& inputPath, const QString& outputPath,
                                                     const bridge::MattingBackground& background,
                                                     std::optional<float> edgeAdjust,
                                                     const bridge::SubjectPlacement& placement,
                                                     const bridge::CropRect& crop);
APP_EXPORT QCoro::Task<QString> portraitMattingLayoutExport(const QString& inputPath, const QString& outputPath,
                                                            std::optional<float> edgeAdjust,
                                                            const bridge::SubjectPlacement& placement,
                                                            const bridge::CropRect& crop,
                                                            const bridge::MattingBackground& background,
                                                            const MattingSheetLayout& layout);
// At most 2000 pixels on the longer side, with no background.
APP_EXPORT QCoro::Task<QByteArray> portraitMattingPreview(const QString& imagePath, std::optional<float> edgeAdjust);
APP_EXPORT QCoro::Task<QByteArray> portraitMattingRenderIdPhotoTileJpegFromRgba(
    const QByteArray& rgba, uint32_t width, uint32_t height, const bridge::SubjectPlacement& placement,
    const bridge::CropRect& crop, const bridge::MattingBackground& background, uint32_t photoWidth,
    uint32_t photoHeight);
APP_EXPORT QCoro::Task<QString> releaseFaceRestoration();
APP_EXPORT QCoro::Task<QString> releasePortraitMatting();
APP_EXPORT QCoro::Task<QString> releaseSuperResolution();
APP_EXPORT QCoro::Task<QString> restoreFaceImage(const QString& inputPath, const QString& outputPath,
                                                 bool onlyCenterFace, bool pasteByFaceShape, float fidelity);
APP_EXPORT QCoro::Task<QByteArray> restoreFacePreview(const QString& imagePath, bool onlyCenterFace,
                                                      bool pasteByFaceShape, float fidelity,
                                                      std::optional<uint32_t> maxSide);
APP_EXPORT EngineStream<bridge::ClusterProgress> superResolveImageWithProgress(const QString& inputPath,
                                                                               const QString& outputPath,
                                                                               uint32_t scale);
APP_EXPORT QCoro::Task<QString> takeSuperResolveImageResult();
APP_EXPORT QCoro::Task<QString> superResolve(const QString& inputPath, const QString& outputPath, uint32_t scale,
                                             SuperResolutionProgress onProgress);
APP_EXPORT QCoro::Task<> warmupPortraitMatting();

}  // namespace EngineSingleModel
