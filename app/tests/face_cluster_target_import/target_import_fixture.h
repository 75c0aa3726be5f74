// The target-person import of a project detail controller, driven end to end: reference photos in a
// temporary folder, pixel sizes answered from a table, the engine's face job on the fake engine (its
// arguments checked, its progress and result sent by the test), the real progress dialog over a shown
// window, and every import progress event recorded.
#pragma once

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "face_cluster/data/target_person_repository.h"
#include "face_cluster_controllers/fc_detail_fixture.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/runner_progress_dialog.h"
#include "face_cluster/page/fc_job_progress_dialogs.h"

namespace fc_target_import_test {

using fc_detail_test::Bytes;
using fc_detail_test::WireBytes;
using test_support::closeMessage;
using test_support::successMessage;

class ImportHarness final : public FcProjectDetailController {
 public:
  using FcProjectDetailController::FcProjectDetailController;
  void measureWith(FcImageDimensionsRead read) {
    targetImport().*(&fc_detail_test::TargetImportFlowAccess::_readPhotoDimensions) = std::move(read);
  }
  bool importCancelled() { return targetImport().*(&fc_detail_test::TargetImportFlowAccess::_cancelled); }
};

struct ReportedImport {
  double progress = 0;
  QString message;
  bool isRunning = false;
  bool operator==(const ReportedImport&) const = default;
};

inline void PrintTo(const ReportedImport& report, std::ostream* out) {
  *out << "(" << report.progress << ", " << report.message.toStdString() << ", "
       << (report.isRunning ? "running" : "ended") << ")";
}

// Pixel sizes by path, as the engine would measure them; a path missing from the table cannot be read.
struct PhotoSizes {
  std::map<QString, bridge::ImageDimensions> byPath;
  QStringList asked;
};

inline QCoro::Task<bridge::ImageDimensions> measure(std::shared_ptr<PhotoSizes> sizes, QString path) {
  sizes->asked.append(path);
  const auto found = sizes->byPath.find(path);
  if (found == sizes->byPath.end()) throw std::runtime_error("无法读取图片尺寸");
  co_return found->second;
}

// Lets queued events and zero-length timers run until `done` holds.
inline QCoro::Task<> until(std::function<bool()> done) {
  while (!done()) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

// A face of a photo: its box starts at `x`; landmarks when asked.
inline bridge::FaceDetection face(float x, float score, bool withLandmarks = false) {
  bridge::FaceDetection detection;
  detection.box = {x, x + 1, 40, 50};
  detection.score = score;
  if (withLandmarks) detection.landmarks = bridge::FaceLandmark{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, std::nullopt};
  return detection;
}

inline bridge::ImageFaceResult photoResult(const QString& path, std::vector<bridge::FaceDetection> faces,
                                           std::vector<std::vector<float>> embeddings) {
  bridge::ImageFaceResult result;
  result.image_path = path.toStdString();
  result.faces = std::move(faces);
  result.embeddings = std::move(embeddings);
  return result;
}

inline bridge::FaceCluster group(std::uint64_t representativeFace) {
  bridge::FaceCluster cluster;
  cluster.representative_face_index = representativeFace;
  cluster.face_indices = {representativeFace};
  cluster.face_count = 1;
  return cluster;
}

class TargetImportTest : public fc_detail_test::DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    ASSERT_TRUE(folder.isValid());
    window = std::make_unique<QWidget>();
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    projectId = addProject(QStringLiteral("毕业照"));
    subscription = events.on(QStringLiteral("fc_target_person_import_progress"), [this](const QVariant& value) {
      const auto event = value.value<FcTargetPersonImportProgressEvent>();
      EXPECT_EQ(event.projectId, projectId);
      reported.push_back({event.progress, event.message, event.isRunning});
    });
  }

  void TearDown() override {
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DetailTest::TearDown();
  }

  std::unique_ptr<ImportHarness> makeImporter() {
    Project project;
    project.id = projectId;
    project.path = folder.path();
    FcProjectDetailContext context{database(), FaceClusterService(lib.client()), [this] { return modelsReady; }, view,
                                   events, clock()};
    context.enginesLoaded = heldBasicLoad();
    auto importer = std::make_unique<ImportHarness>(project, std::move(context));
    importer->measureWith([sizes = sizes](QString path) { return measure(sizes, std::move(path)); });
    return importer;
  }

  // A fresh start for the next case of a table: engine calls, reports, bars and completions forgotten.
  void nextCase() {
    answerPendingCalls(WireBytes().success().u64(1));
    fake.dispatched.clear();
    answered.clear();
    sizes->asked.clear();
    reported.clear();
    view.bars.clear();
    completions = 0;
  }

  // The page's first load, so that it shows the project's target-person count.
  void loadPage(ImportHarness& importer) {
    importer.onInit();
    clock()->advanceBy(FcProjectDetailController::kInitDelayMs);
    runUntil([&] { return !importer.isLoading(); });
  }

  // A reference photo on disk whose pixel size the engine reports as given.
  QString photo(const QString& name, std::uint32_t width = 600, std::uint32_t height = 800,
                const QByteArray& bytes = "pixels") {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    sizes->byPath[path] = {width, height};
    return path;
  }
  QString missingPhoto(const QString& name) const { return folder.filePath(name); }

