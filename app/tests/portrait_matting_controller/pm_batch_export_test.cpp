// The batch matting export over a recording engine: output names per background and their uniqueness within
// a run (also against the project's own source photos), the summary and its severity by failure kind, the
// opened folder, the run's state, cancellation before the next photo, the failure of the task with its
// telemetry, and the values each photo sends.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "pm_fake_detail_view.h"
#include "pm_project_fixture.h"
#include "pm_recording_engine.h"
#include "portrait_matting/controller/pm_batch_export.h"
#include "portrait_matting/service/portrait_matting_service.h"
#include "support/project_pane_probe.h"
#include "support/recording_telemetry.h"

namespace {

// The fixture builds one exporter over fakes and hands it the photo list, preview sizes and folder
// answer through callbacks, so a test first fills those members and then starts a run. The run's
// effects are read back from three recorders: the engine's call list, the fake view's info bars
// and overlay count, and the telemetry events. Most tests await a whole run; the two that
// interrupt one hold the first photo at a gate, act, and open the gate again. The two constants
// are background indexes: a photo with index 0 is exported as PNG, one with index 3 as JPEG.
constexpr std::int64_t kTransparent = 0;
constexpr std::int64_t kColoured = 3;
const QString kMemory = QStringLiteral("PORTRAIT_MATTING_INSUFFICIENT_MEMORY: 4 GB needed");

// Member order matters here: picked must be constructed before pickedFolder takes its path, and
// engine before the service that is given it.
class PmBatchExportTest : public pm_test::PmProjectFixture {
 protected:
  void SetUp() override {
    PmProjectFixture::SetUp();
    ASSERT_TRUE(picked.isValid());
    // The exporter is made before a test adds its photos, so the photos, the sizes and the folder
    // answer are read from the members inside the callbacks, when the exporter asks.
    // Specifications are left out and a sheet export is never reported as running.
    exporter = std::make_unique<PmBatchExport>(PmBatchExportDeps{
        .view = view,
        .matting = service,
        .telemetry = telemetry,
        .sources = [this] { return PmExportSources{.photos = photos, .specs = std::nullopt, .previewSizes = previewSizes}; },
        .sheetExportRunning = [] { return false; },
        .pickFolder = [this]() -> QCoro::Task<std::optional<QString>> { std::optional<QString> answer = pickedFolder;  // co_return would move from the member
          co_return answer;
        },
        .openFolder = [this](QString folder) -> QCoro::Task<> {
          opened << folder;
          co_return;
        },
    });
  }
  void TearDown() override {
    // The exporter goes first, while the view, service and telemetry it was given still exist.
    exporter.reset();
    PmProjectFixture::TearDown();
  }
  // Ids count up from 17 in the order of adding. The reference points into the vector, so it holds
  // only until the next addPhoto or photos.clear(); a caller that needs the id for longer copies
  // it at once.
  PmImage& addPhoto(const QString& path, std::int64_t background) {
    photos.push_back(PmImage{.id = nextId++, .projectId = 1, .path = path, .backgroundIndex = background});
    return photos.back();
  }
  // Follows pickedFolder, so a test that changes the picked folder moves the expected output
  // folder too.
  QString outputDir() const { return QDir(pickedFolder.value_or(QString())).filePath(QStringLiteral("抠图结果")); }
  // The output file of every full-size matting, in call order.
  QStringList writtenNames() const {
    QStringList names;
    for (const QString& call : engine.calls) {
      // A recorded call reads "image <source> <output> <number>", and field 2 between spaces is
      // the output. A space in a source or output path would shift the fields, so the test paths
      // must have none.
      if (call.startsWith(QStringLiteral("image "))) names << QFileInfo(call.section(QLatin1Char(' '), 2, 2)).fileName();
    }
    return names;
  }
  void runExport() { await(exporter->startExport()); }

