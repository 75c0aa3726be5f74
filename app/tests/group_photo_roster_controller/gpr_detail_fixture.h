// An open roster project on a real database with its collaborators scripted: the info bars it shows, the
// engine's size reads and face-task stops, the progress dialog it opens (its cancel kept for the test to
// press), the row-count question, and the events it emits.
#pragma once

#include <QFile>
#include <QRectF>
#include <QWidget>
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "bridge_client/engine_exceptions.h"
#include "group_photo_roster/controller/gpr_detail_engine.h"
#include "group_photo_roster/controller/gpr_progress.h"
#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster/data/gpr_store_repository.h"
#include "group_photo_roster_data/gpr_data_fixture.h"
#include "service/error_format.h"
#include "service/native/person_name_extractor.h"
#include "support/held_basic_load.h"
#include "support/recording_telemetry.h"
#include "utils/event_bus.h"
#include "utils/view_util.h"

namespace gpr_test {

class RecordingView : public ViewUtil {
 public:
  void showInfoBar(const InfoBarOptions& options) override { bars.push_back(options); }
  void releaseAllLoading() override {}
  std::vector<InfoBarOptions> bars;
};

class ScriptedEngine : public GprDetailEngine {
 public:
  QCoro::Task<bridge::ImageDimensions> imageDimensions(QString path) override {
    sizeRequests.push_back(path);
    if (!size) throw std::runtime_error("unreadable photo");
    co_return *size;
  }
  QCoro::Task<> cancelAllFaceTasks() override {
    ++faceTaskCancels;
    co_return;
  }
  // Sends the scripted items, then answers the scripted result (none: the engine fails).
  QCoro::Task<std::optional<bridge::ClusterResult>> runFacePipeline(GprFacePipelineRequest request,
                                                                    GprFacePipelineCalls calls) override {
    requests.push_back(request);
    calls.streamStarted([this] { ++streamCancels; });
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!calls.onItem(items[i])) co_return std::nullopt;
      if (afterItem) afterItem(i);
    }
    if (!calls.stillWanted()) co_return std::nullopt;
    if (pipelineFailure) std::rethrow_exception(pipelineFailure);
    if (!answerFor && !result) throw std::runtime_error("engine crashed");
    bridge::ClusterResult answer = answerFor ? answerFor(request) : *result;  // co_return moves from what it names
    // An image result without a path answers for the path asked (a crop's name is made at run time).
    for (bridge::ImageFaceResult& image : answer.image_results) {
      if (image.image_path.empty()) image.image_path = request.paths.value(0).toStdString();
    }
    co_return answer;
  }
  // Writes a stand-in JPEG where asked and answers the scripted crop.
  QCoro::Task<bridge::GprCropRegionJpegResult> cropRegionToJpeg(QString path, QRectF region, QString outputPath,
                                                                std::uint8_t quality) override {
    crops.push_back({path, region, outputPath, quality});
    QFile file(outputPath);
    if (file.open(QIODevice::WriteOnly)) file.write("jpeg");
    co_return crop;
  }
  struct CropRequest {
    QString path;
    QRectF region;
    QString outputPath;
    std::uint8_t quality;
  };
  // Sends the scripted items, then answers the scripted texts (none: the batch fails).
  QCoro::Task<QList<QStringList>> recogniseTexts(QStringList paths, bool fastOcr,
                                                 std::function<void(const bridge::OcrBatchProgress&)> onProgress) override {
    textRequests.push_back({paths, fastOcr});
    for (const bridge::OcrBatchProgress& item : textItems) onProgress(item);
    if (!textsFor) throw std::runtime_error("recogniser crashed");
    QList<QStringList> texts;
    for (const QString& path : paths) texts.append(textsFor(path));
    co_return texts;
  }
  // One progress item per crop, then the scripted avatars (empty where avatarFor gives none).
  QCoro::Task<QList<QByteArray>> cropAvatars(std::vector<bridge::FaceAvatarBatchItem> items,
                                             std::function<void(int done, int total)> onProgress) override {
    avatarBatches.push_back(items);
    const int total = static_cast<int>(items.size());
    for (int done = 1; done <= total; ++done) onProgress(done, total);
    if (avatarFailure) throw std::runtime_error(*avatarFailure);
    QList<QByteArray> avatars;
    for (int i = 0; i < total; ++i) avatars.append(avatarFor ? avatarFor(static_cast<std::size_t>(i)) : QByteArray());
    co_return avatars;
  }
  std::vector<std::vector<bridge::FaceAvatarBatchItem>> avatarBatches;
  std::function<QByteArray(std::size_t)> avatarFor;
  std::optional<std::string> avatarFailure;
  struct TextRequest {
    QStringList paths;
    bool fast;
  };
  std::vector<TextRequest> textRequests;
  std::vector<bridge::OcrBatchProgress> textItems;
  std::function<QStringList(const QString& path)> textsFor;
  std::vector<CropRequest> crops;
  bridge::GprCropRegionJpegResult crop;
  std::optional<bridge::ImageDimensions> size;
  std::vector<QString> sizeRequests;
  int faceTaskCancels = 0;
  std::vector<bridge::ClusterProgress> items;
  std::optional<bridge::ClusterResult> result;
  // Raised once the stream has ended, before any result (the engine's refusal of the run).
  std::exception_ptr pipelineFailure;
  // Answers instead of `result` when set (a task that runs the pipeline more than once).
  std::function<bridge::ClusterResult(const GprFacePipelineRequest&)> answerFor;
  std::function<void(std::size_t)> afterItem;
  std::vector<GprFacePipelineRequest> requests;
  int streamCancels = 0;
};