  // Starts an import over the window and lets the dialog settle, as the page does.
  QCoro::Task<> start(ImportHarness& importer, const QStringList& paths, bool singlePersonPhotos) {
    const std::shared_ptr<FcDetailFlowPage> page = flowPage(window.get(), importer);
    QCoro::Task<> importing =
        importer.targetImport().start(page, paths, singlePersonPhotos, [this] { ++completions; });
    clock()->advanceBy(FcTargetImportFlow::kDialogDelayMs);
    return importing;
  }

  void runUntil(std::function<bool()> done) { await(until(std::move(done))); }

  std::optional<std::size_t> callOf(bridge::FunctionId function) const {
    for (std::size_t i = 0; i < fake.dispatched.size(); ++i) {
      if (fake.dispatched[i].functionId == bridge::to_int(function)) return i;
    }
    return std::nullopt;
  }
  std::size_t waitForCall(bridge::FunctionId function) {
    runUntil([&] { return callOf(function).has_value(); });
    return *callOf(function);
  }

  // The engine's face job once the import has started it: checks that it was sent `paths` with the
  // settings of the kind of photo, and gives its progress port.
  std::int64_t engineJob(const QStringList& paths, bool singlePersonPhotos, double similarity) {
    jobCall = waitForCall(bridge::FunctionId::batch_process_with_progress);
    const Bytes& arguments = fake.dispatched[jobCall].arguments;
    WireBytes head;
    head.count(paths.size());
    for (const QString& path : paths) head.str(path.toStdString());
    const Bytes prefix = head.f64(similarity).boolean(singlePersonPhotos);
    // Only the whole-image fallback is given, for both kinds; the engine's defaults rule the rest.
    const Bytes tail = WireBytes().absent().absent().u8(1).boolean(singlePersonPhotos).absent().absent().absent();
    EXPECT_GT(arguments.size(), prefix.size() + 4 + tail.size());
    if (arguments.size() <= prefix.size() + 4 + tail.size()) return -1;
    EXPECT_EQ(Bytes(arguments.begin(), arguments.begin() + static_cast<std::ptrdiff_t>(prefix.size())), prefix);
    EXPECT_EQ(Bytes(arguments.end() - static_cast<std::ptrdiff_t>(tail.size()), arguments.end()), tail);
    const auto* digits = reinterpret_cast<const char*>(arguments.data() + prefix.size() + 4);
    return std::stoll(std::string(digits, arguments.size() - prefix.size() - 4 - tail.size()));
  }
  void sendProgress(std::int64_t port, double progress, const std::string& message) {
    ASSERT_TRUE(fake.post(port, successMessage(bridge::ClusterProgress{"detect", 1, 2, progress, message})));
    QCoreApplication::sendPostedEvents();
  }
  // The job ends: its stream closes and its own call is answered.
  void endJob(std::int64_t port) {
    (void)fake.post(port, closeMessage());
    answer(jobCall, successMessage());
  }
  void answerResult(const bridge::ClusterResult& result) {
    answer(waitForCall(bridge::FunctionId::get_last_cluster_result), successMessage(result));
  }

  std::vector<TargetPersonModel> storedPersons() {
    TargetPersonRepository persons(database(), clock());
    return await(persons.getProjectTargetPersons(projectId));
  }
  std::int64_t count(const QString& table) {
    return queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE project_id = %2").arg(table).arg(projectId));
  }
  // Target persons as a finished earlier import leaves them: one person with a reference face.
  void addEarlierTargetPerson(const QString& name) {
    write([this, name](SqliteConnection& db) {
      db.prepare("INSERT INTO fc_target_person_images (project_id, path, created_at) VALUES (?, '/old.jpg', 1)")
          .bind(1, projectId)
          .run();
      const std::int64_t image = db.lastInsertRowId();
      db.prepare("INSERT INTO fc_target_persons (project_id, name, created_at, updated_at) VALUES (?, ?, 1, 1)")
          .bind(1, projectId)
          .bind(2, name)
          .run();
      const std::int64_t person = db.lastInsertRowId();
      db.prepare("INSERT INTO fc_target_person_faces (target_person_id, target_person_image_id, feature, x, y, width, "
                 "height, created_at) VALUES (?, ?, x'00000000', 0, 0, 1, 1, 1)")
          .bind(1, person)
          .bind(2, image)
          .run();
      return person;
    });
  }

  // The import's progress dialog while it is shown.
  TargetPersonImportProgressDialog* shownDialog() const {
    for (auto* dialog : window->findChildren<TargetPersonImportProgressDialog*>()) {
      const DialogRoute* route = DialogRoute::of(dialog);
      if (route != nullptr && !route->isFinished()) return dialog;
    }
    return nullptr;
  }
  void pressCancel() {
    TargetPersonImportProgressDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    for (QPushButton* button : dialog->body()->actionArea()->findChildren<QPushButton*>()) {
      if (button->text() == QStringLiteral("取消") && button->isVisibleTo(dialog)) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
      }
    }
    ADD_FAILURE() << "the dialog offers no cancel button";
  }

  // The reports after which the import had ended, and whether that ending was the last report.
  int endings() const {
    return static_cast<int>(std::ranges::count_if(reported, [](const ReportedImport& r) { return !r.isRunning; }));
  }
  const ReportedImport& last() const { return reported.back(); }

  QTemporaryDir folder;
  std::unique_ptr<QWidget> window;
  std::int64_t projectId = 0;
  std::shared_ptr<PhotoSizes> sizes = std::make_shared<PhotoSizes>();
  std::vector<ReportedImport> reported;
  EventSubscription subscription;
  int completions = 0;
  std::size_t jobCall = 0;
};

}  // namespace fc_target_import_test
