// Photos added to a best-group project on the real engine library with the generated contract models: the
// designed photos of the face clustering run are imported folder by folder through the photo-adding
// controller and its dialog, and what the database holds is compared with what the design implies.
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <expected>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "face_cluster_e2e/fc_e2e_design.h"
#include "ogp_import_fixture.h"
#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_uncluster_controller.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/data/ogp_project_repository.h"
#include "optimal_group_photo/page/ogp_image_import_ui.h"
#include "optimal_group_photo/page/ogp_import_progress_dialog.h"
#include "optimal_group_photo/service/import/ogp_import_engine_client.h"
#include "optimal_group_photo/service/ogp_model_pack_gate.h"
#include "optimal_group_photo/service/optimal_group_photo_service.h"
#include "optimal_group_photo/tools/ogp_expression_edit_preview.h"
#include "optimal_group_photo/tools/ogp_expression_edit_sliders.h"
#include "optimal_group_photo/tools/ogp_face_flyout.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/custom_slider.h"
#include "support/ogp_ready_pack_gate.h"
#include "support/python_run.h"
#include "support/recording_telemetry.h"
#include "vexilo_test_paths.h"
#include "widgets_shared/recording_view_util.h"

namespace ogp_import_test {
namespace {

using fc_e2e::PhotoSetDesign;

// The real client, with the photos of every import batch recorded and a hook on each streamed item.
class RecordedImportEngine final : public OgpImportEngine {
 public:
  RecordedImportEngine() : _real(engineClient()) {}

  EngineHeldResultLock& heldResultLock() override { return _real.heldResultLock(); }
  QCoro::Task<bool> streamImportBatch(std::vector<bridge::OgpImportPipelineImageInput> inputs, bool detectClosedEyes,
                                      double faceQualityThreshold, ImportItemHandler onItem) override {
    // The paths are copied out before inputs is moved into the real call. Sorting them lets a test
    // compare a batch with a sorted expected list, whatever order the import chose.
    QStringList paths;
    for (const auto& input : inputs) paths.append(QString::fromStdString(input.path));
    paths.sort();
    batches.push_back(paths);
    // This is a plain function that passes on the real client's task, so the batch is on record
    // from the call itself, even when the stream fails later. The handler keeps this, so the
    // wrapper has to outlive the stream.
    return _real.streamImportBatch(std::move(inputs), detectClosedEyes, faceQualityThreshold,
                                   [this, onItem = std::move(onItem)](const bridge::OgpImportImageProgress& item) {
                                     // The import's handler sees the item first and its answer is
                                     // passed on unchanged. Whatever the hook does, such as
                                     // clicking cancel, cannot alter the answer for this item; it
                                     // can only take effect afterwards.
                                     const bool goOn = onItem(item);
                                     if (afterItem) afterItem(item);
                                     return goOn;
                                   });
  }
  QCoro::Task<bridge::OgpImportPipelineBatchOutput> takeImportBatch() override { return _real.takeImportBatch(); }
  QCoro::Task<bool> streamClustering(std::vector<bridge::ImageFaceResult> results, ClusterItemHandler onItem) override {
    return _real.streamClustering(std::move(results), std::move(onItem));
  }
  QCoro::Task<bridge::ClusterResult> takeClusterResult() override { return _real.takeClusterResult(); }
  QCoro::Task<> cancelImportTasks() override { return _real.cancelImportTasks(); }
  QCoro::Task<> cancelFaceTasks() override { return _real.cancelFaceTasks(); }

  std::vector<QStringList> batches;  // each sorted
  // May be empty. It runs inside the stream, between two items, so a test can act while the import
  // is still under way.
  std::function<void(const bridge::OgpImportImageProgress&)> afterItem;

 private:
  OgpImportEngineClient _real;
};

// The real engine, with the loads of saved previews counted.
class CountingDetailEngine final : public OgpDetailEngine {
 public:
  explicit CountingDetailEngine(OptimalGroupPhotoService& service) : _real(engineClient(), service) {}

  QCoro::Task<bridge::ImageDimensions> imageDimensions(QString path) override { return _real.imageDimensions(path); }
  QCoro::Task<> warmPreviewBase(QString path) override { return _real.warmPreviewBase(path); }
  QCoro::Task<> clearPreviewBaseCache() override { return _real.clearPreviewBaseCache(); }
  QCoro::Task<> warmupImportModels() override { return _real.warmupImportModels(); }
  QCoro::Task<std::optional<QByteArray>> composePreview(QString basePath, OgpBuildReplaceOps buildReplaceOps,
                                                        OgpProgressCallback onProgress, QString projectDir,
                                                        std::vector<OgpFusionTimelineEntry> timeline) override {
    return _real.composePreview(std::move(basePath), std::move(buildReplaceOps), std::move(onProgress),
                                std::move(projectDir), std::move(timeline));
  }
  QCoro::Task<> savePreviewJpeg(QString path, QByteArray packed) override {
    return _real.savePreviewJpeg(std::move(path), std::move(packed));
  }
  QCoro::Task<QByteArray> loadPreviewJpeg(QString path, std::uint32_t width, std::uint32_t height) override {
    // Noted at the call, before the outcome is known, so a failed load counts as well. Keeping
    // only the file name lets a test count the loads of one photo's preview without regard to its
    // folder.
    loads << QFileInfo(path).fileName();
    return _real.loadPreviewJpeg(std::move(path), width, height);
  }
  QCoro::Task<QByteArray> expressionEditCropPreview(QString path, bridge::FaceDetection face,
                                                    bridge::OgpExpressionControls controls, float sharpen) override {
    return _real.expressionEditCropPreview(std::move(path), std::move(face), std::move(controls), sharpen);
  }
  QCoro::Task<QByteArray> expressionEditSourceCropPreview(QString path, bridge::FaceDetection face,
                                                          float cropScale) override {
    return _real.expressionEditSourceCropPreview(std::move(path), std::move(face), cropScale);
  }
  QCoro::Task<> warmLpLandmarks(OgpFaceModel face, QString path, bool isTarget) override {
    return _real.warmLpLandmarks(std::move(face), std::move(path), isTarget);
  }
  // Passed on instead of owned: a lock of the wrapper's own would not keep its callers apart from
  // those that use the real client's lock.
  EngineHeldResultLock& heldResultLock() override { return _real.heldResultLock(); }
  QCoro::Task<bool> streamEyeStateForFaceBoxes(QString path, std::vector<bridge::FaceBox> boxes,
                                               EyeItemHandler onItem) override {
    return _real.streamEyeStateForFaceBoxes(std::move(path), std::move(boxes), std::move(onItem));
  }
  QCoro::Task<bridge::EyeStateWithFaceMinOpenResult> takeEyeStateForFaceBoxes() override {
    return _real.takeEyeStateForFaceBoxes();
  }
  QCoro::Task<bridge::GprCropRegionJpegResult> cropRegionToJpeg(QString path, OgpRectD region, QString outputPath,
                                                                std::uint8_t quality) override {
    return _real.cropRegionToJpeg(std::move(path), region, std::move(outputPath), quality);
  }
  QCoro::Task<bridge::ImageFaceResult> enrichWithLandmarks106(bridge::ImageFaceResult result) override {
    return _real.enrichWithLandmarks106(std::move(result));
  }
  // Hands out the real client's own object, so calls made through it do not pass this wrapper and
  // are not counted.
  OgpAiInpaintEngine& aiInpaint() override { return _real.aiInpaint(); }

