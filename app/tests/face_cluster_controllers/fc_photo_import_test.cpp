// Photo import of a face-clustering project: the per-file step with at most four reads in flight and its
// progress message, hidden files, duplicates, vanished files, cancel, a failed save, and the size filling
// that follows with its second notice and the count of files that could not be read.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "bridge_client/engine_exceptions.h"
#include "face_cluster/controller/fc_uncluster_controller.h"
#include "support/database_hold.h"
#include "face_cluster_controllers/gated_calls.h"
#include "face_cluster_data/fc_data_fixture.h"
#include "page/component/common/view_util_loading.h"
#include "widgets_shared/recording_view_util.h"

namespace fc_test {
namespace {

constexpr char kImported[] = "fc_images_imported";

// The file reads and the size requests can be held at gates, and the overlay's pause runs on a
// manual clock, so a test decides when each step of an import goes on. An import first reads the
// files, then saves the rows and sends a notice, and then fills in the sizes in the background.
class FcPhotoImportTest : public FcDataFixture {
 protected:
  void SetUp() override {
    FcDataFixture::SetUp();
    ASSERT_TRUE(_files.isValid());
    _projectId = addProject(QStringLiteral("毕业照"));
    // Keeps the payloads in order of arrival, so the tests can check the number of notices and the
    // project they name. A payload that is not a number would be recorded as 0.
    _subscription = _events.on(QString::fromLatin1(kImported), [this](const QVariant& value) {
      _notices.push_back(value.toLongLong());
    });
  }
  void TearDown() override {
    // The overlay state is static and outlives the fixture. A test that stopped halfway would
    // otherwise pass its references on to the next one.
    ViewUtilLoading::releaseAll();
    FcDataFixture::TearDown();
  }

  // By default the files are really read from disk, but the sizes go through the _dimensions gate
  // in every case. After an import the filling therefore stands still until a test answers it.
  std::unique_ptr<FcUnclusterController> controller(FcImportFileRead readFile = &readImportFileFromDisk) {
    Project project;
    project.id = _projectId;
    FcUnclusterControllerDeps deps{.database = database(), .events = _events, .clock = clock()};
    deps.readFile = std::move(readFile);
    deps.readDimensions = [this](QString path) { return _dimensions.call(std::move(path)); };
    deps.debugLog = [this](const QString& line) { _log.push_back(line); };
    deps.view = _view;
    return std::make_unique<FcUnclusterController>(project, std::move(deps));
  }

  // A controller whose file reads wait until the test lets them finish (_reads).
  std::unique_ptr<FcUnclusterController> controllerOnHeldReads() {
    return controller([this](QString path) { return _reads.call(std::move(path)); });
  }

  // Runs an import whose reads finish at once, past the overlay's paint pause.
  void runImport(FcUnclusterController& unclustered, const QStringList& paths) {
    // Calling the import runs it up to the paint pause, and only then is there a timer for the
    // clock to fire. For lists that are filtered down to nothing there is no such pause.
    auto importing = unclustered.importFromDroppedImagePaths(paths);
    clock()->advanceBy(FcUnclusterController::kOverlayPaintDelayMs);
    await(std::move(importing));
  }
  // Lets the size filling ask the engine `count` times, answering each, and waits until it has ended.
  void answerSizes(FcUnclusterController& unclustered, int count) {
    // The gate counts starts from the beginning of the test, so this expects that no size was
    // asked for earlier. The count must match the number of requests, not of rows: with three rows
    // and one file deleted, it is 2. A higher number would wait for a request that never comes.
    for (int i = 1; i <= count; ++i) {
      await(_dimensions.whenStarted(i));
      _dimensions.releaseOldest();
    }
    await(unclustered.idle());
  }

  QString photo(const QString& name, int bytes = 10) {
    const QString path = _files.path() + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
    return path;
  }
  QStringList photos(int count) {
    QStringList paths;
    // The names run from IMG_0.jpg upwards and the lengths from 100 bytes upwards, so photos(3)
    // gives files of 100, 101 and 102 bytes.
    for (int i = 0; i < count; ++i) paths << photo(QStringLiteral("IMG_%1.jpg").arg(i), 100 + i);
    return paths;
  }

