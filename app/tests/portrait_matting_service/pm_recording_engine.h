// A matting engine that records each call by name and can hold the model load until the test lets it go, or
// fail the next load or release.
#pragma once

#include <QStringList>

#include <map>
#include <memory>
#include <stdexcept>

#include "portrait_matting/service/pm_matting_engine.h"
#include "utils/shared_completion.h"

namespace pm_test {

// Answers engine calls from public fields that a test fills in beforehand, and leaves the latest
// arguments in the last... fields. Apart from resolveModelFile, a call adds its line to calls
// before it meets a gate or a scripted failure, so held and failed calls are visible too. A gate
// is a completion shared with the test, and the call stays suspended until the test completes it.
// The fail... flags clear themselves when they fire, while paths in failures and unreadableSizes
// keep failing. Nothing is locked, so tests and calls belong on one thread.
class PmRecordingEngine final : public PmMattingEngine {
 public:
  // Each line is a name followed by its arguments, separated by spaces. Tests compare whole lines,
  // so changing a format here breaks them.
  QStringList calls;
  // Left empty, it reports that no model file is missing.
  MissingModelFiles missing;
  bool failNextLoad = false;
  bool failNextRelease = false;
  bool failNextWarmup = false;
  std::shared_ptr<SharedCompletion> loadGate;  // set: loads wait for it
  // These hold the most recent call that carries such an argument. A composition or a tile has no
  // edge value and leaves lastEdge from an earlier call, and lastDpi is written by
  // portraitMattingImage alone.
  bridge::MattingBackground lastBackground;
  bridge::SubjectPlacement lastPlacement;
  bridge::CropRect lastCrop;
  std::optional<std::uint32_t> lastDpi;
  std::optional<float> lastEdge;
  QByteArray previewAnswer = "preview";
  std::map<QString, QByteArray> previewAnswers;  // by photo path, else previewAnswer
  QByteArray compositeAnswer = "composite";
  std::map<QString, std::shared_ptr<SharedCompletion>> previewGates;  // by photo path: previews wait for them
  std::shared_ptr<SharedCompletion> compositeGate;                     // set: compositions wait for it

  std::map<QString, bridge::ImageDimensions> dimensions;  // by photo path, else defaultDimensions
  bridge::ImageDimensions defaultDimensions{.width = 4000, .height = 3000};
  // Looked at after dimensions, so a path found in both still gets its size.
  QStringList unreadableSizes;            // photo paths whose size query fails
  std::map<QString, QString> failures;    // photo path -> the error text its export throws
  std::shared_ptr<SharedCompletion> imageGate;  // set: full-size mattings and sheets wait for it
  MattingSheetLayout lastSheet;
  // Empty unless a test sets it, unlike the preview and composite answers.
  QByteArray tileAnswer;

  // Matches whole lines: count("warmup") works, while count("preview") finds nothing because those
  // lines also carry a path and numbers.
  int count(const QString& name) const { return static_cast<int>(calls.count(name)); }

  // The entry is not removed, so exporting the same path again fails again. The exports call this
  // after their gate, which lets a test hold a call and have it fail on release.
  void failIfScripted(const QString& inputPath) const {
    if (const auto failure = failures.find(inputPath); failure != failures.end()) {
      throw std::runtime_error(failure->second.toStdString());
    }
  }