// Runs scripted steps through the controller's own task protocol.
class TaskHarness : public GprProjectDetailController {
 public:
  using GprProjectDetailController::EngineStreamScope;
  using GprProjectDetailController::GprProjectDetailController;

  QCoro::Task<bool> run(GprPageHandle page, GprBusyTest busyTest, std::function<QCoro::Task<>()> steps) {
    return _runLongTask(page, busyTest, std::move(steps));
  }
  void publishPhase(const QString& message, double t) { _emitPhaseProgress(message, t, 0.5, 0.9); }
  void publishFinal(const QString& message) { _emitFinal(message); }
  QCoro::Task<> finishWith(QString message) { return _finishWith(std::move(message)); }
};

// The engine's refusals as the bridge client raises them: the engine's own words, words naming its runtime and
// a model file, and a fault.
inline std::vector<std::exception_ptr> engineRefusals() {
  return {std::make_exception_ptr(EngineCallException("人脸检测失败：图片无法解码")),
          std::make_exception_ptr(EngineCallException("onnxruntime session run failed: /opt/models/det.onnx")),
          std::make_exception_ptr(EnginePanicException("识别任务中断"))};
}

// What a bar says of the failure: the shared formatter's text, behind `prefix`.
inline QString userTextOf(const std::exception_ptr& failure, const QString& prefix = {}) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return prefix + formatUserError(error);
  }
}

// No bar names an exception class.
inline void expectNoClassNameShown(const std::vector<InfoBarOptions>& bars) {
  for (const InfoBarOptions& bar : bars) {
    EXPECT_FALSE(bar.content.contains(QStringLiteral("Exception"))) << bar.content.toStdString();
    EXPECT_FALSE(bar.title.contains(QStringLiteral("Exception"))) << bar.title.toStdString();
  }
}

inline GprProject projectRecord(std::int64_t id, const QString& name = {}) {
  GprProject project;
  project.id = id;
  project.name = name;
  return project;
}

// What the scripted steps of a task may touch.
struct StepContext {
  TaskHarness& controller;
  std::function<void()> pressCancel;
  std::unique_ptr<QWidget>& page;
  std::function<void(const QString&)> exec;
};

class GprDetailControllerFixture : public GprDataFixture {
 protected:
  void SetUp() override {
    GprDataFixture::SetUp();
    projectId = addGprProject(QStringLiteral("三年二班"), folder(QStringLiteral("gpr_1")));
    otherProjectId = addGprProject(QStringLiteral("其他"), folder(QStringLiteral("gpr_2")));
    store = std::make_unique<GprStoreRepository>(database(), clock());
    progressCb = events.on(QString::fromLatin1(kGprProgressEventName),
                           [this](const QVariant& value) { progress.push_back(value.value<GprProgressEvent>()); });
    updatedCb = events.on(QString::fromLatin1(kGprProjectUpdatedEventName),
                          [this](const QVariant& value) { announced.push_back(value.toLongLong()); });
    controller = makeController(projectRecord(projectId, QStringLiteral("旧名")));
  }
  void TearDown() override {
    await(controller->idle());
    controller.reset();
    GprDataFixture::TearDown();
  }

  // A project named "a.b/c" with a 4000 × 3000 group photo and an "out" folder for exports; the photo's path.
  QString prepareExportProject() {
    makeFolder(folder(QStringLiteral("gpr_1")));
    makeFolder(folder(QStringLiteral("out")));
    exec(QStringLiteral("UPDATE gpr_projects SET name = 'a.b/c' WHERE id = %1").arg(projectId));
    const QString groupPhoto = folder(QStringLiteral("gpr_1/group_photo.jpg"));
    touch(groupPhoto);
    await(store->setGroupImage(projectId, groupPhoto, 4000, 3000));
    return groupPhoto;
  }

  // After an export that wrote nothing: the one info bar holding `bar`, or none; the overlay gone, busy clear.
  void expectExportEnded(const std::optional<QString>& bar) {
    if (bar) {
      ASSERT_EQ(view.bars.size(), 1u);
      EXPECT_TRUE(view.bars[0].content.contains(*bar)) << view.bars[0].content.toStdString();
    } else {
      EXPECT_TRUE(view.bars.empty());
    }
    EXPECT_EQ(loadingHidden, loadingShown) << "the overlay outlived the export";
    EXPECT_FALSE(controller->busy());
  }
  // Ends one case of a table of exports; the next starts with SetUp.
  void endExportCase() {
    TearDown();
    view.bars.clear();
    savePrompts.clear();
    loadingShown = loadingHidden = 0;
    memoryLeft.reset();
  }