  std::int64_t rowCount() { return queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_images WHERE project_id = %1").arg(_projectId)); }
  std::int64_t imageCount() { return queryInt(QStringLiteral("SELECT image_count FROM fc_projects WHERE id = %1").arg(_projectId)); }
  // A row counts only if both values are present, so a half-filled size would show up as missing.
  // The query spans all projects, of which this fixture creates one.
  std::int64_t sizedRowCount() {
    return queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_images WHERE width IS NOT NULL AND height IS NOT NULL"));
  }

  QStringList barTexts() const {
    QStringList texts;
    for (const InfoBarOptions& bar : _view->bars) texts << bar.title + u'/' + bar.content;
    return texts;
  }

  QTemporaryDir _files;
  std::int64_t _projectId = 0;
  std::shared_ptr<RecordingViewUtil> _view = std::make_shared<RecordingViewUtil>();
  EventBus _events;
  // Declared after the bus, so it is destroyed before it: members go in reverse order of
  // declaration.
  EventSubscription _subscription;
  std::vector<qint64> _notices;
  QStringList _log;
  // Answers with an entry built from the path alone, without opening the file.
  GatedCalls<std::optional<FcImageInsertEntry>> _reads{[](const QString& path) {
    return std::optional<FcImageInsertEntry>(FcImageInsertEntry{path, std::nullopt, std::nullopt, 1});
  }};
  std::map<QString, bridge::ImageDimensions> _sizes;
  std::set<QString> _unmeasurable;  // the engine cannot be asked
  std::set<QString> _refused;       // the engine answers that it cannot read the file
  // The two exceptions lead to different results. A general error means the engine could not be
  // asked, and the photo is not reported; an EngineCallException is the engine's own refusal and
  // counts as an unreadable photo. Photos without an entry in _sizes measure 640 x 480. The sets
  // are looked up when the function runs, so a test may fill them after making the controller.
  GatedCalls<bridge::ImageDimensions> _dimensions{[this](const QString& path) {
    if (_unmeasurable.contains(path)) throw std::runtime_error("engine not ready");
    if (_refused.contains(path)) throw EngineCallException("JPEG 头读取失败: " + path.toStdString());
    return _sizes.contains(path) ? _sizes.at(path) : bridge::ImageDimensions{640, 480};
  }};
};

TEST_F(FcPhotoImportTest, TenFilesCountUpInTheOverlayWithNeverMoreThanFourReadsInFlight) {
  const QStringList paths = photos(10);
  auto unclustered = controllerOnHeldReads();

  // The overlay, its cancel handler and the first message must be in place as soon as the call
  // returns, before the clock moves.
  auto importing = unclustered->importFromDroppedImagePaths(paths);
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 1);
  EXPECT_TRUE(ViewUtilLoading::hasCancelHandler());
  EXPECT_EQ(ViewUtilLoading::ui().message, QStringLiteral("正在导入照片 (0/10)"));
  EXPECT_TRUE(_reads.started().isEmpty()) << "files are read only after the overlay had time to paint";
  clock()->advanceBy(FcUnclusterController::kOverlayPaintDelayMs);

  QStringList messages;
  test_support::DatabaseHold hold(database());  // the save waits, so the overlay still shows the import's last step
  // Finishing one read starts the next within the same call. With ten files, four are in flight
  // until six have been released and all ten have started; then the number falls 3, 2, 1, 0. That
  // makes ten rounds and ten messages.
  while (_reads.inFlight() > 0) {
    EXPECT_LE(_reads.inFlight(), 4);
    _reads.releaseOldest();
    messages << ViewUtilLoading::ui().message;
  }
  hold.release();
  await(std::move(importing));