  // ---- One-click best group, bake and export ----
  QCoro::Task<bool> streamEyeStateBatch(std::vector<bridge::OgpEyeBatchInput> inputs, EyeItemHandler onItem) override {
    return _real.streamEyeStateBatch(std::move(inputs), std::move(onItem));
  }
  QCoro::Task<std::vector<bridge::OgpEyeBatchOutput>> takeEyeStateBatch() override {
    return _real.takeEyeStateBatch();
  }
  QCoro::Task<> composeExportJpeg(QString basePath, OgpBuildReplaceOps buildReplaceOps, std::uint32_t maxLongSide,
                                  OgpProgressCallback onProgress, QString outputPath, QString projectDir, int quality,
                                  std::vector<OgpFusionTimelineEntry> timeline) override {
    return _real.composeExportJpeg(std::move(basePath), std::move(buildReplaceOps), maxLongSide, std::move(onProgress),
                                   std::move(outputPath), std::move(projectDir), quality, std::move(timeline));
  }
  QCoro::Task<QString> exportLayeredPsd(QString basePath, OgpBuildReplaceOps buildReplaceOps, QString projectDir,
                                        std::vector<OgpFusionTimelineEntry> timeline,
                                        std::vector<std::string> layerNames, std::uint32_t maxLongSide,
                                        OgpProgressCallback onProgress, float previewHeight, float previewWidth,
                                        std::vector<bridge::OgpReplaceOp> ops, QString outputPath,
                                        std::vector<OgpRetouchStroke> strokes) override {
    return _real.exportLayeredPsd(std::move(basePath), std::move(buildReplaceOps), std::move(projectDir),
                                  std::move(timeline), std::move(layerNames), maxLongSide, std::move(onProgress),
                                  previewHeight, previewWidth, std::move(ops), std::move(outputPath),
                                  std::move(strokes));
  }
  QCoro::Task<QString> exportMaterialPack(std::vector<bridge::OgpAiInpaintPriorEdit> priorEdits, QString basePath,
                                          std::vector<std::string> layerNames, std::uint32_t maxLongSide,
                                          OgpProgressCallback onProgress, float previewHeight, float previewWidth,
                                          std::vector<bridge::OgpReplaceOp> ops, QString outputPath) override {
    return _real.exportMaterialPack(std::move(priorEdits), std::move(basePath), std::move(layerNames), maxLongSide,
                                    std::move(onProgress), previewHeight, previewWidth, std::move(ops),
                                    std::move(outputPath));
  }
  QCoro::Task<> drawStrokesIntoJpeg(QString path, QString workingBasePath, std::uint32_t quality,
                                    std::vector<OgpRetouchStroke> strokes, QSizeF strokeSpace) override {
    return _real.drawStrokesIntoJpeg(std::move(path), std::move(workingBasePath), quality, std::move(strokes),
                                     strokeSpace);
  }
  QCoro::Task<QByteArray> resizeImage(QString path, std::uint32_t maxLongSide, std::uint8_t quality) override {
    return _real.resizeImage(std::move(path), maxLongSide, quality);
  }
  QCoro::Task<> copyExif(QString sourcePath, QString targetPath) override {
    return _real.copyExif(std::move(sourcePath), std::move(targetPath));
  }
  QCoro::Task<> clearLayerCache() override { return _real.clearLayerCache(); }

  QStringList loads;  // file names

 private:
  OgpDetailEngineClient _real;
};

// What a detail page of the real engine stands on: every model pack ready, the service, the engine, the view.
struct OgpRealDetailSide {
  // The order of these members matters: the service is built on packs and the engine on the
  // service. Members are built from top to bottom and destroyed in reverse, so each one outlives
  // what was built on it.
  OgpReadyPackGate packs;
  OptimalGroupPhotoService service{engineClient(), packs};
  CountingDetailEngine engine{service};
  RecordingViewUtil view;
};

// Returns only when the load is done, so the next step can count on the model. The file may
// contain a folder, as in live_portrait/stitching.onnx; it is joined to the folder behind
// folderKey and also passed on as given.
void loadOgpImportContractModel(const char* folderKey, const QString& modelId, const QString& file) {
  const QDir folder(QString::fromStdString(vexilo::test_path(folderKey)));
  test_support::runUntilDone(EngineApi::loadModel(modelId, folder.filePath(file), file));
}

// One entry a line, so that a difference between two lists reads as one.
std::string ogpE2eLines(const QStringList& list) { return list.join(u'\n').toStdString(); }

// The format and the size python3-pil (Debian's) reads from an image file, or what went wrong in python's words.
std::expected<std::pair<QString, QSize>, QString> ogpPilReadImage(const QString& path) {
  // The decoder runs in a process of its own, independent of the app's image code. PIL's open
  // reads little more than the header, so the script calls load() to decode the pixels; damaged
  // image data then raises an error instead of passing on its header alone.
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QStringLiteral("import sys\n"
                                                     "from PIL import Image\n"
                                                     "image = Image.open(sys.argv[1])\n"
                                                     "image.load()\n"
                                                     "print(image.format, image.size[0], image.size[1])\n"),
                path});
  // False covers both a python that could not be started and one still running after 60 seconds.
  if (!python.waitForFinished(60000)) return std::unexpected(QStringLiteral("/usr/bin/python3: ") + python.errorString());
  const QString out = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
  // An uncaught python exception ends the process with a code other than zero and leaves its
  // traceback on the error stream, which becomes the error text here.
  if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
    return std::unexpected(QString::fromUtf8(python.readAllStandardError()));
  }
  const QStringList fields = out.split(u' ');
  // A good answer has exactly three fields: "JPEG 640 480" becomes the format JPEG and the size
  // 640 by 480.
  if (fields.size() != 3) return std::unexpected(QStringLiteral("unexpected answer: ") + out);
  return std::pair{fields[0], QSize(fields[1].toInt(), fields[2].toInt())};
}

// Each test starts with the designed photos written to a temporary folder, three models loaded, an
// empty folder project and a controller wired to the real dialog. importFolder() then drives a
// whole import, and the stored rows are read back and compared with texts built from the design.
// The detail page's controller can be opened on the same project to go on from there.
class OgpImportEndToEnd : public OgpImportFixture {
 protected:
  static void SetUpTestSuite() {
    // The engine library is one instance for the whole process, so it is initialised only if no
    // earlier suite has done so.
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }

  void SetUp() override {
    OgpImportFixture::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so tests can rely on the photos,
    // the project and the controller being there. TearDown runs all the same.
    ASSERT_TRUE(_photos.isValid());
    ASSERT_TRUE(fc_e2e::writePhotos(design, _photos.path()));
    await(EngineApi::clearBasicModels());
    // No quality model: the contract one scores brightness, which would tie the gate to the identity.
    loadOgpImportContractModel("VEXILO_APP_DETECTOR_MODELS_DIR", QStringLiteral("face_detection"),
                               QStringLiteral("face_detection.onnx"));
    loadOgpImportContractModel("VEXILO_APP_FACE_ANALYSIS_MODELS_DIR", QStringLiteral("face_recognition"),
                               QStringLiteral("face_recognition.onnx"));
    loadOgpImportContractModel("VEXILO_APP_FACE_ANALYSIS_MODELS_DIR", QStringLiteral("landmark_106"),
                               QStringLiteral("landmark_106.onnx"));
    openWindow();
    projectId = addFolderProject(QStringLiteral("春游"), false, false);
    // Every announcement is appended, so a project announced twice shows up twice. The
    // subscription is kept in a member because it has to last for the whole test, not just for
    // SetUp.
    _subscription = events.on(QStringLiteral("ogp_images_imported"),
                              [this](const QVariant& value) { announced.push_back(value.toLongLong()); });
    OgpProjectRepository projects(database(), clock());
    const std::optional<OgpProject> project = await(projects.getProject(projectId));
    ASSERT_TRUE(project.has_value());
    FilePickers pickers;
    // The folder is read when the controller asks for it, so importFolder() can choose another one
    // for each import without building a new controller.
    pickers.pickFolder = [this]() -> QCoro::Task<std::optional<QString>> { co_return _pickedFolder; };
    // The controller gets the recording engine and the real dialog over the test's window. The
    // dialog's notices end up in messages without their warning flag, so warnings and plain
    // notices are both found there, in the order they came.
    OgpUnclusterControllerDeps deps{database(), events, *realEngine, clock(),
                                    [this](QWidget* context, QStringList paths, std::function<void()> stop,
                                           OgpImageImportService& service) {
                                      return OgpImageImportUi::runWithDialog(
                                          context, std::move(paths), std::move(stop), service, clock(),
                                          [this](QWidget*, bool, const QString& text) { messages.append(text); });
                                    },
                                    [this] { return window.get(); }, pickers};
    controller = std::make_unique<OgpUnclusterController>(*project, std::move(deps));
  }

  void TearDown() override {
    // The controller goes first because it works on the database, the bus and the engine of this
    // fixture, and the base class takes its part down last. After a SetUp that stopped early the
    // pointer is still empty, and resetting it does nothing.
    controller.reset();
    await(EngineApi::clearBasicModels());
    OgpImportFixture::TearDown();
  }

  // Reads the row afresh, so it includes what imports have written since SetUp. A missing row
  // gives a default project, so that an empty optional is never dereferenced.
  OgpProject storedProject() {
    OgpProjectRepository projects(database(), clock());
    const std::optional<OgpProject> project = await(projects.getProject(projectId));
    return project.value_or(OgpProject{});
  }
  // The detail page's controller of the imported project, loaded.
  std::unique_ptr<OgpProjectDetailController> openDetailController(OgpDetailEngine& engine, ViewUtil& view,
                                                                   OgpModelPackGate& packs,
                                                                   AppTelemetry* telemetry = nullptr) {
    // The detail page shares the recording import engine with the photo-adding controller, so
    // detection started from the page appears in the same batches and runs the same afterItem
    // hook.
    OgpProjectDetailControllerDeps deps{database(), events, view, engine, *realEngine, packs, [] { return true; },
                                        clock()};
    deps.telemetry = telemetry;
    auto detail = std::make_unique<OgpProjectDetailController>(storedProject(), std::move(deps));
    // The order is that of a page being opened: first onInit(), then the data, then a wait until
    // the controller has gone idle. A test can then read its state without racing against work
    // begun while loading.
    detail->onInit();
    await(detail->initData());
    await(detail->idle());
    return detail;
  }
  // The photo is looked up in the database, but the face itself comes from the controller, so a
  // test passes on the same model the page would use. An unknown id records a failure and returns
  // a default face, since ASSERT macros cannot be used in a function that returns a value.
  OgpFaceModel faceById(OgpProjectDetailController& detail, std::int64_t faceId) {
    const std::int64_t imageId = queryInt(QStringLiteral("SELECT image_id FROM ogp_faces WHERE id = %1").arg(faceId));
    for (const OgpFaceModel& face : await(detail.facesOnImage(imageId))) {
      if (face.id == faceId) return face;
    }
    ADD_FAILURE() << "no face " << faceId;
    return OgpFaceModel{};
  }

  // The folder below the written photos ("" for all of them), picked and imported under the dialog.
  void importFolder(const QString& relative) {
    // "day1" picks the folder day1 below the written root; the empty string picks the root itself
    // and with it every folder of the design.
    _pickedFolder = relative.isEmpty() ? _photos.path() : QDir(_photos.path()).filePath(relative);
    // Comes back only when the controller's task has ended, dialog included, so tests may query
    // the database right after this call.
    await(controller->selectFolder());
  }

  QString absolute(const QString& relative) const { return QDir(_photos.path()).filePath(relative); }
  QStringList absolute(const QStringList& relatives) const {
    // Sorted like the recorded batches, so that the two can be compared as text.
    QStringList paths;
    for (const QString& relative : relatives) paths.append(absolute(relative));
    paths.sort();
    return paths;
  }
  // The design's photos below a folder ("" for all), relative to the written root.
  QStringList photosIn(const QString& folder) const {
    // The folder is matched as a plain prefix of the path, so callers end it with a slash: "day1"
    // would also match a folder called day10. The empty string is a prefix of every path and
    // selects all photos.
    QStringList paths;
    for (const fc_e2e::PhotoDesign& photo : design.photos) {
      if (photo.relativePath.startsWith(folder)) paths.append(photo.relativePath);
    }
    paths.sort();
    return paths;
  }

  // For each stored person (name, then its photos relative to the written root, sorted).
  std::map<QString, QStringList> storedPersons() {
    const QDir root(_photos.path());
    const std::int64_t id = projectId;
    // The id and the root folder are copied into the query, so it touches no member of the fixture
    // while it runs. Isolated clusters are filtered out, which leaves only the clusters that count
    // as persons.
    return await(database().run([id, root](SqliteConnection& db) {
      std::map<QString, QStringList> persons;
      SqliteStatement clusters =
          db.prepare("SELECT id, name FROM ogp_clusters WHERE project_id = ? AND is_isolated = 0");
      clusters.bind(1, id);
      while (clusters.step()) {
        QStringList photos;
        // DISTINCT lists a photo once even when two of its faces were put into the same cluster.
        SqliteStatement rows = db.prepare(
            "SELECT DISTINCT i.path FROM ogp_faces f JOIN ogp_images i ON i.id = f.image_id WHERE f.cluster_id = ?");
        rows.bind(1, clusters.int64(0));
        while (rows.step()) photos.append(root.relativeFilePath(rows.text(0)));
        photos.sort();
        // The name is the key, so each person needs a name of its own to keep an entry; one
        // without a name is filed under the empty string.
        persons[clusters.isNull(1) ? QString() : clusters.text(1)] = photos;
      }
      return persons;
    }));
  }