  QTemporaryDir picked;
  std::optional<QString> pickedFolder = picked.path();
  pm_test::PmRecordingEngine engine;
  PortraitMattingService service{std::make_shared<PmMattingServiceState>(), engine};
  pm_test::PmFakeDetailView view;
  RecordingTelemetry telemetry;
  std::vector<PmImage> photos;
  std::map<std::int64_t, QSizeF> previewSizes;
  std::int64_t nextId = 17;
  QStringList opened;
  std::unique_ptr<PmBatchExport> exporter;
};

TEST_F(PmBatchExportTest, NamesFollowTheBackgroundAndStayUniqueWithinTheRun) {
  addPhoto(QStringLiteral("/shots/one/a.jpg"), kColoured);
  // Photo 17 takes a.jpg first, so photo 18 with the same base name becomes 18_a.jpg.
  const std::int64_t second = addPhoto(QStringLiteral("/shots/two/a.jpg"), kColoured).id;
  addPhoto(QStringLiteral("/shots/b.jpeg"), kColoured);
  // No clash with the b.jpeg before it: the transparent background turns the name into b.png, and
  // uniqueness is judged on the final output name.
  addPhoto(QStringLiteral("/shots/other/b.jpeg"), kTransparent);
  addPhoto(QStringLiteral("/shots/c.png"), kColoured);
  addPhoto(QStringLiteral("/shots/D.JPG"), kColoured);
  runExport();
  // A coloured background keeps a JPEG's own extension with its letter case (b.jpeg, D.JPG), while
  // c.png becomes c.jpg.
  EXPECT_EQ(writtenNames(), (QStringList{QStringLiteral("a.jpg"), QString::number(second) + QStringLiteral("_a.jpg"),
                                         QStringLiteral("b.jpeg"), QStringLiteral("b.png"), QStringLiteral("c.jpg"),
                                         QStringLiteral("D.JPG")}));
  EXPECT_TRUE(QFileInfo(outputDir()).isDir());
  EXPECT_EQ(engine.count(QStringLiteral("image /shots/c.png ") + outputDir() + QStringLiteral("/c.jpg 98")), 1);
}

TEST_F(PmBatchExportTest, APhotoInsideTheOutputFolderIsNeverOverwritten) {
  ASSERT_TRUE(QDir().mkpath(outputDir()));
  // The source photo already lies where its own output would go. The name a.jpg is therefore taken
  // before the run begins, and the output becomes 17_a.jpg.
  const QString earlier = QDir(outputDir()).filePath(QStringLiteral("a.jpg"));
  touch(earlier);
  const std::int64_t id = addPhoto(earlier, kColoured).id;
  runExport();
  EXPECT_EQ(writtenNames(), QStringList{QString::number(id) + QStringLiteral("_a.jpg")});
}

TEST_F(PmBatchExportTest, TheSummaryCountsFailuresByKind) {
  struct Case {
    const char* name;
    int photos;
    int memory;
    int other;
    QString bar;
    PmDetailView::Severity severity;
    bool folderOpened;
  };
  const Case cases[] = {
      {"no failure", 3, 0, 0, QStringLiteral("成功") + PortraitMattingService::buildBatchInfoBarMessage(0, 0, 3),
       PmDetailView::Severity::Success, true},
      {"two memory and one other of ten", 10, 2, 1,
       QStringLiteral("完成") + PortraitMattingService::buildBatchInfoBarMessage(2, 1, 7),
       PmDetailView::Severity::Warning, true},
      {"all failing", 2, 1, 1, QStringLiteral("完成") + PortraitMattingService::buildBatchInfoBarMessage(1, 1, 0),
       PmDetailView::Severity::Warning, false},
  };
  // The same exporter runs all three rows, so this also shows that one in the Finished state can
  // start again.
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    photos.clear();
    view = {};
    opened.clear();
    for (int i = 0; i < row.photos; ++i) {
      const QString path = QStringLiteral("/shots/p%1.jpg").arg(i);
      addPhoto(path, kColoured);
      // Both texts must count as memory failures: the first photo gets the engine's own code,
      // later ones a plain bad_alloc. In the row of ten, p0 and p1 fail for memory, p2 for another
      // reason, and seven succeed.
      if (i < row.memory) engine.failures[path] = i == 0 ? kMemory : QStringLiteral("std::bad_alloc: out of memory");
      else if (i < row.memory + row.other) engine.failures[path] = QStringLiteral("decode failed in /Bedroom/zoom");
    }
    runExport();
    EXPECT_EQ(view.infoBars, QStringList{row.bar});
    ASSERT_EQ(view.severities.size(), 1u);
    EXPECT_EQ(view.severities.front(), row.severity);
    // The folder is opened when at least one photo was written; with none written it stays closed.
    EXPECT_EQ(opened, row.folderOpened ? QStringList{outputDir()} : QStringList{});
    EXPECT_EQ(exporter->state(), PmBatchExport::State::Finished);
    // The fake adds one when an overlay begins and subtracts one when it ends, so zero means that
    // each was released once.
    EXPECT_EQ(view.overlays, 0);
    // Failed photos advance the progress too: the row of ten ends at 10/10 although three failed.
    EXPECT_EQ(view.progress.last(), QStringLiteral("已导出 %1/%1").arg(row.photos));
    // The rows reuse the paths p0, p1 and so on, so failures left behind would leak into the next
    // row.
    engine.failures.clear();
  }
  // Telemetry is not cleared between the rows, hence one finish event for each of the three runs.
  const QList<RecordedTrackEvent> finished = telemetry.named(QStringLiteral("portrait_matting_task_finish"));
  ASSERT_EQ(finished.size(), 3);
  EXPECT_EQ(finished.last().moduleCode, QStringLiteral("portrait_matting"));
  // The last run lost both of its photos and still reports result 1: failures of single photos do
  // not make the task a failed one.
  EXPECT_EQ(finished.last().fields.result, 1);
  EXPECT_EQ(telemetry.named(QStringLiteral("portrait_matting_task_start")).size(), 3);
}