  // The check inside the loop sees the state between two releases. The recorded maximum also
  // covers moments within a release, and it shows that four reads really did run together.
  EXPECT_EQ(_reads.maxInFlight(), 4);
  EXPECT_EQ(_reads.started(), paths) << "files start in list order";
  ASSERT_EQ(messages.size(), 10);
  for (int done = 1; done <= 9; ++done) EXPECT_EQ(messages[done - 1], QStringLiteral("正在导入照片 (%1/10)").arg(done));
  EXPECT_EQ(messages[9], QStringLiteral("正在保存照片信息...")) << "the last read goes straight on to saving";
  EXPECT_EQ(rowCount(), 10);
  EXPECT_EQ(imageCount(), 10);
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  EXPECT_FALSE(unclustered->isImporting());
  // The saved rows have set off the size filling. Answering all ten requests lets it end before
  // the fixture goes.
  answerSizes(*unclustered, 10);
}

TEST_F(FcPhotoImportTest, ListsWithNothingToImportShowNoOverlayAndAnnounceNothing) {
  struct Case {
    const char* name;
    QStringList paths;
  };
  // The second list covers three kinds of hidden path: a dot file, a normal name inside a dot
  // folder, and Thumbs.db. None of these files is created, so they are sorted out by path alone.
  const Case cases[] = {
      {"empty list", {}},
      {"hidden files only", {_files.path() + "/.hidden.jpg", _files.path() + "/.cache/a.jpg", _files.path() + "/Thumbs.db"}},
  };
  auto unclustered = controller();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto importing = unclustered->importFromDroppedImagePaths(c.paths);
    EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
    EXPECT_EQ(clock()->pendingTimers(), 0u) << "no overlay pause either";
    await(std::move(importing));
  }
  EXPECT_TRUE(_notices.empty());
  EXPECT_EQ(rowCount(), 0);
}

TEST_F(FcPhotoImportTest, TheSameFileTwiceGivesTwoRowsAndRaisesTheCountByTwo) {
  const QString path = photo(QStringLiteral("a.jpg"), 1234);
  auto unclustered = controller();
  // Both entries point to one file on disk, and duplicates are not merged. The file is read for
  // each entry, so both rows carry its 1234 bytes.
  runImport(*unclustered, {path, path});

  EXPECT_EQ(rowCount(), 2);
  EXPECT_EQ(imageCount(), 2);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_images WHERE path = '%1' AND file_size = 1234").arg(path)), 2);
  // The filling works row by row, so the same path is asked for twice.
  answerSizes(*unclustered, 2);
}

TEST_F(FcPhotoImportTest, NewRowsHaveNoSizeUntilTheEngineAnswersThenASecondNoticeFollows) {
  const QStringList paths = photos(2);
  // One landscape and one portrait size. Checking the width of the first and the height of the
  // second would reveal swapped columns, as 3000 or 1080 would then turn up.
  _sizes[paths[0]] = {4000, 3000};
  _sizes[paths[1]] = {1080, 1920};
  auto unclustered = controller();
  runImport(*unclustered, paths);

  // The first notice belongs to the saved rows. The filling is held at the gate, so it is certain
  // that no size has been stored yet.
  EXPECT_EQ(_notices, std::vector<qint64>{_projectId});
  EXPECT_EQ(sizedRowCount(), 0);
  answerSizes(*unclustered, 2);

  EXPECT_EQ(_notices, (std::vector<qint64>{_projectId, _projectId}));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT width FROM fc_images WHERE path = '%1'").arg(paths[0])), 4000);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT height FROM fc_images WHERE path = '%1'").arg(paths[1])), 1920);
}

TEST_F(FcPhotoImportTest, SizeFillingSkipsMissingAndUnmeasurablePhotosAndKeepsTheirSizesEmpty) {
  const QStringList paths = photos(3);
  // The three photos end in three ways: the first is measured, the second makes the request fail,
  // and the third is missing when its turn comes.
  _unmeasurable.insert(paths[1]);
  auto unclustered = controller();
  runImport(*unclustered, paths);
  // The filling is still held at the first photo, so the check for the third file has not happened
  // yet.
  ASSERT_TRUE(QFile::remove(paths[2]));  // gone before the engine is asked

  // Two answers for three rows, because the missing file leads to no request.
  answerSizes(*unclustered, 2);

  EXPECT_EQ(_dimensions.started(), (QStringList{paths[0], paths[1]})) << "a missing file is never sent to the engine";
  EXPECT_EQ(sizedRowCount(), 1);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_images WHERE width IS NULL AND path IN ('%1', '%2')")
                         .arg(paths[1], paths[2])),
            2);
  // The second notice is sent although two of the three photos got no size.
  EXPECT_EQ(_notices.size(), 2u);
  EXPECT_TRUE(barTexts().isEmpty()) << "an engine not ready, or a file gone after the import, is no unreadable photo";
}