  // The stored persons' photo lists, sorted; and the design's for its identities over the given photos.
  std::string personPhotoLists() {
    // Names are dropped because the design's identities are compared by their photos alone. Each
    // person becomes one line, and the lines are sorted, so the order in which clusters were
    // formed does not matter: persons with a.png and b.png, and with c.png, give "a.png,b.png" and
    // then "c.png".
    QStringList lists;
    for (const auto& [name, photos] : storedPersons()) lists.append(photos.join(u','));
    lists.sort();
    return ogpE2eLines(lists);
  }
  std::string designedPhotoLists(const QString& folder) const {
    // Builds the same text from the design. An identity with no photo in the folder is left out,
    // as no person can be expected for it. The photos keep the order in which photosOf() gives
    // them, so that has to be the sorted order used for stored persons.
    QStringList lists;
    for (std::size_t identity = 0; identity < design.identities.size(); ++identity) {
      QStringList photos;
      for (const QString& photo : design.photosOf(static_cast<int>(identity))) {
        if (photo.startsWith(folder)) photos.append(photo);
      }
      if (!photos.isEmpty()) lists.append(photos.join(u','));
    }
    lists.sort();
    return ogpE2eLines(lists);
  }
  int designedFaces(const QString& folder) const {
    // Each identity in a photo stands for one face, so a photo showing three identities adds
    // three.
    int faces = 0;
    for (const fc_e2e::PhotoDesign& photo : design.photos) {
      if (photo.relativePath.startsWith(folder)) faces += static_cast<int>(photo.identities.size());
    }
    return faces;
  }

  // Every row the import writes for the project, in one text.
  QString projectRows() {
    // The row ids are part of the text, so rows that were deleted and written again with new ids
    // show up as a change even if all else is equal.
    const QString project = QString::number(projectId);
    const QString images = QStringLiteral("(SELECT id FROM ogp_images WHERE project_id = %1)").arg(project);
    // group_concat over no rows gives NULL, for instance when a project has no faces; that part of
    // the text is then empty.
    auto rows = [this](const QString& select) { return queryText(select).value_or(QString()); };
    // In SQL a NULL joined with || makes the whole text NULL, and group_concat skips NULLs, so a
    // face without a cluster or a cluster without a name would vanish from the snapshot; ifnull
    // puts a dash there. The inner selects are ordered by id so that equal rows give equal text.
    return rows(QStringLiteral("SELECT image_count || ',' || person_count || ',' || cluster_count || ',' || is_clustered "
                               "FROM ogp_projects WHERE id = %1").arg(project)) +
           u'|' +
           rows(QStringLiteral("SELECT group_concat(r, ';') FROM (SELECT id || ':' || path || ':' || width || 'x' || "
                               "height AS r FROM ogp_images WHERE project_id = %1 ORDER BY id)").arg(project)) +
           u'|' +
           rows(QStringLiteral("SELECT group_concat(r, ';') FROM (SELECT id || ':' || image_id || ':' || "
                               "ifnull(cluster_id, '-') || ':' || x || ',' || y AS r FROM ogp_faces "
                               "WHERE image_id IN %1 ORDER BY id)").arg(images)) +
           u'|' +
           rows(QStringLiteral("SELECT group_concat(r, ';') FROM (SELECT id || ':' || ifnull(name, '-') || ':' || "
                               "image_count AS r FROM ogp_clusters WHERE project_id = %1 ORDER BY id)").arg(project));
  }

  const PhotoSetDesign design = fc_e2e::designedPhotoSet();
  EventBus events;
  std::vector<qint64> announced;
  QStringList messages;
  std::int64_t projectId = 0;
  std::unique_ptr<RecordedImportEngine> realEngine = std::make_unique<RecordedImportEngine>();
  // Declared after the bus and the engine, so it is destroyed before them even if it was not reset
  // first.
  std::unique_ptr<OgpUnclusterController> controller;

 private:
  QTemporaryDir _photos;
  std::optional<QString> _pickedFolder;
  // As a later member than the bus, the subscription is gone before the bus is destroyed.
  EventSubscription _subscription;
};

TEST_F(OgpImportEndToEnd, AFolderGivesAClusteredProjectAndASecondFolderAddsOnlyItsNewPhotos) {
  // The slash is for the prefix match in photosIn(); the picked folder below is named without it.
  const QString first = QStringLiteral("day1/");
  importFolder(QStringLiteral("day1"));

  // One import sends all its new photos to the engine in a single batch, so the number of batches
  // equals the number of imports that had something to analyse.
  ASSERT_EQ(realEngine->batches.size(), 1u);
  EXPECT_EQ(ogpE2eLines(realEngine->batches[0]), ogpE2eLines(absolute(photosIn(first))));
  EXPECT_EQ(announced, std::vector<qint64>{projectId});
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
  const auto firstCount = static_cast<std::int64_t>(photosIn(first).size());
  const QString project = QString::number(projectId);
  EXPECT_EQ(count(QStringLiteral("ogp_images")), firstCount);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_images WHERE width = 640 AND height = 480")), firstCount)
      << "every photo's size is stored";
  EXPECT_EQ(count(QStringLiteral("ogp_faces")), designedFaces(first));
  EXPECT_EQ(personPhotoLists(), designedPhotoLists(first)) << "one person per identity, holding exactly its photos";
  EXPECT_EQ(queryText(QStringLiteral("SELECT image_count || ',' || person_count || ',' || is_clustered FROM ogp_projects "
                                     "WHERE id = %1").arg(project)),
            QStringLiteral("%1,2,1").arg(firstCount));

  // The parent folder: the first folder's photos are duplicates, only the others go to the engine, and the
  // persons are formed again over every face.
  importFolder(QString());

  // The photos expected to be new. The message checked below must give the day1 photos as
  // duplicates and exactly these as imported.
  const QStringList added = photosIn(QStringLiteral("day2/")) + photosIn(QStringLiteral("group/"));
  ASSERT_EQ(realEngine->batches.size(), 2u);
  EXPECT_EQ(ogpE2eLines(realEngine->batches[1]), ogpE2eLines(absolute(added)));
  EXPECT_EQ(announced, (std::vector<qint64>{projectId, projectId}));
  EXPECT_EQ(messages, QStringList{QStringLiteral("%1 张照片已重复，成功导入 %2 张照片").arg(firstCount).arg(added.size())});
  const auto all = static_cast<std::int64_t>(design.photos.size());
  EXPECT_EQ(count(QStringLiteral("ogp_images")), all);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_images WHERE width = 640 AND height = 480")), all);
  // The total over both imports: faces of the first folder stored a second time would push it
  // above the design's count.
  EXPECT_EQ(count(QStringLiteral("ogp_faces")), design.faceCount());
  EXPECT_EQ(personPhotoLists(), designedPhotoLists(QString()));
  QStringList names;
  for (const auto& [name, photos] : storedPersons()) names.append(name);
  // The map yields its names in sorted order. Exactly these three also shows that no person of the
  // first clustering was left beside the new ones and that the numbering starts again at 1.
  EXPECT_EQ(names, (QStringList{QStringLiteral("人物1"), QStringLiteral("人物2"), QStringLiteral("人物3")}));
  EXPECT_EQ(queryText(QStringLiteral("SELECT image_count || ',' || person_count || ',' || is_clustered FROM ogp_projects "
                                     "WHERE id = %1").arg(project)),
            QStringLiteral("%1,3,1").arg(all));
}

