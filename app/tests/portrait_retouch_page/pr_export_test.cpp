// The page's export on a real database, sidecars and folders over a recording engine: which photos a scope
// takes, the names they are written under, the progress events, the closing messages and the telemetry,
// cancellation and a failure of the whole export.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "portrait_retouch/data/pr_retouch_params.h"
#include "portrait_retouch/page/state/pr_export_plan.h"
#include "pr_engine_work_fixture.h"

namespace {

using pr_test::PrEngineWorkFixture;

// The photo at index i has id 100 + i, so indices and ids cannot be mistaken for each other: id
// 104 is index 4.
std::vector<PrImage> photosWithIds(int count) {
  std::vector<PrImage> photos;
  for (int i = 0; i < count; ++i) photos.push_back(PrImage{.id = 100 + i, .path = QStringLiteral("/shots/%1.jpg").arg(i)});
  return photos;
}

// One row of the scope table. `selected` and `expected` hold list indices, while `edited` holds
// image ids.
struct ScopeCase {
  const char* name;
  PrExportScope scope;
  int currentIndex;
  std::set<int> selected;
  std::set<std::int64_t> edited;
  std::vector<int> expected;
};

// The result follows the list and not the order of the inputs. Selecting 4 and 0 with photo 2
// current gives 0, 2, 4, and the edited ids 104 and 101 give 1, 4. The current index plays a part
// only in the selected scope.
TEST(PrExportScopeRule, TakesThePhotosOfEachScopeInAscendingOrder) {
  const std::vector<PrImage> photos = photosWithIds(5);
  const std::vector<ScopeCase> cases{
      {"all", PrExportScope::all, 3, {1}, {101}, {0, 1, 2, 3, 4}},
      {"selected alone is the current photo", PrExportScope::selected, 3, {}, {}, {3}},
      {"selected joins the current photo", PrExportScope::selected, 2, {4, 0}, {}, {0, 2, 4}},
      {"edited in list order", PrExportScope::edited, 0, {}, {104, 101}, {1, 4}},
      {"unedited in list order", PrExportScope::unedited, 0, {}, {104, 101}, {0, 2, 3}},
      {"edited with none edited", PrExportScope::edited, 0, {}, {}, {}},
  };
  for (const ScopeCase& c : cases) {
    const auto indices = prIndicesForExportScope(
        c.scope, {.photos = photos, .currentIndex = c.currentIndex, .selectedIndices = c.selected, .editedImageIds = c.edited});
    EXPECT_EQ(indices, c.expected) << c.name;
  }
}

// Joins the edited and unedited results and sorts them, so a photo missing from both or present in
// both would differ from the full list. Id 999 belongs to no photo and must leave all six
// unedited.
TEST(PrExportScopeRule, EditedAndUneditedCoverEveryPhotoOnce) {
  const std::vector<PrImage> photos = photosWithIds(6);
  for (const std::set<std::int64_t>& edited : {std::set<std::int64_t>{}, {100, 105}, {100, 101, 102, 103, 104, 105}, {999}}) {
    const PrExportScopeInputs inputs{.photos = photos, .currentIndex = 0, .selectedIndices = {}, .editedImageIds = edited};
    std::vector<int> both = prIndicesForExportScope(PrExportScope::edited, inputs);
    const std::vector<int> unedited = prIndicesForExportScope(PrExportScope::unedited, inputs);
    both.insert(both.end(), unedited.begin(), unedited.end());
    std::ranges::sort(both);
    EXPECT_EQ(both, prIndicesForExportScope(PrExportScope::all, inputs));
  }
  EXPECT_EQ(prSelectedExportCount(2, {}), 1);
  // The current photo 2 is already among the selected ones, so it is counted once: 3, not 4.
  EXPECT_EQ(prSelectedExportCount(2, {0, 2, 5}), 3);
}

// Only the last extension is replaced, so x.tar.dng keeps its ".tar", and RAW extensions are
// recognised in either case. A name that is not RAW keeps its spelling, as in a.JPG.
TEST(PrExportNames, CameraRawBecomesJpegAndOtherNamesStay) {
  const std::vector<std::pair<QString, QString>> cases{
      {QStringLiteral("/p/IMG_0001.CR3"), QStringLiteral("IMG_0001.jpg")},
      {QStringLiteral("/p/DSC_2.nef"), QStringLiteral("DSC_2.jpg")},
      {QStringLiteral("/p/x.tar.dng"), QStringLiteral("x.tar.jpg")},
      {QStringLiteral("/p/a.JPG"), QStringLiteral("a.JPG")},
      {QStringLiteral("/p/b.png"), QStringLiteral("b.png")},
      {QStringLiteral("/p/c.tif"), QStringLiteral("c.tif")},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(prExportFileName(path), name) << path.toStdString();
}

class PrExportNamerTest : public PrEngineWorkFixture {};

// Two photos want the name a.jpg, the RAW file and the JPEG beside it. Elsewhere the first gets
// a.jpg and the second a_2.jpg. In the photos' own folder a.jpg is itself a project photo, so the
// numbering starts at a_2.jpg and goes on to a_3.jpg.
TEST_F(PrExportNamerTest, NeverNamesAProjectPhotoNorAFileOfTheSameRun) {
  const QString raw = shotFile(QStringLiteral("a.CR2"));
  const QString jpeg = shotFile(QStringLiteral("a.jpg"));
  const QString other = shotFile(QStringLiteral("b.png"));
  const std::vector<PrImage> photos{{.id = 1, .path = raw}, {.id = 2, .path = jpeg}, {.id = 3, .path = other}};
  const QString elsewhere = folder(QStringLiteral("out"));
  makeFolder(elsewhere);
  const QString link = folder(QStringLiteral("shots_link"));
  // Gives the photos' folder a second path. Comparing path texts alone would miss that both lead
  // to the same files.
  ASSERT_TRUE(QFile::link(shotsFolder(), link));
  struct Case {
    QString folder;
    QStringList expected;
  };
  const std::vector<Case> cases{
      {elsewhere, {QStringLiteral("a.jpg"), QStringLiteral("a_2.jpg"), QStringLiteral("b.png")}},
      {shotsFolder(), {QStringLiteral("a_2.jpg"), QStringLiteral("a_3.jpg"), QStringLiteral("b_2.png")}},
      // The photos' folder reached through a link is still their folder.
      {link, {QStringLiteral("a_2.jpg"), QStringLiteral("a_3.jpg"), QStringLiteral("b_2.png")}},
  };
  for (const Case& c : cases) {
    // A namer remembers the names it has handed out, so each folder gets a new one. The photos are
    // taken in list order, which decides who gets the lower number.
    PrExportPathNamer namer(c.folder, photos);
    QStringList names;
    for (const PrImage& photo : photos) {
      const QString path = namer.take(photo.path);
      // The path returned stays under the folder as it was given, even when that folder is a link.
      EXPECT_EQ(QFileInfo(path).path(), QDir::cleanPath(c.folder));
      names << QFileInfo(path).fileName();
    }
    EXPECT_EQ(names, c.expected) << c.folder.toStdString();
  }
}

// A file that merely exists is no obstacle. Only project photos and names taken in the same run
// are avoided, so exporting again replaces a.jpg and does not pile up a_2.jpg, a_3.jpg and so on.
TEST_F(PrExportNamerTest, AFileLeftByAnEarlierExportIsReplaced) {
  const QString photo = shotFile(QStringLiteral("a.jpg"));
  const QString out = folder(QStringLiteral("out"));
  makeFolder(out);
  touch(out + QStringLiteral("/a.jpg"));
  PrExportPathNamer namer(out, {{.id = 1, .path = photo}});
  EXPECT_EQ(namer.take(photo), out + QStringLiteral("/a.jpg"));
}

// Runs doExport directly, without the dialogs, with a job whose cancellation is a flag in the
// fixture.
class PrExportRunTest : public PrEngineWorkFixture {
 protected:
  // isCancelled reads the flag each time it is asked, so a test can cancel in the middle of a run
  // by setting `cancelled`.
  PrExportJob job(const QString& outputFolder, int size = 2000, int quality = 85) {
    return PrExportJob{.outputFolder = outputFolder,
                       .scope = PrExportScope::all,
                       .quality = quality,
                       .size = size,
                       .isCancelled = [this] { return cancelled; }};
  }
  QString outFolder() const { return folder(QStringLiteral("out/初修结果")); }
  static QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  bool cancelled = false;
};

TEST_F(PrExportRunTest, WritesEachPhotoWithItsStateAndReportsProgressAndTelemetry) {
  const auto ids = addShots({QStringLiteral("IMG_1.CR3"), QStringLiteral("b.jpg"), QStringLiteral("c.png")});
  // Only the second photo gets a sidecar, and before the page opens, so the other two must be
  // exported with the initial state.
  writeSidecar(ids[1], {.exposure = 0.5, .cropLeft = 0.1, .cropFlipH = true, .cropRotation90 = 1});
  open();
  clock()->advanceBy(40);

  ASSERT_TRUE(finish(page->doExport(job(outFolder()))));

  ASSERT_EQ(engine.retouches.size(), 3u);
  EXPECT_EQ(engine.retouches[0].output, outFolder() + QStringLiteral("/IMG_1.jpg"));
  EXPECT_EQ(engine.retouches[1].output, outFolder() + QStringLiteral("/b.jpg"));
  EXPECT_EQ(engine.retouches[2].output, outFolder() + QStringLiteral("/c.png"));
  for (const auto& call : engine.retouches) {
    EXPECT_EQ(call.maxSize, 2000u);
    EXPECT_EQ(call.quality, 85u);
    EXPECT_TRUE(QFile::exists(call.output));
  }
  // No sidecar: the initial state; a sidecar: its values and its crop.
  EXPECT_EQ(engine.retouches[0].values, PrRetouchParams::fromState(*PrAdjustState::initial()).toValueRun());
  EXPECT_EQ(engine.retouches[1].values, PrRetouchParams::fromState(*sidecar(ids[1])).toValueRun());
  // Guards the two comparisons above: if both states gave the same values, mixing up the photos
  // would go unnoticed.
  EXPECT_NE(engine.retouches[1].values, engine.retouches[0].values);
  EXPECT_DOUBLE_EQ(engine.retouches[1].crop.left, 0.1);
  EXPECT_TRUE(engine.retouches[1].crop.flipH);
  EXPECT_EQ(engine.retouches[1].crop.rotation90, 1u);
  EXPECT_DOUBLE_EQ(engine.retouches[0].crop.left, 0);

  struct Step {
    double progress;
    QString message;
    bool running;
  };
  // An event goes out before its photo is processed, so its progress counts the photos already
  // done: photo 2 of 3 starts at 1/3. With the opening and the closing event that makes five.
  const std::vector<Step> expected{{0, QStringLiteral("准备开始..."), true},
                                   {0, QStringLiteral("正在处理: (1/3)"), true},
                                   {1.0 / 3, QStringLiteral("正在处理: (2/3)"), true},
                                   {2.0 / 3, QStringLiteral("正在处理: (3/3)"), true},
                                   {1, QStringLiteral("处理完成"), false}};
  ASSERT_EQ(progress.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(progress[i].progress, expected[i].progress) << i;
    EXPECT_EQ(progress[i].message, expected[i].message) << i;
    EXPECT_EQ(progress[i].isRunning, expected[i].running) << i;
  }
  EXPECT_EQ(feedback.shown.last(), QStringLiteral("成功|已完成：成功处理 3 张照片"));
  EXPECT_EQ(feedback.severities.back(), InfoBarSeverity::Success);
  EXPECT_FALSE(page->isExporting());
  // The engine's memory is released and trimmed once per export, not once per photo.
  EXPECT_EQ(engine.releaseAllCount, 1);
  EXPECT_EQ(trims, 1);

  ASSERT_EQ(telemetry.named(QStringLiteral("portrait_retouch_task_start")).size(), 1);
  const auto finishes = telemetry.named(QStringLiteral("portrait_retouch_task_finish"));
  ASSERT_EQ(finishes.size(), 1);
  EXPECT_EQ(finishes[0].moduleCode, QStringLiteral("portrait_retouch"));
  EXPECT_EQ(finishes[0].fields.result, 1);
  EXPECT_EQ(finishes[0].fields.eventProps->value(QStringLiteral("input_count")).toInt(), 3);
  EXPECT_EQ(finishes[0].fields.eventProps->value(QStringLiteral("output_count")).toInt(), 3);
  EXPECT_GE(*finishes[0].fields.durationMs, 0);
}

// Failing photos do not make the export fail: doExport still returns true and the finish is still
// reported, with an output count of 0. The message turns into a warning that lists each photo.
TEST_F(PrExportRunTest, EveryPhotoFailingStillFinishesWithTheCounts) {
  addShots({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
  open();
  // The engine recognises failing photos by path, and the paths are read from the page, so this
  // comes after open().
  for (const PrImage& photo : page->photos()) engine.failingInputs.insert(photo.path);

  ASSERT_TRUE(finish(page->doExport(job(outFolder()))));

  EXPECT_EQ(feedback.shown.last(), QStringLiteral("完成|已完成：成功 0 张，失败 2 张\na.jpg：无法解码图像\nb.jpg：无法解码图像"))
      << "each photo named with its reason";
  EXPECT_EQ(feedback.severities.back(), InfoBarSeverity::Warning);
  EXPECT_EQ(progress.back().message, QStringLiteral("处理完成"));
  ASSERT_EQ(debugLines.size(), 2);
  EXPECT_EQ(debugLines[0], QStringLiteral("处理照片失败: ") + page->photos()[0].path + QStringLiteral(", 错误: 无法解码图像"));
  const auto finishes = telemetry.named(QStringLiteral("portrait_retouch_task_finish"));
  ASSERT_EQ(finishes.size(), 1);
  EXPECT_EQ(finishes[0].fields.eventProps->value(QStringLiteral("output_count")).toInt(), 0);
}

TEST_F(PrExportRunTest, OneFailingPhotoIsCountedAndTheOthersAreWritten) {
  addShots({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
  open();
  // The middle photo fails, so c.jpg being written proves that the loop goes on after an error.
  engine.failingInputs.insert(page->photos()[1].path);

  ASSERT_TRUE(finish(page->doExport(job(outFolder()))));

  EXPECT_EQ(feedback.shown.last(), QStringLiteral("完成|已完成：成功 2 张，失败 1 张\nb.jpg：无法解码图像"));
  EXPECT_TRUE(QFile::exists(outFolder() + QStringLiteral("/a.jpg")));
  EXPECT_FALSE(QFile::exists(outFolder() + QStringLiteral("/b.jpg")));
  EXPECT_TRUE(QFile::exists(outFolder() + QStringLiteral("/c.jpg")));
}

// The cancel comes too late to save any work, yet the run still counts as cancelled: it returns
// false, shows no message and sends no finish event.
TEST_F(PrExportRunTest, CancelWhileTheLastPhotoIsInTheEngineWritesItAndEndsQuietly) {
  addShots({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
  open();
  const qsizetype barsBefore = feedback.shown.size();
  engine.retouchGate.close();
  std::optional<bool> result;
  // The wrapper starts at once and fills `result` when the export ends. It takes the task and the
  // result as parameters, which live in the coroutine's frame, because captures would die with the
  // temporary lambda. `run` keeps the coroutine alive.
  auto run = [](QCoro::Task<bool> work, std::optional<bool>& out) -> QCoro::Task<> { out = co_await work; }(
                 page->doExport(job(outFolder())), result);
  ASSERT_TRUE(test_support::pumpUntil([&] { return engine.retouchGate.heldCount() == 1; }));
  engine.retouchGate.releaseFirst();
  // Two calls recorded and one held means that the first photo is through and the last is in the
  // engine. Setting the flag any earlier could stop the run before b.jpg.
  ASSERT_TRUE(test_support::pumpUntil([&] { return engine.retouches.size() == 2 && engine.retouchGate.heldCount() == 1; }));
  cancelled = true;
  engine.retouchGate.open();
  ASSERT_TRUE(test_support::pumpUntil([&] { return result.has_value(); }));

  EXPECT_FALSE(*result);
  EXPECT_TRUE(QFile::exists(outFolder() + QStringLiteral("/b.jpg")));
  EXPECT_EQ(feedback.shown.size(), barsBefore);
  EXPECT_EQ(progress.back().message, QStringLiteral("已取消"));
  // Progress stands at the full 1.0 beside the cancelled message because both photos had been
  // written by then.
  EXPECT_DOUBLE_EQ(progress.back().progress, 1.0);
  EXPECT_FALSE(progress.back().isRunning);
  EXPECT_TRUE(telemetry.named(QStringLiteral("portrait_retouch_task_finish")).isEmpty());
  EXPECT_FALSE(page->isExporting());
}

// The flag is checked before any engine work, so not even the memory trim runs, and a single
// progress event is all that is sent.
TEST_F(PrExportRunTest, ACancelBeforeTheStartTouchesNoPhoto) {
  addShots({QStringLiteral("a.jpg")});
  open();
  cancelled = true;

  EXPECT_FALSE(finish(page->doExport(job(outFolder()))));

  EXPECT_TRUE(engine.retouches.empty());
  EXPECT_EQ(trims, 0);
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_FALSE(page->isExporting());
}

// The lengths 12, 200 and 201 lie below, on and just past the limit. Only the recorded message is
// cut, to 200 characters for the last one, while the user sees the full text.
TEST_F(PrExportRunTest, AWholeFailureIsShownAndRecordedWithTheMessageCutAt200) {
  addShots({QStringLiteral("a.jpg")});
  for (const qsizetype length : {qsizetype{12}, qsizetype{200}, qsizetype{201}}) {
    // This character is one QString unit but three bytes in UTF-8, so a cut made in bytes would
    // give a wrong length here.
    const QString text(length, u'错');
    deps = [this, text](PrPageStateDeps& d) {
      d.feedback = &feedback;
      d.retouch = &service;
      d.telemetry = &telemetry;
      // The trim runs before the first photo, so throwing here fails the export as a whole, and no
      // retouch is recorded. The co_return makes the lambda a coroutine, so the error travels
      // through the task.
      d.trimEngineMemory = [text]() -> QCoro::Task<> { throw std::runtime_error(text.toStdString()); co_return; };
    };
    // From the second length on, a page from the previous pass is still open. It is disposed of
    // and left to settle before open() builds one with the new failure text.
    if (page) {
      settle();
      page->dispose();
      settle();
    }
    open();
    // Clears what the previous pass and the opening recorded, so the single finish event found
    // below belongs to this length.
    telemetry.events.clear();
    progress.clear();

    EXPECT_FALSE(finish(page->doExport(job(outFolder()))));

    EXPECT_EQ(feedback.shown.last(), QStringLiteral("错误|失败: ") + text);
    EXPECT_EQ(feedback.severities.back(), InfoBarSeverity::Error);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().message, QStringLiteral("处理失败"));
    EXPECT_DOUBLE_EQ(progress.back().progress, 0);
    EXPECT_FALSE(progress.back().isRunning);
    const auto finishes = telemetry.named(QStringLiteral("portrait_retouch_task_finish"));
    ASSERT_EQ(finishes.size(), 1);
    EXPECT_EQ(finishes[0].fields.result, 0);
    EXPECT_EQ(*finishes[0].fields.errorMsg, text.left(200)) << length;
    EXPECT_EQ(finishes[0].fields.errorMsg->size(), std::min<qsizetype>(length, 200));
    EXPECT_FALSE(page->isExporting());
    EXPECT_TRUE(engine.retouches.empty());
  }
}

}  // namespace