TEST_F(PmBatchExportTest, AnUnreadableSizeIsOneFailureAndTheRunGoesOn) {
  addPhoto(QStringLiteral("/shots/broken.jpg"), kColoured);
  addPhoto(QStringLiteral("/shots/fine.jpg"), kColoured);
  // The photo fails before its matting is asked for, so no image call is recorded for it, and it
  // counts as one failure that is not about memory.
  engine.unreadableSizes << QStringLiteral("/shots/broken.jpg");
  runExport();
  EXPECT_EQ(writtenNames(), QStringList{QStringLiteral("fine.jpg")});
  EXPECT_EQ(view.infoBars, QStringList{QStringLiteral("完成") + PortraitMattingService::buildBatchInfoBarMessage(0, 1, 1)});
}

TEST_F(PmBatchExportTest, CancellingStopsBeforeTheNextPhotoWithoutASummary) {
  addPhoto(QStringLiteral("/shots/a.jpg"), kColoured);
  addPhoto(QStringLiteral("/shots/b.jpg"), kColoured);
  // The gate keeps the first photo's matting unfinished, which gives the test a moment in the
  // middle of the run to act in.
  engine.imageGate = std::make_shared<SharedCompletion>();
  auto running = exporter->startExport();
  // The run must have reached the engine before the cancel; otherwise the test would show only
  // that a run can be stopped before it starts.
  ASSERT_TRUE(test_support::settleUntil([this] { return engine.count(QStringLiteral("image /shots/a.jpg ") + outputDir() + QStringLiteral("/a.jpg 98")) == 1; }));
  EXPECT_EQ(exporter->state(), PmBatchExport::State::Running);
  EXPECT_EQ(view.overlays, 1);
  exporter->cancel();
  // Cancelling takes effect on the state and the overlay at once, although the engine call is
  // still waiting at the gate.
  EXPECT_EQ(exporter->state(), PmBatchExport::State::Idle);
  EXPECT_EQ(view.overlays, 0);
  engine.imageGate->complete();
  await(std::move(running));
  // The photo already in the engine is not called back; the second one is never begun.
  EXPECT_EQ(writtenNames(), QStringList{QStringLiteral("a.jpg")});
  EXPECT_TRUE(view.infoBars.isEmpty());
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(telemetry.named(QStringLiteral("portrait_matting_task_finish")).isEmpty());
  // Checked again after the coroutine has ended: a second release by the run itself would take the
  // count to -1.
  EXPECT_EQ(view.overlays, 0);
}

TEST_F(PmBatchExportTest, TheExporterGoingMidRunStopsBeforeTheNextPhoto) {
  addPhoto(QStringLiteral("/shots/a.jpg"), kColoured);
  addPhoto(QStringLiteral("/shots/b.jpg"), kColoured);
  engine.imageGate = std::make_shared<SharedCompletion>();
  auto running = exporter->startExport();
  ASSERT_TRUE(test_support::settleUntil([this] { return !writtenNames().isEmpty(); }));
  view.mounted = false;
  // The coroutine is still suspended at the gate while its exporter is destroyed, so what remains
  // of the run must not depend on the exporter. Destruction also has to release the overlay, even
  // with the view unmounted.
  exporter.reset();
  EXPECT_EQ(view.overlays, 0);
  engine.imageGate->complete();
  await(std::move(running));
  EXPECT_EQ(writtenNames(), QStringList{QStringLiteral("a.jpg")});
  EXPECT_TRUE(view.infoBars.isEmpty());
}