// A real photo cut at 60 % of its bytes among the folder's shots: TurboJPEG would fill its lower part with
// grey and the import would rank it with the others; it is left out, its row says it could not be opened and
// the user is told how many photos could not be read.
TEST_F(OgpImportEndToEnd, AJpegCutShortIsLeftOutAndNamedLikeAnUnreadablePhoto) {
  QFile source(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/rocket.jpg"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << "python3-skimage's rocket.jpg";
  // Only the tail is cut off, so the file still starts like a proper JPEG and the damage lies in
  // its image data. The length is multiplied before it is divided: with integers, 100 bytes give
  // 600 / 10 = 60.
  const QByteArray whole = source.readAll();
  const QString cut = absolute(QStringLiteral("day1/残缺.jpg"));
  QFile written(cut);
  ASSERT_TRUE(written.open(QIODevice::WriteOnly));
  ASSERT_EQ(written.write(whole.left(whole.size() * 6 / 10)), whole.size() * 6 / 10);
  // Closing flushes the buffered bytes, so the import finds the file at its intended length.
  written.close();
  std::vector<bridge::OgpImportImageProgress> endsOfCut;
  // Only the two end states are collected. The photo's progress items in other states are ignored,
  // so one entry means that it ended once and not, say, first as failed and then as completed.
  realEngine->afterItem = [&](const bridge::OgpImportImageProgress& item) {
    if (QString::fromStdString(item.image_path) == cut && (item.state == "failed" || item.state == "completed"))
      endsOfCut.push_back(item);
  };
  QStringList warnings;
  QObject::connect(controller.get(), &OgpUnclusterController::warned, [&](const QString& text) { warnings.append(text); });

  importFolder(QStringLiteral("day1"));

  ASSERT_EQ(realEngine->batches.size(), 1u);
  EXPECT_TRUE(realEngine->batches[0].contains(cut)) << "the cut photo went to the engine";
  ASSERT_EQ(endsOfCut.size(), 1u);
  EXPECT_EQ(endsOfCut[0].state, "failed");
  EXPECT_EQ(endsOfCut[0].label, "照片打不开，已跳过");
  EXPECT_EQ(warnings, QStringList{QStringLiteral("1 张照片无法读取")});
  // photosIn() lists the design, which does not know the cut file, so this is the number of photos
  // that should remain.
  const auto shots = static_cast<std::int64_t>(photosIn(QStringLiteral("day1/")).size());
  EXPECT_EQ(count(QStringLiteral("ogp_images")), shots);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_images WHERE path LIKE '%残缺%'")), 0);
  // The unreadable photo must not disturb the others: they still form the designed persons.
  EXPECT_EQ(personPhotoLists(), designedPhotoLists(QStringLiteral("day1/")));
}

// The confirmation's "确定取消" button, wherever the dialog opened.
QPushButton* ogpCancelConfirmButton() {
  // Searches every widget of the application, because the confirmation need not be a child of the
  // import dialog. Returns null when no button has this text, which the caller checks before
  // clicking.
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* button = qobject_cast<QPushButton*>(widget);
    if (button && button->text() == QStringLiteral("确定取消")) return button;
  }
  return nullptr;
}

TEST_F(OgpImportEndToEnd, AnImportCancelledFromItsDialogLeavesTheProjectAsItWas) {
  importFolder(QStringLiteral("day1"));
  ASSERT_EQ(count(QStringLiteral("ogp_images")), static_cast<std::int64_t>(photosIn(QStringLiteral("day1/")).size()));
  // Taken after a complete first import, so there are photos, faces and persons that a cancelled
  // second import could damage.
  const QString before = projectRows();

  // Once the engine has finished a first photo of the second import, the user closes the dialog and confirms.
  bool cancelled = false;
  realEngine->afterItem = [&](const bridge::OgpImportImageProgress& item) {
    // The hook runs for each item of the stream, so the flag lets the clicks happen only once, and
    // items that arrive before a photo is finished are passed over.
    if (cancelled || item.finished < 1) return;
    const QList<OgpImportProgressDialog*> dialogs = window->findChildren<OgpImportProgressDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    // A click runs its slots before it returns, so the confirmation has to be there by the next
    // line.
    dialogs[0]->closeControl()->click();
    QPushButton* confirm = ogpCancelConfirmButton();
    ASSERT_NE(confirm, nullptr) << "the close control asks first";
    confirm->click();
    cancelled = true;
  };
  importFolder(QStringLiteral("day2"));

  // An ASSERT that fails inside the hook leaves only the hook, not the test; this check shows that
  // the clicks were all carried out.
  EXPECT_TRUE(cancelled);
  // The second batch with all of day2 shows that the cancel met an import already handed to the
  // engine, not one that never began.
  ASSERT_EQ(realEngine->batches.size(), 2u);
  EXPECT_EQ(realEngine->batches[1].size(), photosIn(QStringLiteral("day2/")).size());
  // Covers the project's counters as well as photos, faces and clusters with their ids, so
  // clustering that was run again or half undone would show.
  EXPECT_EQ(projectRows().toStdString(), before.toStdString());
  EXPECT_EQ(announced, std::vector<qint64>{projectId}) << "only the first import announces";
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window->findChildren<OgpImportProgressDialog*>().isEmpty());
  EXPECT_FALSE(controller->isImporting());
}