TEST_F(FcPhotoImportTest, AFileThatVanishedOrFailsIsLeftOutAndStillCounts) {
  const QStringList paths = photos(3);
  const QString vanished = _files.path() + QStringLiteral("/gone.jpg");
  const QString broken = _files.path() + QStringLiteral("/broken.jpg");
  QStringList messages;
  // The captures of a coroutine lambda live in the closure, not in the coroutine, so the closure
  // held by the controller has to outlast the running reads. The path is taken by value for the
  // same reason: it must survive the suspension.
  auto unclustered = controller([&](QString path) -> QCoro::Task<std::optional<FcImageInsertEntry>> {
    if (path == broken) throw std::runtime_error("unreadable");
    auto entry = co_await readImportFileFromDisk(path);
    // Taken before this file itself has been counted. The file that finishes last of the five
    // therefore sees 4, which includes the vanished and the broken one.
    messages << ViewUtilLoading::ui().message;
    co_return entry;
  });
  runImport(*unclustered, {paths[0], vanished, broken, paths[1], paths[2]});

  EXPECT_EQ(rowCount(), 3);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_images WHERE path IN ('%1', '%2')").arg(vanished, broken)), 0);
  EXPECT_EQ(messages.last(), QStringLiteral("正在导入照片 (4/5)")) << "the vanished and the failed file were counted";
  EXPECT_TRUE(_log.contains(QStringLiteral("处理图片失败: ") + broken + QStringLiteral(", 错误: unreadable"))) << _log.join('\n').toStdString();
  EXPECT_TRUE(barTexts().isEmpty()) << "told once the photos are measured";
  // Three rows were saved, so three sizes are asked for. The two files lost during reading are
  // remembered until then and reported in one bar.
  answerSizes(*unclustered, 3);
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("提示/2 张照片无法读取")});
}

TEST_F(FcPhotoImportTest, PhotosTheEngineRefusesAreCountedOnceTheSizesAreFilled) {
  const QStringList paths = photos(3);
  auto unclustered = controller();
  // Two of three photos are refused. Here the rows exist and stay without a size, but the bar
  // counts them in the same way as files that could not be read during the import.
  _refused = {paths[0], paths[2]};
  runImport(*unclustered, paths);
  answerSizes(*unclustered, 3);

  EXPECT_EQ(sizedRowCount(), 1);
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("提示/2 张照片无法读取")});
}

TEST_F(FcPhotoImportTest, CancelReleasesTheOverlayAtOnceStartsNoFurtherFileAndSavesNothing) {
  const QStringList paths = photos(8);
  auto unclustered = controllerOnHeldReads();
  auto importing = unclustered->importFromDroppedImagePaths(paths);
  clock()->advanceBy(FcUnclusterController::kOverlayPaintDelayMs);
  // Four reads start at first. Releasing one makes room for the fifth, so four are again in flight
  // when the cancel comes.
  _reads.releaseOldest();  // one done, a fifth started
  ASSERT_EQ(_reads.started().size(), 5);

  unclustered->cancelImport();
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  const QString messageAfterCancel = ViewUtilLoading::ui().message;
  // A cancel does not break off reads that are already running, and the import ends only after
  // them. They must be released before the await.
  _reads.releaseAll();
  await(std::move(importing));

  EXPECT_EQ(_reads.started().size(), 5) << "the running reads finished, no new one started";
  // Reads that finish after the cancel no longer write their progress into an overlay that may by
  // then belong to someone else.
  EXPECT_EQ(ViewUtilLoading::ui().message, messageAfterCancel);
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0) << "the import's end gives back nothing more";
  EXPECT_EQ(rowCount(), 0);
  await(unclustered->idle());
}