TEST_F(PmBatchExportTest, AFailureOfTheTaskEndsTheRunWithAnErrorAndCutTelemetry) {
  addPhoto(QStringLiteral("/shots/a.jpg"), kColoured);
  struct Case {
    const char* name;
    std::function<void()> arrange;
    QString errorStart;
  };
  const Case cases[] = {
      {"the model does not load", [this] { engine.failNextLoad = true; }, QStringLiteral("model load failed")},
      {"the folder cannot be made",
       [this] {
         // A file where the output folder should go.
         touch(outputDir());
       },
       QStringLiteral("无法创建导出文件夹")},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    view = {};
    // Cleared so that the single finish event expected below belongs to this row.
    telemetry.events.clear();
    row.arrange();
    runExport();
    ASSERT_EQ(view.infoBars.size(), 1);
    // The fake joins title and content, so the expected text starts with the title 错误 followed
    // directly by the message.
    EXPECT_TRUE(view.infoBars.front().startsWith(QStringLiteral("错误抠图失败: ") + row.errorStart)) << view.infoBars.front().toStdString();
    EXPECT_EQ(view.severities.front(), PmDetailView::Severity::Error);
    EXPECT_EQ(exporter->state(), PmBatchExport::State::Idle);
    EXPECT_EQ(view.overlays, 0);
    EXPECT_TRUE(opened.isEmpty());
    const QList<RecordedTrackEvent> finished = telemetry.named(QStringLiteral("portrait_matting_task_finish"));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.front().fields.result, 0);
    EXPECT_TRUE(finished.front().fields.durationMs.has_value());
    EXPECT_TRUE(finished.front().fields.errorMsg->startsWith(row.errorStart));
  }
  // Neither failure let a photo reach the engine.
  EXPECT_TRUE(writtenNames().isEmpty());
}

TEST_F(PmBatchExportTest, ALongTaskErrorReachesTelemetryCutTo200Characters) {
  addPhoto(QStringLiteral("/shots/a.jpg"), kColoured);
  // A file as deep as the output folder's parent, named past the limit, keeps the folder from being made.
  pickedFolder = QDir(picked.path()).filePath(QString(240, QLatin1Char('n')));
  touch(*pickedFolder);
  runExport();
  const QList<RecordedTrackEvent> finished = telemetry.named(QStringLiteral("portrait_matting_task_finish"));
  ASSERT_EQ(finished.size(), 1);
  // The info bar carries the uncut message after its prefix, so it serves as the reference for the
  // cut one in telemetry.
  const QString full = view.infoBars.front().mid(QStringLiteral("错误抠图失败: ").size());
  ASSERT_GT(full.size(), 200);
  EXPECT_EQ(*finished.front().fields.errorMsg, full.left(200));
}

TEST_F(PmBatchExportTest, MissingModelsStopTheButtonBeforeTheFolderIsAsked) {
  addPhoto(QStringLiteral("/shots/a.jpg"), kColoured);
  // One missing model file is enough to end the start with a hint, the state still Idle and no
  // matting call made.
  engine.missing.insert(QStringLiteral("https://models/m.onnx"), QStringLiteral("/models/m.onnx"));
  runExport();
  EXPECT_EQ(view.infoBars, QStringList{QStringLiteral("提示请先下载人像抠图模型")});
  EXPECT_EQ(exporter->state(), PmBatchExport::State::Idle);
  EXPECT_TRUE(writtenNames().isEmpty());
}

TEST_F(PmBatchExportTest, EachPhotoSendsItsOwnValues) {
  PmImage& plain = addPhoto(QStringLiteral("/shots/plain.jpg"), kTransparent);
  // 0.25 has an exact float value, so the comparison with 0.25f below needs no tolerance.
  plain.edgeAdjust = 0.25;
  runExport();
  // A transparent photo with no layout of its own sends default values for background, placement
  // and crop; only the edge differs.
  EXPECT_EQ(engine.lastBackground, bridge::MattingBackground{});
  EXPECT_EQ(engine.lastPlacement, bridge::SubjectPlacement{});
  EXPECT_EQ(engine.lastCrop, bridge::CropRect{});
  EXPECT_EQ(engine.lastEdge, 0.25f);

  photos.clear();
  PmImage& moved = addPhoto(QStringLiteral("/shots/moved.jpg"), kColoured);
  moved.subjectOffsetX = 10;
  moved.subjectOffsetY = -5;
  moved.subjectScale = 1.5;
  // Offsets are held in preview pixels and sent in photo pixels. 4000 / 1000 gives a factor of 4,
  // so 10 becomes 40 and -5 becomes -20, while the scale of 1.5 is a ratio and is sent as it is.
  previewSizes[moved.id] = QSizeF(1000, 750);  // the photo is 4000 × 3000
  runExport();
  EXPECT_EQ(engine.lastPlacement, (bridge::SubjectPlacement{.offset_x = 40.f, .offset_y = -20.f, .scale = 1.5f}));
  EXPECT_EQ(engine.lastBackground, pmBackgroundApiParams(pmBackgroundPresetAt(kColoured)));
  // Keeps the comparison above from passing with two empty backgrounds.
  EXPECT_TRUE(engine.lastBackground.r.has_value());
}

}  // namespace
