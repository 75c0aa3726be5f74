// The detail controller of one best-group project on a real database, with an engine double that answers
// and records its calls: the fixture its test files share.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include "bridge_client/engine_ogp_export_marker.h"
#include "ogp_import_fixture.h"
#include "optimal_group_photo/controller/ogp_add_face_progress.h"
#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/data/ogp_project_repository.h"
#include "optimal_group_photo/data/ogp_replacement_repository.h"
#include "optimal_group_photo/service/ogp_model_pack_gate.h"
#include "service/ai_image/ai_inpaint_remote_config.h"
#include "support/answer_gate.h"
#include "support/database_hold.h"
#include "support/held_basic_load.h"
#include "support/ogp_ready_pack_gate.h"
#include "utils/app_file_system.h"
#include "utils/app_paths.h"
#include "utils/shared_completion.h"
#include "widgets_shared/recording_view_util.h"

namespace ogp_import_test {

// The AI repaint's engine steps: each answers what the test set and records what it was given.
class FakeAiInpaintEngine final : public OgpAiInpaintEngine {
 public:
  bridge::OgpInpaintFusionRoiResult roi;
  bridge::OgpAiInpaintUploadResult upload;
  std::optional<std::string> roiError;
  std::optional<std::string> uploadError;
  std::vector<OgpRectD> roiRegions;
  std::vector<std::size_t> priorEditCounts;
  std::vector<OgpRectD> uploadRegions;
  int references = 0;

  QCoro::Task<bridge::OgpInpaintFusionRoiResult> prepareFusionRoi(QString, std::uint32_t, std::uint32_t,
                                                                  std::vector<bridge::OgpReplaceOp>, QString, float,
                                                                  float, std::vector<bridge::OgpCloneStampStroke>,
                                                                  OgpRectD region) override {
    roiRegions.push_back(region);
    if (roiError) throw std::runtime_error(*roiError);
    bridge::OgpInpaintFusionRoiResult answer = roi;
    co_return answer;
  }
  QCoro::Task<QByteArray> applyPriorEdits(QByteArray packed, std::vector<bridge::OgpAiInpaintPriorEdit> prior,
                                          std::uint32_t, std::uint32_t) override {
    priorEditCounts.push_back(prior.size());
    co_return packed;
  }
  QCoro::Task<bridge::OgpAiInpaintUploadResult> prepareUpload(QByteArray, OgpRectD region, std::uint32_t,
                                                              bool) override {
    uploadRegions.push_back(region);
    if (uploadError) throw std::runtime_error(*uploadError);
    bridge::OgpAiInpaintUploadResult answer = upload;
    co_return answer;
  }
  QCoro::Task<QByteArray> prepareReference(QByteArray bytes, bool, std::uint32_t) override {
    ++references;
    co_return bytes;
  }
};

// Answers the detail page's engine calls and records them; a save or a disk load can be held at a gate.
class FakeDetailEngine final : public OgpDetailEngine {
 public:
  std::map<QString, bridge::ImageDimensions> dimensions;  // absent: the call fails
  QByteArray composed = QByteArray("composed");
  QByteArray loaded = QByteArray("loaded");
  std::shared_ptr<SharedCompletion> saveGate;
  std::shared_ptr<SharedCompletion> loadGate;
  int composes = 0;
  int warmups = 0;
  int loads = 0;
  QStringList saved;
  QStringList warmedBases;