TEST_F(OgpImportEndToEnd, AFaceReplacedByAnotherShotOfItsPersonComposesUndoesRedoesAndReloads) {
  importFolder(QString());
  loadOgpImportContractModel("VEXILO_APP_LIVE_PORTRAIT_MODELS_DIR", QStringLiteral("live_portrait"),
                             QStringLiteral("live_portrait/stitching.onnx"));
  const std::int64_t target = queryInt(QStringLiteral(
      "SELECT f1.id FROM ogp_faces f1 JOIN ogp_faces f2 ON f1.cluster_id = f2.cluster_id AND f1.image_id <> f2.image_id "
      "ORDER BY f1.id LIMIT 1"));
  const std::int64_t donor = queryInt(QStringLiteral(
      "SELECT f2.id FROM ogp_faces f1 JOIN ogp_faces f2 ON f1.cluster_id = f2.cluster_id AND f1.image_id <> f2.image_id "
      "WHERE f1.id = %1 ORDER BY f2.id LIMIT 1").arg(target));
  const std::int64_t other = queryInt(QStringLiteral(
      "SELECT id FROM ogp_faces WHERE id NOT IN (%1, %2) AND image_id <> (SELECT image_id FROM ogp_faces WHERE id = %1) "
      "ORDER BY id LIMIT 1").arg(target).arg(donor));
  // The target is the lowest face id whose person also appears in another photo, and the donor is
  // such a face from another photo. NULL never equals NULL in SQL, so faces without a person
  // cannot be picked. The third face lies on a photo other than the target's, so its edit below
  // writes a different preview file.
  ASSERT_GT(target, 0);
  ASSERT_GT(donor, 0);
  ASSERT_GT(other, 0);

  OgpReadyPackGate packs;
  OptimalGroupPhotoService service(engineClient(), packs);
  CountingDetailEngine detailEngine(service);
  RecordingViewUtil view;
  const OgpProject project = storedProject();
  // Both controllers opened through this share one engine, so its list of loads covers the second
  // as well as the first.
  const auto openDetail = [&] { return openDetailController(detailEngine, view, packs); };

  std::unique_ptr<OgpProjectDetailController> detail = openDetail();
  const OgpFaceModel targetFace = faceById(*detail, target);
  const std::int64_t imageId = targetFace.imageId;
  const QString jpeg = ogpFusedPreviewPath(project.path, imageId);
  // The expected size is worked out from the stored photo size, so the check does not depend on a
  // fixed number.
  const QSize previewSize =
      ogpPreviewContentSize(queryInt(QStringLiteral("SELECT width FROM ogp_images WHERE id = %1").arg(imageId)),
                            queryInt(QStringLiteral("SELECT height FROM ogp_images WHERE id = %1").arg(imageId)))
          .toSize();
  // An ASSERT in here ends only this lambda and the test goes on, so each message carries the step
  // it belongs to.
  const auto expectPilReadsThePreview = [&](const char* when) {
    const auto read = ogpPilReadImage(jpeg);
    ASSERT_TRUE(read.has_value()) << when << ": " << read.error().toStdString();
    EXPECT_EQ(read->first, QStringLiteral("JPEG")) << when;
    EXPECT_EQ(read->second, previewSize) << when;
  };
  OgpReplacementWeights smart;
  ASSERT_TRUE(await(detail->applyFaceReplace(targetFace, faceById(*detail, donor), {}, smart)))
      << (view.bars.empty() ? std::string() : view.bars.back().content.toStdString());
  // Applying the replacement does not guarantee that the file is there yet, so its write is
  // awaited before python reads it. The line after checks the copy held in memory.
  await(detail->waitFusedPreviewJpegWrite(imageId));
  ASSERT_TRUE(detail->fusedPreviewRgbaFor(imageId).has_value());
  expectPilReadsThePreview("after the replacement");

  // The replacement is this photo's only edit; undoing it leaves nothing to preview, so the file
  // must be gone. That also means the file checked after the redo was written anew.
  await(detail->undo());
  EXPECT_FALSE(QFileInfo::exists(jpeg));
  await(detail->redo());
  await(detail->waitFusedPreviewJpegWrite(imageId));
  expectPilReadsThePreview("after the redo");

  OgpExpressionControls smile = defaultOgpExpressionControls();
  smile.values[12] = 0.6;
  const OgpFaceModel otherFace = faceById(*detail, other);
  ASSERT_TRUE(await(detail->applyFaceExpressionEdit(otherFace, smile, {}, 0.3)))
      << (view.bars.empty() ? std::string() : view.bars.back().content.toStdString());
  await(detail->waitFusedPreviewJpegWrite(otherFace.imageId));
  EXPECT_TRUE(QFileInfo::exists(ogpFusedPreviewPath(project.path, otherFace.imageId)));
  // Closing comes first, then the wait for work still running, and only then is the controller
  // destroyed, so that no task is left working on a dead object.
  detail->onClose();
  await(detail->idle());
  detail.reset();

  // Forgets the first controller's loads before the second is opened, so the count below includes
  // whatever opening the page loads by itself.
  detailEngine.loads.clear();
  std::unique_ptr<OgpProjectDetailController> reopened = openDetail();
  const auto& images = reopened->images();
  // Tapping takes a position in the list, not an image id, so the id is turned into an index
  // first.
  const auto at = std::ranges::find(images, imageId, &OgpImageModel::id);
  ASSERT_NE(at, images.end());
  const int index = static_cast<int>(at - images.begin());
  // Another thumbnail is tapped first so that the photo is truly selected anew, even if it was the
  // one shown on opening: index 0 goes by way of 1, any other by way of 0. The target query
  // guarantees at least two photos. The second round repeats this and must be served without
  // another load.
  reopened->handleThumbTap(index == 0 ? 1 : 0);
  reopened->handleThumbTap(index);
  await(reopened->idle());
  reopened->handleThumbTap(index == 0 ? 1 : 0);
  reopened->handleThumbTap(index);
  await(reopened->idle());
  EXPECT_TRUE(reopened->fusedPreviewRgbaFor(imageId).has_value());
  EXPECT_EQ(detailEngine.loads.count(QFileInfo(jpeg).fileName()), 1) << "loaded once, on its first selection";
  reopened->onClose();
  await(reopened->idle());
}

// The crop of a region searched for missed faces lies in the shared temporary folder while detection runs
// on it: it stays readable and writable by its owner alone, and is gone afterwards.
TEST_F(OgpImportEndToEnd, TheCropOfARegionSearchedForFacesStaysOwnerOnlyWhileDetectionRuns) {
  importFolder(QStringLiteral("day1"));
  const std::int64_t imageId = queryInt(QStringLiteral("SELECT id FROM ogp_images ORDER BY id LIMIT 1"));
  ASSERT_GT(imageId, 0);
  OgpRealDetailSide side;
  std::unique_ptr<OgpProjectDetailController> detail = openDetailController(side.engine, side.view, side.packs);
  const std::size_t importBatches = realEngine->batches.size();
  QString crop;
  QStringList modesSeen;  // octal permission bits, once per detection progress item
  realEngine->afterItem = [&](const bridge::OgpImportImageProgress&) {
    // The batch is recorded before its stream starts, so when an item arrives the last batch is
    // the one being run, and its first path is the crop.
    crop = realEngine->batches.back().front();
    struct stat status {};
    const bool present = ::stat(QFile::encodeName(crop).constData(), &status) == 0;
    // The mask drops the file type bits and keeps the nine permission bits, printed in base 8:
    // owner read and write gives "600". A file that is not there is noted as "missing", which
    // makes the comparison fail.
    modesSeen.append(present ? QString::number(status.st_mode & 0777, 8) : QStringLiteral("missing"));
  };
  await(detail->addFacesInSelectedRegion(nullptr, imageId, OgpEdgeRect{100, 80, 420, 360}));
  await(detail->idle());

  ASSERT_EQ(realEngine->batches.size(), importBatches + 1) << "detection ran on the crop";
  // Without this check a run that never reached the hook would compare two empty texts and pass.
  ASSERT_FALSE(modesSeen.isEmpty());
  // The expected list is as long as the one seen, so every sample has to be 600 and not just the
  // last: three items need "600,600,600".
  EXPECT_EQ(modesSeen.join(u',').toStdString(),
            QStringList(modesSeen.size(), QStringLiteral("600")).join(u',').toStdString());
  EXPECT_TRUE(crop.startsWith(QDir::tempPath())) << crop.toStdString();
  EXPECT_FALSE(QFileInfo::exists(crop)) << "removed when the run ends";
  detail->onClose();
  await(detail->idle());
}