  QCoro::Task<MissingModelFiles> missingModelFiles(QStringList urls, QString folderKey) override {
    // Records how many addresses were asked for, not which ones.
    calls << QStringLiteral("check %1 %2").arg(folderKey).arg(urls.size());
    MissingModelFiles answer = missing;  // co_return would move from the member
    co_return answer;
  }
  // Adds no line to calls, so the load is the first entry a test sees after ensureModelLoaded().
  QCoro::Task<QString> resolveModelFile(QString relativePath) override {
    co_return QStringLiteral("/models/") + relativePath;
  }
  QCoro::Task<> loadModel(QString modelId, QString modelPath, QString relativePath) override {
    calls << QStringLiteral("loadModel %1 %2 %3").arg(modelId, modelPath, relativePath);
    if (loadGate) {
      auto waiting = SharedCompletion::wait(loadGate);
      co_await waiting;
    }
    // Read after the gate, so the flag may also be set while a load is waiting. It is cleared
    // before the throw, which lets the next load succeed.
    if (failNextLoad) {
      failNextLoad = false;
      throw std::runtime_error("model load failed");
    }
  }
  QCoro::Task<> warmupPortraitMatting() override {
    calls << QStringLiteral("warmup");
    if (failNextWarmup) {
      failNextWarmup = false;
      throw std::runtime_error("warm-up failed");
    }
    co_return;
  }
  QCoro::Task<> trimMemory() override {
    calls << QStringLiteral("trimMemory");
    co_return;
  }
  QCoro::Task<QByteArray> portraitMattingPreview(QString imagePath, std::uint32_t quality,
                                                 std::optional<std::uint32_t> maxSide,
                                                 bridge::MattingBackground background,
                                                 std::optional<float> edgeAdjust) override {
    // A missing side limit is recorded as 0.
    calls << QStringLiteral("preview %1 %2 %3").arg(imagePath).arg(quality).arg(maxSide.value_or(0));
    lastBackground = background;
    lastEdge = edgeAdjust;
    // The answer is picked before the wait, so changing previewAnswers while this call is held
    // affects later calls and not this one.
    const auto own = previewAnswers.find(imagePath);
    QByteArray answer = own != previewAnswers.end() ? own->second : previewAnswer;
    // One gate per path lets a test finish the preview of one photo while another is still held.
    if (const auto gate = previewGates.find(imagePath); gate != previewGates.end()) {
      auto waiting = SharedCompletion::wait(gate->second);
      co_await waiting;
    }
    co_return answer;
  }
  QCoro::Task<QByteArray> portraitMattingCompositePreviewFromRgba(QByteArray rgba, std::uint32_t width,
                                                                  std::uint32_t height,
                                                                  bridge::MattingBackground background,
                                                                  bridge::SubjectPlacement placement) override {
    // Records the number of bytes in place of the pixels: a 2 x 2 RGBA buffer shows as 16.
    calls << QStringLiteral("composite %1 %2x%3").arg(rgba.size()).arg(width).arg(height);
    lastBackground = background;
    lastPlacement = placement;
    // Fixed before the wait, as in the preview, so a held composition returns what was set when it
    // was called.
    QByteArray answer = compositeAnswer;
    if (compositeGate) {
      auto waiting = SharedCompletion::wait(compositeGate);
      co_await waiting;
    }
    co_return answer;
  }
  QCoro::Task<QString> portraitMattingImage(QString inputPath, QString outputPath, std::uint32_t quality,
                                            bridge::MattingBackground background, std::optional<float> edgeAdjust,
                                            bridge::SubjectPlacement placement, bridge::CropRect crop,
                                            std::optional<std::uint32_t> dpi) override {
    calls << QStringLiteral("image %1 %2 %3").arg(inputPath, outputPath).arg(quality);
    lastDpi = dpi;
    lastBackground = background;
    lastEdge = edgeAdjust;
    lastPlacement = placement;
    lastCrop = crop;
    if (imageGate) {
      auto waiting = SharedCompletion::wait(imageGate);
      co_await waiting;
    }
    failIfScripted(inputPath);
    co_return QStringLiteral("done");
  }
  QCoro::Task<bridge::ImageDimensions> getImageDimensions(QString imagePath) override {
    calls << QStringLiteral("dimensions %1").arg(imagePath);
    // The order is an explicit size, then a scripted failure, then the default of 4000 x 3000.
    if (const auto size = dimensions.find(imagePath); size != dimensions.end()) co_return size->second;
    if (unreadableSizes.contains(imagePath)) throw std::runtime_error("cannot read the image header");
    co_return defaultDimensions;
  }
  QCoro::Task<QString> portraitMattingLayoutExport(QString inputPath, QString outputPath,
                                                   std::optional<float> edgeAdjust, bridge::SubjectPlacement placement,
                                                   bridge::CropRect crop, bridge::MattingBackground background,
                                                   MattingSheetLayout layout) override {
    calls << QStringLiteral("sheet %1 %2").arg(inputPath, outputPath);
    lastBackground = background;
    lastEdge = edgeAdjust;
    lastPlacement = placement;
    lastCrop = crop;
    lastSheet = layout;
    // The same gate as for full-size mattings, so completing it lets both kinds of export go on.
    if (imageGate) {
      auto waiting = SharedCompletion::wait(imageGate);
      co_await waiting;
    }
    failIfScripted(inputPath);
    co_return QStringLiteral("Id photo layout export completed");
  }
  QCoro::Task<QByteArray> portraitMattingRenderIdPhotoTileJpegFromRgba(QByteArray rgba, std::uint32_t width,
                                                                       std::uint32_t height,
                                                                       bridge::SubjectPlacement placement,
                                                                       bridge::CropRect crop,
                                                                       bridge::MattingBackground background,
                                                                       std::uint32_t tileWidth,
                                                                       std::uint32_t tileHeight) override {
    calls << QStringLiteral("tile %1x%2 %3x%4").arg(width).arg(height).arg(tileWidth).arg(tileHeight);
    lastBackground = background;
    lastPlacement = placement;
    lastCrop = crop;
    // A tile call adds two lines, so calls.back() gives the byte count and the line before it
    // gives the sizes.
    calls << QStringLiteral("tile bytes %1").arg(rgba.size());
    QByteArray answer = tileAnswer;
    co_return answer;
  }
  QCoro::Task<QString> releasePortraitMatting() override {
    calls << QStringLiteral("release");
    // The flag is cleared before the throw, so a second release goes through.
    if (failNextRelease) {
      failNextRelease = false;
      throw std::runtime_error("release failed");
    }
    co_return QStringLiteral("released");
  }
};

}  // namespace pm_test