  QCoro::Task<bridge::ImageDimensions> imageDimensions(QString path) override {
    const auto it = dimensions.find(QFileInfo(path).fileName());
    if (it == dimensions.end()) throw std::runtime_error("unreadable");
    co_return it->second;
  }
  QCoro::Task<> warmPreviewBase(QString path) override {
    warmedBases << QFileInfo(path).fileName();
    co_return;
  }
  QCoro::Task<> clearPreviewBaseCache() override { co_return; }
  QCoro::Task<> warmupImportModels() override {
    ++warmups;
    co_return;
  }
  QCoro::Task<std::optional<QByteArray>> composePreview(QString, OgpBuildReplaceOps buildReplaceOps, OgpProgressCallback,
                                                        QString, std::vector<OgpFusionTimelineEntry> timeline) override {
    ++composes;
    if (composeError) throw std::runtime_error(*composeError);
    std::vector<OgpReplacementPair> pairs;
    for (const OgpFusionTimelineEntry& entry : timeline) {
      if (entry.pair) pairs.push_back(*entry.pair);
    }
    lastOps = co_await buildReplaceOps(pairs);
    co_return composed + QByteArray::number(composes);
  }
  QCoro::Task<> savePreviewJpeg(QString path, QByteArray packed) override {
    if (saveGate) co_await SharedCompletion::wait(saveGate);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write");
    file.write(packed);
    saved << QString::fromLatin1(packed);
  }
  QCoro::Task<QByteArray> expressionEditCropPreview(QString, bridge::FaceDetection, bridge::OgpExpressionControls,
                                                    float faceSharpenAmount) override {
    cropSharpens.push_back(faceSharpenAmount);
    QByteArray answer = co_await cropPreviewAnswer(editedCrop);
    co_return answer;
  }
  QCoro::Task<QByteArray> expressionEditSourceCropPreview(QString, bridge::FaceDetection, float cropScale) override {
    sourceCropScales.push_back(cropScale);
    QByteArray answer = co_await cropPreviewAnswer(sourceCrop);
    co_return answer;
  }
  QCoro::Task<> warmLpLandmarks(OgpFaceModel face, QString path, bool isTarget) override {
    if (failWarmLandmarks) throw std::runtime_error("no pack");
    warmedFaces << QStringLiteral("%1:%2:%3").arg(face.id).arg(QFileInfo(path).fileName()).arg(isTarget);
    co_return;
  }
  QCoro::Task<QByteArray> loadPreviewJpeg(QString, std::uint32_t, std::uint32_t) override {
    ++loads;
    if (loadGate) co_await SharedCompletion::wait(loadGate);
    QByteArray answer = loaded;  // a named copy: co_return would move the member out
    co_return answer;
  }

  std::vector<bridge::OgpReplaceOp> lastOps;
  // The expression preview's crops: what they answer, held at the gate while it is closed.
  QByteArray editedCrop = QByteArray("crop");
  QByteArray sourceCrop = QByteArray("source crop");
  std::optional<std::string> cropPreviewError;
  // Preview crop calls counted from 0 across both kinds; a call with a gate here waits for it, and
  // cropAnswerOf (when set) gives each call's bytes.
  std::size_t cropPreviewCalls = 0;
  std::map<std::size_t, AnswerGate> cropPreviewGates;
  std::function<QByteArray(std::size_t call)> cropAnswerOf;
  std::vector<float> cropSharpens;
  std::vector<float> sourceCropScales;
  QStringList warmedFaces;
  bool failWarmLandmarks = false;

  // Adding faces, the closed-eye check and AI repaint.
  std::optional<std::string> composeError;  // every compose fails with it
  // The eye check holds one result, the one of the last stream: eyeResultOf gives it for the boxes (none:
  // every box open at 0.95). A stream hands its items over, then passes eyeGate.
  std::function<bridge::EyeStateWithFaceMinOpenResult(const std::vector<bridge::FaceBox>&)> eyeResultOf;
  std::vector<bridge::ClusterProgress> eyeItems;
  std::optional<std::string> eyeStreamError;
  AnswerGate eyeGate;
  std::vector<std::vector<bridge::FaceBox>> eyeCalls;
  std::vector<bool> eyeLockHeldAtTake;
  // The crop answers the region it was asked for at half size unless cropAnswer is set, and writes the file.
  std::optional<bridge::GprCropRegionJpegResult> cropAnswer;
  std::optional<std::string> cropError;
  std::vector<OgpRectD> cropRegions;
  QStringList cropPaths;
  // The 106-point step echoes what it is given, or fails.
  std::optional<std::string> enrichError;
  std::vector<bridge::ImageFaceResult> enriched;
  FakeAiInpaintEngine aiInpaintEngine;