TEST_F(FcPhotoImportTest, AFailedSaveKeepsNothingAnnouncesNothingAndReleasesTheOverlay) {
  // Of IMG_0 to IMG_2 it is the last one that is refused. In SQLite, ABORT undoes the current
  // statement but leaves the transaction open, so rows inserted by earlier statements disappear
  // only if the save rolls the transaction back.
  exec(QStringLiteral("CREATE TRIGGER refuse_images BEFORE INSERT ON fc_images "
                      "WHEN NEW.path LIKE '%IMG_2%' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  auto unclustered = controller();
  // Returns normally: a failed save does not reach the caller as an exception but ends up as a
  // single line in the log.
  runImport(*unclustered, photos(3));

  EXPECT_EQ(rowCount(), 0) << "one transaction: all or nothing";
  EXPECT_TRUE(_notices.empty());
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  ASSERT_EQ(_log.size(), 1);
  EXPECT_TRUE(_log.front().startsWith(QStringLiteral("导入照片失败: "))) << _log.front().toStdString();
  EXPECT_TRUE(_log.front().contains(QStringLiteral("disk full")));
}


// Calls the file step directly, without controller, overlay or database, so the counts and
// failures come from its callbacks alone.
TEST_F(FcPhotoImportTest, TheFileStepReportsEveryFinishedFileWhateverItsOutcome) {
  const QStringList paths{QStringLiteral("/a.jpg"), QStringLiteral("/missing.jpg"), QStringLiteral("/bad.jpg"),
                          QStringLiteral("/b.jpg")};
  std::vector<int> doneCounts;
  QStringList failures;
  FcImportFileRead read = [](QString path) -> QCoro::Task<std::optional<FcImageInsertEntry>> {
    if (path.contains(QStringLiteral("bad"))) throw std::runtime_error("io");
    // An empty result means the file is not there. It counts as done but not as a failure, which
    // is why only /bad.jpg appears in the list of failures.
    if (path.contains(QStringLiteral("missing"))) co_return std::nullopt;
    co_return FcImageInsertEntry{path, std::nullopt, std::nullopt, 7};
  };
  const std::vector<FcImageInsertEntry> entries = await(readImportEntries(
      paths, read,
      {.isCancelled = [] { return false; },
       .onFileDone = [&](int done) { doneCounts.push_back(done); },
       .onFailure = [&](const QString& path, const QString& error) { failures << path + u':' + error; }}));

  EXPECT_EQ(doneCounts, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(failures, QStringList{QStringLiteral("/bad.jpg:io")});
  // The entries keep the order of the paths, with the gaps of the two failed files closed up.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].path, QStringLiteral("/a.jpg"));
  EXPECT_EQ(entries[1].path, QStringLiteral("/b.jpg"));
}


TEST_F(FcPhotoImportTest, SizeFillingThatOutlivesItsControllerStillStoresTheSizes) {
  const QStringList paths = photos(2);
  auto unclustered = controller();
  runImport(*unclustered, paths);
  // Makes sure the first request has reached the engine, so that the controller goes away in the
  // middle of a measurement.
  await(_dimensions.whenStarted(1));
  // Must be fetched while the controller still exists; the task remains valid afterwards and is
  // the only way to learn when the filling has ended.
  auto settled = unclustered->idle();
  unclustered.reset();  // the view closes while the engine measures

  _dimensions.releaseOldest();
  await(_dimensions.whenStarted(2));
  _dimensions.releaseOldest();
  await(std::move(settled));

  // Both sizes and the second notice arrive without the controller, so the filling must not depend
  // on it for the database, the event bus or the reading function.
  EXPECT_EQ(sizedRowCount(), 2);
  EXPECT_EQ(_notices.size(), 2u);
}

}  // namespace
}  // namespace fc_test