// The flyout's expression tab on the real engine with the contract re-animation models: the preview shows
// the engine's crops for the defaults and for a moved slider, and "确定" stores the edit.
TEST_F(OgpImportEndToEnd, TheExpressionTabShowsEngineCropsAndStoresTheEdit) {
  importFolder(QString());
  loadOgpImportContractModel("VEXILO_APP_LIVE_PORTRAIT_MODELS_DIR", QStringLiteral("live_portrait"),
                             QStringLiteral("live_portrait/stitching.onnx"));
  const std::int64_t faceId = queryInt(QStringLiteral("SELECT id FROM ogp_faces ORDER BY id LIMIT 1"));
  ASSERT_GT(faceId, 0);
  OgpReadyPackGate packs;
  OptimalGroupPhotoService service(engineClient(), packs);
  CountingDetailEngine detailEngine(service);
  RecordingViewUtil view;
  std::unique_ptr<OgpProjectDetailController> detail = openDetailController(detailEngine, view, packs);
  const OgpFaceModel target = faceById(*detail, faceId);
  AppFlyoutController flyouts;
  auto* page = new QWidget(window.get());
  page->setGeometry(window->rect());
  page->show();
  const OgpReplacementPickSections sections = await(detail->replacementPickSections(target));
  flyouts.showPanel(page, page->mapToGlobal(QPoint(100, 100)),
                    std::make_unique<OgpFaceFlyout>(OgpFaceFlyoutContext{page, &view, nullptr, &flyouts, clock()},
                                                    *detail, target, sections, std::nullopt));
  // The flyout was handed over to the controller, so the test gets at it through the open panel.
  // The cast gives null if no panel is open or if it is of another type.
  auto* flyout = qobject_cast<OgpFaceFlyout*>(flyouts.openPanel());
  ASSERT_NE(flyout, nullptr);
  flyout->setTab(OgpFaceFlyoutTab::editExpression);
  OgpExpressionEditPreview* preview = flyout->expressionPreview();
  ASSERT_NE(preview, nullptr);
  // Runs the event loop until the preview stops loading, for at most 60 seconds, then requires
  // that no message is shown and that the bytes decode as an image. The bytes are returned so that
  // two previews can be compared.
  const auto shownImage = [&](const char* when) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->isLoading(); }, 60000)) << when;
    EXPECT_FALSE(preview->message().has_value()) << when << ": " << preview->message().value_or(QString()).toStdString();
    const QImage image = QImage::fromData(preview->imageBytes());
    EXPECT_FALSE(image.isNull()) << when;
    return preview->imageBytes();
  };
  const QByteArray unedited = shownImage("the defaults");
  CustomSlider* smile = flyout->expressionSliders()->slider(QStringLiteral("smile"));
  ASSERT_NE(smile, nullptr);
  smile->startEditingValue();
  smile->valueField()->setText(QStringLiteral("1.5"));
  QTest::keyClick(smile->valueField(), Qt::Key_Return);
  // Has to be checked before the next wait: if loading had not begun yet, shownImage() would
  // return at once with the old picture.
  ASSERT_TRUE(preview->isLoading()) << "a typed value asks at once";
  const QByteArray edited = shownImage("a smile of 1.5");
  // Different bytes show that the typed value reached the engine and changed the crop.
  EXPECT_NE(edited, unedited);
  ASSERT_TRUE(flyout->confirmButton()->isEnabled());
  await(flyout->commitFlyout());
  EXPECT_FALSE(flyouts.isOpen()) << (view.bars.empty() ? std::string() : view.bars.back().content.toStdString());
  EXPECT_EQ(queryInt(QStringLiteral("SELECT fusion_mode FROM ogp_face_replacements WHERE target_face_id = %1").arg(faceId)),
            kOgpFusionModeExpressionEdit);
  const std::optional<QString> stored = queryText(
      QStringLiteral("SELECT expression_controls_json FROM ogp_face_replacements WHERE target_face_id = %1").arg(faceId));
  ASSERT_TRUE(stored.has_value());
  // Reads the value back through the app's own parser, so the test does not depend on how the JSON
  // is laid out.
  EXPECT_DOUBLE_EQ(readExpressionControlValue(ogpParseStoredExpressionControls(stored), QStringLiteral("smile")), 1.5);
  detail->onClose();
  await(detail->idle());
}

// The designed group photos as JPEGs that carry an EXIF block, written by python3-pil.
void ogpWriteExifJpegs(const QString& fromFolder, const QString& toFolder) {
  // Each name.png becomes name.jpg, the last four characters being swapped. The picture is
  // converted to RGB first, because JPEG cannot store transparency. The maker text put in here is
  // what ogpExiftoolMake() looks for in the exported files.
  test_support::runPython3Snippet(QStringLiteral("import sys, glob, os\n"
                                                 "from PIL import Image\n"
                                                 "os.makedirs(sys.argv[2], exist_ok=True)\n"
                                                 "for path in sorted(glob.glob(os.path.join(sys.argv[1], '*.png'))):\n"
                                                 "    exif = Image.Exif()\n"
                                                 "    exif[0x010F] = 'VexiloShots'\n"
                                                 "    name = os.path.basename(path)[:-4] + '.jpg'\n"
                                                 "    Image.open(path).convert('RGB').save(os.path.join(sys.argv[2], name),\n"
                                                 "        'JPEG', quality=95, exif=exif.tobytes())\n"),
                                  {fromFolder, toFolder});
}

// What outside readers find in the outputs: each JPEG's format, size and EXIF maker; the PSD's layer names;
// the pack's files with the format of each image.
QString ogpPilJpegs(const QString& folder) {
  // Prints one line for each file, sorted by name, such as "a.jpg JPEG 640 480". load() decodes
  // the whole picture, so a broken export makes the script fail instead of being listed.
  return test_support::runPython3Snippet(
      QStringLiteral("import sys, glob, os\n"
                     "from PIL import Image\n"
                     "for path in sorted(glob.glob(os.path.join(sys.argv[1], '*.jpg'))):\n"
                     "    image = Image.open(path)\n"
                     "    image.load()\n"
                     "    print(os.path.basename(path), image.format, image.size[0], image.size[1])\n"),
      {folder});
}

QString ogpExiftoolMake(const QString& path) {
  QProcess exiftool;
  // With -s3 exiftool prints the bare value without the tag's name, so a file that lacks the tag
  // gives an empty text.
  exiftool.start(QStringLiteral("/usr/bin/exiftool"), {QStringLiteral("-s3"), QStringLiteral("-Make"), path});
  EXPECT_TRUE(exiftool.waitForFinished(-1)) << exiftool.errorString().toStdString();
  return QString::fromUtf8(exiftool.readAllStandardOutput()).trimmed();
}

QString ogpPsdLayerNames(const QString& path) {
  // The first line holds the width and height, the second the names of the top-level layers joined
  // by commas, so a layer name containing a comma would be read as two.
  return test_support::runPython3Snippet(QStringLiteral("import sys\n"
                                                        "from psd_tools import PSDImage\n"
                                                        "psd = PSDImage.open(sys.argv[1])\n"
                                                        "print(psd.width, psd.height)\n"
                                                        "print(','.join(layer.name for layer in psd))\n"),
                                         {path});
}