  EngineHeldResultLock& heldResultLock() override { return _eyeLock; }
  QCoro::Task<bool> streamEyeStateForFaceBoxes(QString, std::vector<bridge::FaceBox> boxes,
                                               EyeItemHandler onItem) override {
    eyeCalls.push_back(boxes);
    _heldEye = eyeResultOf ? eyeResultOf(boxes) : openEyes(boxes.size());
    for (const bridge::ClusterProgress& item : eyeItems) {
      if (!onItem(item)) co_return false;
    }
    co_await eyeGate.pass();
    if (eyeStreamError) throw std::runtime_error(*eyeStreamError);
    co_return true;
  }
  QCoro::Task<bridge::EyeStateWithFaceMinOpenResult> takeEyeStateForFaceBoxes() override {
    eyeLockHeldAtTake.push_back(_eyeLock.isHeld());
    if (!_heldEye) throw std::runtime_error("无闭眼检测结果");
    bridge::EyeStateWithFaceMinOpenResult result = std::move(*_heldEye);
    _heldEye.reset();
    co_return result;
  }
  QCoro::Task<bridge::GprCropRegionJpegResult> cropRegionToJpeg(QString, OgpRectD region, QString outputPath,
                                                                std::uint8_t) override {
    cropRegions.push_back(region);
    cropPaths << outputPath;
    if (cropError) throw std::runtime_error(*cropError);
    QFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the crop");
    file.write("crop jpeg");
    bridge::GprCropRegionJpegResult answer = cropAnswer.value_or(bridge::GprCropRegionJpegResult{
        region.x, region.y, region.width, region.height, static_cast<std::uint32_t>(region.width / 2),
        static_cast<std::uint32_t>(region.height / 2)});
    co_return answer;
  }
  QCoro::Task<bridge::ImageFaceResult> enrichWithLandmarks106(bridge::ImageFaceResult result) override {
    if (enrichError) throw std::runtime_error(*enrichError);
    enriched.push_back(result);
    co_return result;
  }
  OgpAiInpaintEngine& aiInpaint() override { return aiInpaintEngine; }

  QCoro::Task<QByteArray> cropPreviewAnswer(QByteArray fallback) {
    const std::size_t call = cropPreviewCalls++;
    if (const auto gate = cropPreviewGates.find(call); gate != cropPreviewGates.end()) co_await gate->second.pass();
    if (cropPreviewError) throw std::runtime_error(*cropPreviewError);
    co_return cropAnswerOf ? cropAnswerOf(call) : fallback;
  }

  static bridge::EyeStateWithFaceMinOpenResult openEyes(std::size_t count) {
    bridge::EyeStateWithFaceMinOpenResult result;
    result.closed_per_face.assign(count, false);
    result.min_open_per_face.assign(count, 0.95f);
    return result;
  }

  // ---- One-click best group, bake and export ----
  // The eye batch answers each input with these closed flags and probabilities (absent: none for the faces).
  std::vector<bool> eyeClosed;
  std::vector<std::optional<float>> eyeProbabilities;
  std::vector<bridge::ClusterProgress> eyeBatchItems;
  std::vector<std::vector<bridge::OgpEyeBatchInput>> eyeBatches;
  std::vector<bool> eyeBatchLockHeldAtTake;
  std::optional<std::string> eyeError;
  // The JPEG composition writes this (none: it writes no file); strokes are drawn in as a marker line.
  std::optional<QByteArray> composedJpeg = QByteArray("\xFF\xD8\xFF", 3) + " composed";
  std::vector<double> exportFractions = {0.0, 0.02, 0.03, 0.5, 0.93};
  QStringList composedOutputs;
  QStringList psdOutputs;
  std::vector<std::vector<std::string>> psdLayerNames;
  std::string psdResult = "ok";
  QStringList packOutputs;
  QStringList strokedFiles;
  std::vector<std::uint32_t> strokeQualities;
  // Runs at each eye item, before the controller sees it.
  std::function<void()> beforeEyeItem;
  std::vector<std::pair<QString, std::uint32_t>> resizes;
  QStringList exifCopies;
  int layerCacheClears = 0;

