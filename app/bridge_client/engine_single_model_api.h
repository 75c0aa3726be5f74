// The engine's single-model tools: face restoration, super resolution (a progress job whose outcome is taken
// afterwards) and brush inpainting, with the releases of their models.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <bridge/records/cluster.h>
#include <bridge/records/inpaint.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "bridge_client/engine_stream.h"

class EngineApiClient;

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
  QCoro::Task<QString> releaseFaceRestoration();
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

 private:
  EngineApiClient* _client;
};

// The first line of an outcome that holds a failure: 29 characters and a line feed.
inline constexpr const char* kSuperResolutionErrorMarker = "__vx_super_resolution_error__\n";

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

APP_EXPORT QCoro::Task<QString> inpaintImage(const QString& inputPath, const std::vector<bridge::InpaintStroke>& strokes,
                                             const QString& outputPath);
APP_EXPORT QCoro::Task<QByteArray> inpaintPreview(const QString& imagePath,
                                                  const std::vector<bridge::InpaintStroke>& strokes);
APP_EXPORT QCoro::Task<QString> releaseFaceRestoration();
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

}  // namespace EngineSingleModel