QString ogpPackFiles(const QString& folder) {
  // Every entry of the folder is opened as an image, so anything else in it makes the script fail
  // instead of being passed over.
  return test_support::runPython3Snippet(QStringLiteral("import sys, os\n"
                                                        "from PIL import Image\n"
                                                        "for name in sorted(os.listdir(sys.argv[1])):\n"
                                                        "    image = Image.open(os.path.join(sys.argv[1], name))\n"
                                                        "    image.load()\n"
                                                        "    print(name, image.format)\n"),
                                         {folder});
}

TEST_F(OgpImportEndToEnd, OneClickFixesAClosedEyedFaceAndEveryPhotoExportsAsJpegPsdAndMaterialPack) {
  // The new folder lies below the written root but is not part of the design, so the import sees
  // only these JPEG copies.
  ogpWriteExifJpegs(absolute(QStringLiteral("group")), absolute(QStringLiteral("shots")));
  importFolder(QStringLiteral("shots"));
  ASSERT_EQ(count(QStringLiteral("ogp_images")), 6);
  loadOgpImportContractModel("VEXILO_APP_LIVE_PORTRAIT_MODELS_DIR", QStringLiteral("live_portrait"),
                             QStringLiteral("live_portrait/stitching.onnx"));
  // The contract eye verdicts mean nothing: one face is marked closed-eyed, every other one open.
  const std::int64_t closed = queryInt(QStringLiteral(
      "SELECT f1.id FROM ogp_faces f1 JOIN ogp_faces f2 ON f1.cluster_id = f2.cluster_id AND f1.image_id <> f2.image_id "
      "ORDER BY f1.id LIMIT 1"));
  // The chosen face belongs to a person who also appears in another photo, so there is another
  // shot to take a replacement from.
  ASSERT_GT(closed, 0);
  // The order of the two updates matters: the first marks every face as open, the second then
  // makes the single exception.
  exec(QStringLiteral("UPDATE ogp_faces SET has_closed_eye = 0, min_eye_open_prob = 0.95"));
  exec(QStringLiteral("UPDATE ogp_faces SET has_closed_eye = 1, min_eye_open_prob = 0.1 WHERE id = %1").arg(closed));
  const std::int64_t base = queryInt(QStringLiteral("SELECT image_id FROM ogp_faces WHERE id = %1").arg(closed));
  // The person's name is kept because the PSD is later expected to have a layer called by it.
  const QString person = *queryText(QStringLiteral(
      "SELECT c.name FROM ogp_clusters c JOIN ogp_faces f ON f.cluster_id = c.id WHERE f.id = %1").arg(closed));

  OgpReadyPackGate packs;
  OptimalGroupPhotoService service(engineClient(), packs);
  CountingDetailEngine detailEngine(service);
  RecordingViewUtil view;
  RecordingTelemetry telemetry;
  const OgpProject project = storedProject();
  std::unique_ptr<OgpProjectDetailController> opened = openDetailController(detailEngine, view, packs, &telemetry);
  OgpProjectDetailController& detail = *opened;

  OgpAutoBestGroupOptions options;
  // Fixes the base photo to the one with the closed-eyed face, so that the run cannot choose
  // another photo in which there is nothing to mend.
  options.manualBaseImageId = base;
  options.expressionWeight = 1;
  await(detail.runAutoBestGroup(options));
  await(detail.idle());
  ASSERT_FALSE(view.bars.empty());
  ASSERT_EQ(view.bars.back().content, QStringLiteral("已对底图应用一键合成")) << view.bars.back().content.toStdString();
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_face_replacements WHERE target_face_id = %1").arg(closed)),
            1);
  // The chosen base must also have become the project's primary photo, and its composed preview
  // must be on disk.
  EXPECT_EQ(detail.project().primaryImageId, base);
  EXPECT_TRUE(QFileInfo::exists(ogpFusedPreviewPath(project.path, base)));

  const QString out = absolute(QStringLiteral("out"));
  const QString baseName = QFileInfo(*queryText(QStringLiteral("SELECT path FROM ogp_images WHERE id = %1").arg(base)))
                               .completeBaseName();
  // The same project is exported three times, each format into a folder of its own, so the readers
  // below find only files of the kind they expect.
  for (const auto& [format, folder] : {std::pair{OgpExportFormat::jpg, QStringLiteral("jpg")},
                                       std::pair{OgpExportFormat::psd, QStringLiteral("psd")},
                                       std::pair{OgpExportFormat::materialPack, QStringLiteral("pack")}}) {
    const std::optional<QString> first = await(detail.runExportJob(
        QDir(out).filePath(folder), PrExportScope::all, format, 95, 0, {}, {}));
    ASSERT_TRUE(first.has_value()) << folder.toStdString();
  }

  // There must be one line for each of the six photos. The count relies on the script's output
  // coming back without a final line break, as that would add an empty seventh entry.
  const QStringList jpegs = ogpPilJpegs(QDir(out).filePath(QStringLiteral("jpg"))).split(u'\n');
  ASSERT_EQ(jpegs.size(), 6) << jpegs.join(u'\n').toStdString();
  for (const QString& line : jpegs) {
    EXPECT_TRUE(line.endsWith(QStringLiteral(" JPEG 640 480"))) << line.toStdString();
    // The file name is the part before the first space, which works because the photos' names
    // contain none.
    const QString file = QDir(out).filePath(QStringLiteral("jpg/") + line.section(u' ', 0, 0));
    // The maker text was put into the source photos, so finding it here shows that their EXIF data
    // went along into every export, the composed photo included.
    EXPECT_EQ(ogpExiftoolMake(file), QStringLiteral("VexiloShots")) << file.toStdString();
  }

  // The export is named after the base photo without its last extension, so photo.jpg gives
  // photo.psd; the material pack uses the same name for its folder.
  const QString psd = ogpPsdLayerNames(QDir(out).filePath(QStringLiteral("psd/") + baseName + QStringLiteral(".psd")));
  EXPECT_EQ(psd.section(u'\n', 0, 0), QStringLiteral("640 480"));
  // psd_tools goes through layers from the bottom up, so the first name is that of the lowest
  // layer, which has to be the base photo.
  const QStringList layers = psd.section(u'\n', 1).split(u',');
  EXPECT_EQ(layers.front(), QStringLiteral("底图")) << psd.toStdString();
  // Only one face was replaced, so its person must own exactly one layer.
  EXPECT_EQ(layers.count(person), 1) << psd.toStdString();

  const QString pack = ogpPackFiles(QDir(out).filePath(QStringLiteral("pack/") + baseName));
  EXPECT_TRUE(pack.contains(QStringLiteral("底图.jpg JPEG"))) << pack.toStdString();
  EXPECT_TRUE(pack.contains(QStringLiteral(" PNG"))) << "a face image: " << pack.toStdString();
  detail.onClose();
  await(detail.idle());
}

}  // namespace
}  // namespace ogp_import_test