  // The batch holds the outputs of its last stream, as the engine does.
  QCoro::Task<bool> streamEyeStateBatch(std::vector<bridge::OgpEyeBatchInput> inputs, EyeItemHandler onItem) override {
    eyeBatches.push_back(inputs);
    std::vector<bridge::OgpEyeBatchOutput> outputs;
    for (const bridge::OgpEyeBatchInput& input : inputs) {
      bridge::OgpEyeBatchOutput output;
      output.image_path = input.image_path;
      output.closed_per_face = eyeClosed;
      output.min_open_per_face = eyeProbabilities;
      outputs.push_back(output);
    }
    _heldEyeBatch = std::move(outputs);
    for (const bridge::ClusterProgress& item : eyeBatchItems) {
      if (beforeEyeItem) beforeEyeItem();
      if (!onItem(item)) co_return false;
    }
    if (eyeError) throw std::runtime_error(*eyeError);
    co_return true;
  }
  QCoro::Task<std::vector<bridge::OgpEyeBatchOutput>> takeEyeStateBatch() override {
    eyeBatchLockHeldAtTake.push_back(_eyeLock.isHeld());
    if (!_heldEyeBatch) throw std::runtime_error("无 OGP 闭眼批量检测结果");
    std::vector<bridge::OgpEyeBatchOutput> outputs = std::move(*_heldEyeBatch);
    _heldEyeBatch.reset();
    co_return outputs;
  }
  QCoro::Task<> composeExportJpeg(QString, OgpBuildReplaceOps buildReplaceOps, std::uint32_t,
                                  OgpProgressCallback onProgress, QString outputPath, QString, int,
                                  std::vector<OgpFusionTimelineEntry> timeline) override {
    std::vector<OgpReplacementPair> pairs;
    for (const OgpFusionTimelineEntry& entry : timeline) {
      if (entry.pair) pairs.push_back(*entry.pair);
    }
    lastOps = co_await buildReplaceOps(pairs);
    for (double fraction : exportFractions) onProgress(fraction, QStringLiteral("engine"));
    composedOutputs << outputPath;
    if (composedJpeg) writeAll(outputPath, *composedJpeg);
  }
  QCoro::Task<QString> exportLayeredPsd(QString, OgpBuildReplaceOps, QString, std::vector<OgpFusionTimelineEntry>,
                                        std::vector<std::string> layerNames, std::uint32_t, OgpProgressCallback,
                                        float, float, std::vector<bridge::OgpReplaceOp>, QString outputPath,
                                        std::vector<OgpRetouchStroke>) override {
    psdOutputs << outputPath;
    psdLayerNames.push_back(layerNames);
    writeAll(outputPath, "psd");
    co_return ogpExportResultOrError(psdResult);
  }
  QCoro::Task<QString> exportMaterialPack(std::vector<bridge::OgpAiInpaintPriorEdit>, QString basePath,
                                          std::vector<std::string>, std::uint32_t, OgpProgressCallback, float, float,
                                          std::vector<bridge::OgpReplaceOp>, QString outputPath) override {
    packOutputs << outputPath;
    QDir().mkpath(outputPath);
    writeAll(QDir(outputPath).filePath(QStringLiteral("底图.") + QFileInfo(basePath).suffix().toLower()), "base");
    writeAll(QDir(outputPath).filePath(QStringLiteral("face_1.png")), "face");
    co_return outputPath;
  }
  QCoro::Task<> drawStrokesIntoJpeg(QString path, QString, std::uint32_t quality, std::vector<OgpRetouchStroke> strokes,
                                    QSizeF) override {
    strokedFiles << QFileInfo(path).fileName();
    strokeQualities.push_back(quality);
    QFile file(path);
    if (!file.open(QIODevice::Append)) throw std::runtime_error("cannot stroke");
    file.write(QByteArray(" strokes:") + QByteArray::number(static_cast<int>(strokes.size())));
    co_return;
  }
  QCoro::Task<QByteArray> resizeImage(QString path, std::uint32_t maxLongSide, std::uint8_t) override {
    resizes.emplace_back(QFileInfo(path).fileName(), maxLongSide);
    co_return QByteArray("\xFF\xD8\xFF", 3) + " resized";
  }
  QCoro::Task<> copyExif(QString sourcePath, QString targetPath) override {
    exifCopies << QFileInfo(sourcePath).fileName() + u'>' + QFileInfo(targetPath).fileName();
    co_return;
  }
  QCoro::Task<> clearLayerCache() override {
    ++layerCacheClears;
    co_return;
  }
  static void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write");
    file.write(bytes);
  }