  // Stands in for the system's temporary folder.
  QString systemTempFolder() const { return folder(QStringLiteral("system_tmp")); }

  std::unique_ptr<TaskHarness> makeController(GprProject project) {
    makeFolder(systemTempFolder());
    auto made = std::make_unique<TaskHarness>(
        std::move(project), GprProjectDetailControllerDeps{
                                .database = database(),
                                .events = events,
                                .view = view,
                                .engine = engine,
                                .telemetry = telemetry,
                                .nameExtractor = nameExtractor,
                                .ensurePack = [this](QString pack) -> QCoro::Task<> {
                                  packCalls.push_back(QStringLiteral("take ") + pack);
                                  if (packFailure) std::rethrow_exception(packFailure);
                                  co_return;
                                },
                                .releasePack = [this](QString pack) -> QCoro::Task<> {
                                  packCalls.push_back(QStringLiteral("give ") + pack);
                                  co_return;
                                },
                                .enginesReady = [this] { return enginesReady; },
                                .enginesLoaded =
                                    [this] { return test_support::heldBasicLoadOutcome(&basicLoad, &enginesReady); },
                                .clock = clock(),
                                .openProgressDialog =
                                    [this](QWidget& page, std::int64_t id, std::function<void()> onCancel) {
                                      dialogs.push_back({&page, id});
                                      pressCancel = std::move(onCancel);
                                    },
                                .askRowCount = [this](QWidget&, GprRowCountPrompt prompt)
                                    -> QCoro::Task<std::optional<GprRowCountAnswer>> {
                                  prompts.push_back(prompt);
                                  co_return answerRowCount ? answerRowCount(prompt) : std::nullopt;
                                },
                                .pickers = FilePickers{.pickSavePath = [this](QString suggested, FilePickerTypeGroup group)
                                                           -> QCoro::Task<std::optional<QString>> {
                                  savePrompts.push_back({suggested, group});
                                  const std::optional<QString> answer = savePath;
                                  co_return answer;
                                }},
                                .showLoadingBar =
                                    [this] {
                                      ++loadingShown;
                                      return std::function<void(double, const QString&)>(
                                          [this](double percent, const QString& message) {
                                            loadingSteps.push_back({percent, message});
                                          });
                                    },
                                .hideLoadingBar = [this] { ++loadingHidden; },
                                .systemTempFolder = systemTempFolder(),
                                .availableMemory = [this] { return memoryLeft; },
                            });
    QObject::connect(made.get(), &GprProjectDetailController::changed, [this] { ++changes; });
    return made;
  }

  // Starts the task, lets the progress dialog's settling wait pass on the clock and awaits the end.
  bool runTask(GprPageHandle page, GprBusyTest busyTest, std::function<QCoro::Task<>()> steps) {
    QCoro::Task<bool> task = controller->run(page, busyTest, std::move(steps));
    clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);
    return await(std::move(task));
  }

  std::vector<GprProgressEvent> finalEvents() const {
    std::vector<GprProgressEvent> finals;
    for (const GprProgressEvent& event : progress) {
      if (!event.running) finals.push_back(event);
    }
    return finals;
  }

  struct OpenedDialog {
    QWidget* page;
    std::int64_t projectId;
  };

  std::int64_t projectId = 0;
  std::int64_t otherProjectId = 0;
  EventBus events;
  RecordingView view;
  ScriptedEngine engine;
  RecordingTelemetry telemetry;
  // Surnames 王 and 张; the recogniser finds nothing, so names come from labels and the surname list.
  PersonNameExtractor nameExtractor{[](const QString& asset) -> std::expected<QString, QString> {
                                      return asset.contains(QStringLiteral("surnames")) ? QStringLiteral("王\n张")
                                                                                         : QStringLiteral("john");
                                    },
                                    [](QStringList texts) -> QCoro::Task<QList<std::optional<QString>>> {
                                      co_return QList<std::optional<QString>>(texts.size());
                                    }};
  std::vector<QString> packCalls;
  std::exception_ptr packFailure;
  // The save chooser's answer, and what it was asked.
  std::optional<QString> savePath;
  std::vector<std::pair<QString, FilePickerTypeGroup>> savePrompts;
  int loadingShown = 0;
  int loadingHidden = 0;
  std::vector<std::pair<double, QString>> loadingSteps;
  // What the system is said to have left for an export raster; none: unknown, nothing refused.
  std::optional<qint64> memoryLeft;
  bool enginesReady = true;
  // Closed: the basic models' load is in flight; opening it ends the load as enginesReady then says.
  AnswerGate basicLoad;
  std::unique_ptr<GprStoreRepository> store;
  std::unique_ptr<TaskHarness> controller;
  std::optional<EventSubscription> progressCb;
  std::optional<EventSubscription> updatedCb;
  std::vector<GprProgressEvent> progress;
  std::vector<std::int64_t> announced;
  std::vector<OpenedDialog> dialogs;
  std::function<void()> pressCancel;
  std::vector<GprRowCountPrompt> prompts;
  std::function<std::optional<GprRowCountAnswer>(const GprRowCountPrompt&)> answerRowCount;
  int changes = 0;
};


}  // namespace gpr_test