 private:
  EngineHeldResultLock _eyeLock;
  std::optional<bridge::EyeStateWithFaceMinOpenResult> _heldEye;
  std::optional<std::vector<bridge::OgpEyeBatchOutput>> _heldEyeBatch;
};

// Holds the first replacement of one file on the thread that writes it until released, so a test can act
// while a save is halfway through its write.
class HoldingFileSystem final : public AppFileSystem {
 public:
  explicit HoldingFileSystem(QString heldPath) : _heldPath(std::move(heldPath)) {}

  AppFsResult<void> replaceFile(const QString& path, const QByteArray& bytes) override {
    {
      std::unique_lock lock(_mutex);
      if (path == _heldPath && !_held) {
        _held = true;
        _changed.notify_all();
        _changed.wait(lock, [this] { return _released; });
      }
    }
    return AppFileSystem::replaceFile(path, bytes);
  }
  // False when no write of the file came.
  bool waitUntilHolding() {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, std::chrono::seconds(20), [this] { return _held; });
  }
  // Released from another thread: the UI thread may itself be waiting for the held write.
  std::jthread releaseSoon() {
    return std::jthread([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::lock_guard lock(_mutex);
      _released = true;
      _changed.notify_all();
    });
  }

 private:
  const QString _heldPath;
  std::mutex _mutex;
  std::condition_variable _changed;
  bool _held = false;
  bool _released = false;
};

inline OgpRetouchStroke ogpDetailTestStroke(std::int64_t seq, float x = 10) {
  OgpRetouchStroke stroke;
  stroke.points = {x, 10, x + 5, 12};
  stroke.commitSeq = seq;
  return stroke;
}

class DetailControllerTest : public OgpImportFixture {
 protected:
  void SetUp() override {
    OgpImportFixture::SetUp();
    projectId = addFolderProject(QStringLiteral("detail"));
    projectFolder = folder(QStringLiteral("detail"));
  }
  void TearDown() override {
    closeController();
    OgpImportFixture::TearDown();
  }
  // Lets the open controller's work end before it goes, as the page's registry does: a controller deleted
  // under a running read would be resumed after it is gone.
  void closeController() {
    if (controller) await(controller->idle());
    controller.reset();
  }

  // Photos named p0.jpg, p1.jpg, … in the project folder (the files exist only when asked).
  std::vector<std::int64_t> addPhotos(int count, bool withFiles = false) {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < count; ++i) {
      const QString path = projectFolder + QStringLiteral("/p%1.jpg").arg(i);
      if (withFiles) writeFile(path, "jpeg");
      ids.push_back(addPhoto(projectId, path));
    }
    return ids;
  }
  static void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  void open() {
    closeController();
    controller = makeController();
    ASSERT_NE(controller, nullptr);
    controller->onInit();
    await(controller->initData());
    await(controller->idle());
  }
  // The controller of the project, not yet started; its notifications are counted.
  std::unique_ptr<OgpProjectDetailController> makeController() {
    OgpProjectRepository projects(database(), clock());
    const std::optional<OgpProject> project = await(projects.getProject(projectId));
    if (!project) {
      ADD_FAILURE() << "no project " << projectId;
      return nullptr;
    }
    OgpProjectDetailControllerDeps deps{database(),
                                        events,
                                        view,
                                        detailEngine,
                                        engine,
                                        packs,
                                        [this] { return modelsReady; },
                                        clock(),
                                        &aiConfig,
                                        nullptr,
                                        [this] { return modifiers; },
                                        [this](const QString& line) { log << line; }};
    deps.basicModelsLoaded = [this] { return test_support::heldBasicLoadOutcome(&basicLoad, &modelsReady); };
    if (withDeps) withDeps(deps);
    auto made = std::make_unique<OgpProjectDetailController>(*project, std::move(deps));
    QObject::connect(made.get(), &OgpProjectDetailController::changed, [this] { ++notifications; });
    return made;
  }
  void tap(int index, Qt::KeyboardModifiers with = Qt::NoModifier) {
    modifiers = with;
    controller->handleThumbTap(index);
    modifiers = Qt::NoModifier;
  }
  std::set<int> extra() const { return controller->extraSelectedIndices(); }
  // Commits a stroke on the previewed photo and returns once its save is writing, held by the file system.
  void commitAStrokeWhoseSaveIsWriting(HoldingFileSystem& files) {
    await(controller->commitCloneStampStroke(ogpDetailTestStroke(1)));
    clock()->advanceBy(OgpProjectDetailController::kStrokeSaveDelayMs);
    ASSERT_TRUE(files.waitUntilHolding()) << "the save never wrote";
  }

  std::int64_t projectId = 0;
  QString projectFolder;
  EventBus events;
  RecordingViewUtil view;
  FakeDetailEngine detailEngine;
  AiInpaintRemoteConfig aiConfig;
  OgpReadyPackGate packs;
  bool modelsReady = true;
  // Closed: the basic models' load is in flight; opening it ends the load as modelsReady then says.
  AnswerGate basicLoad;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  QStringList log;
  int notifications = 0;
  std::function<void(OgpProjectDetailControllerDeps&)> withDeps;  // adjusts what open() passes
  std::unique_ptr<OgpProjectDetailController> controller;
};

// Adds photos of a known size and faces with their five points.
class DetailFaceEditTest : public DetailControllerTest {
 protected:
  // Photos of 1000 × 800 pixels.
  std::vector<std::int64_t> addSizedPhotos(int count) {
    const std::vector<std::int64_t> ids = addPhotos(count);
    exec(QStringLiteral("UPDATE ogp_images SET width = 1000, height = 800"));
    return ids;
  }
  // A face at (10, 20, 30, 40) with its five points.
  std::int64_t addMarkedFace(std::int64_t imageId, std::optional<std::int64_t> clusterId = std::nullopt) {
    const std::int64_t id = addFace(imageId, clusterId);
    markFivePoints(QStringLiteral("ogp_faces"), id);
    return id;
  }
  // A baked face at (1, 2, 3, 4) with the same five points.
  std::int64_t addMarkedBakedFace(std::int64_t bakedImageId, std::int64_t imageId,
                                  std::optional<std::int64_t> originalFaceId) {
    const std::int64_t id = addBakedFace(bakedImageId, imageId, originalFaceId);
    markFivePoints(QStringLiteral("ogp_baked_faces"), id);
    return id;
  }
  void markFivePoints(const QString& table, std::int64_t faceId) {
    exec(QStringLiteral("UPDATE %1 SET left_eye_x = 18, left_eye_y = 32, right_eye_x = 32, right_eye_y = 32, "
                        "nose_x = 25, nose_y = 40, left_mouth_x = 19, left_mouth_y = 50, right_mouth_x = 31, "
                        "right_mouth_y = 50 WHERE id = %2")
             .arg(table)
             .arg(faceId));
  }
  OgpFaceModel face(std::int64_t imageId, std::int64_t faceId) { return faceOn(*controller, imageId, faceId); }
  OgpFaceModel faceOn(OgpProjectDetailController& on, std::int64_t imageId, std::int64_t faceId) {
    for (const OgpFaceModel& f : await(on.facesOnImage(imageId))) {
      if (f.id == faceId) return f;
    }
    ADD_FAILURE() << "no face " << faceId;
    return {};
  }
  static OgpReplacementWeights mode(int fusionMode, bool identity = true) {
    OgpReplacementWeights w;
    w.fusionMode = fusionMode;
    w.identityEnhance = identity;
    return w;
  }
  std::int64_t rowInt(const QString& column, std::int64_t targetFaceId) {
    return queryInt(QStringLiteral("SELECT %1 FROM ogp_face_replacements WHERE target_face_id = %2").arg(column).arg(targetFaceId));
  }
};

}  // namespace ogp_import_test
