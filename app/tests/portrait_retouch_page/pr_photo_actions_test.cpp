// The page's import and deletion on a real database and folder: duplicate warnings, the progress overlay,
// the first photo rendered after filling an empty project, and what a deletion takes with it.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <vector>

#include "pr_page_fixture.h"

namespace {

using pr_test::PrPageFixture;

class RecordingFeedback final : public PrPageFeedback {
 public:
  QStringList shown;
  int held = 0;
  void infoBar(InfoBarSeverity, const QString& title, const QString& content) override {
    shown << (title.isEmpty() ? content : title + QStringLiteral("|") + content);
  }
  void showLoading(const QString& text) override {
    ++held;
    shown << QStringLiteral("loading ") + text;
  }
  std::function<void(int, int)> showProgress(const QString& text) override {
    ++held;
    shown << QStringLiteral("progress ") + text;
    return [this](int done, int total) { lastProgress = QStringLiteral("%1/%2").arg(done).arg(total); };
  }
  void releaseLoading() override { --held; }
  QString lastProgress;
};

class PrPhotoActionsTest : public PrPageFixture {
 protected:
  void SetUp() override {
    PrPageFixture::SetUp();
    feedback = std::make_unique<RecordingFeedback>();
    deps = [this](PrPageStateDeps& d) { d.feedback = feedback.get(); };
  }
  QStringList files(int count, int from = 0) {
    QStringList paths;
    for (int i = from; i < from + count; ++i) {
      const QString path = QDir(projectFolder).filePath(QStringLiteral("../shots/IMG_%1.jpg").arg(i));
      QDir().mkpath(QFileInfo(path).path());
      QFile file(path);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("jpeg");
      paths << path;
    }
    return paths;
  }
  void import(const QStringList& paths) {
    await(page->importPaths(paths));
    settle();
  }
  std::unique_ptr<RecordingFeedback> feedback;
};

TEST_F(PrPhotoActionsTest, OneDuplicateWarnsSeveralAreSilent) {
  const QStringList paths = files(3);
  open();
  import(paths);
  feedback->shown.clear();
  import({paths[0]});
  EXPECT_EQ(feedback->shown, QStringList{QStringLiteral("照片重复了，请重新导入")});
  feedback->shown.clear();
  import(paths);
  EXPECT_TRUE(feedback->shown.isEmpty());
  EXPECT_EQ(page->photos().size(), 3u);
}

TEST_F(PrPhotoActionsTest, TwelvePhotosShowTheProgressAndRefreshOverlaysElevenDoNot) {
  open();
  import(files(11));
  EXPECT_EQ(feedback->shown, QStringList{QStringLiteral("成功导入11张照片")});
  feedback->shown.clear();
  import(files(12, 11));
  EXPECT_EQ(feedback->shown, (QStringList{QStringLiteral("progress 正在导入照片"), QStringLiteral("成功导入12张照片"),
                                          QStringLiteral("loading 正在刷新照片列表…")}));
  EXPECT_EQ(feedback->lastProgress, QStringLiteral("12/12"));
  EXPECT_EQ(feedback->held, 0);
  EXPECT_EQ(page->photos().size(), 23u);
}

TEST_F(PrPhotoActionsTest, TheFirstImportIntoAnEmptyProjectRendersTheFirstPhoto) {
  open();
  EXPECT_TRUE(previewRequests.empty());
  const QStringList paths = files(2);
  import(paths);
  ASSERT_FALSE(previewRequests.empty());
  EXPECT_EQ(previewRequests.back().path, paths[0]);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pr_images")), 2);
}

TEST_F(PrPhotoActionsTest, PhotosGivenAtCreationAreImportedAfterTheFirstLoad) {
  const QStringList paths = files(3);
  addPhotos(1);
  initialImportPaths = paths;
  open();
  ASSERT_EQ(page->photos().size(), 4u) << "the stored photo and the three given";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page->photos()[static_cast<std::size_t>(i) + 1].path, paths[i]);
  EXPECT_EQ(feedback->shown, QStringList{QStringLiteral("成功导入3张照片")});
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pr_images")), 4);
}

TEST_F(PrPhotoActionsTest, AMissingFileEndsTheImportAndReleasesTheOverlay) {
  open();
  QStringList paths = files(12);
  paths.insert(5, QStringLiteral("/nowhere/IMG_X.jpg"));
  EXPECT_THROW(await(page->importPaths(paths)), std::runtime_error);
  EXPECT_EQ(feedback->held, 0);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pr_images")), 5) << "the rows added so far stay";
}

TEST_F(PrPhotoActionsTest, DeletingOutsideTheSelectionTakesOnlyThatPhoto) {
  open();
  import(files(5));
  const auto ids = page->photos();
  page->handlePhotoTap(1, {});
  settle();
  page->handlePhotoTap(3, {.shift = true, .control = false});
  settle();
  ASSERT_EQ(page->selectedIndices(), (std::set<int>{2, 3}));
  await(page->deletePhotos(4));
  settle();
  ASSERT_EQ(page->photos().size(), 4u);
  EXPECT_EQ(page->photos().back().id, ids[3].id);
  EXPECT_EQ(feedback->shown.back(), QStringLiteral("删除成功|已删除 1 张照片"));
  EXPECT_TRUE(page->selectedIndices().empty());
  page->handlePhotoTap(3, {.shift = true, .control = false});
  settle();
  await(page->deletePhotos(2));
  settle();
  ASSERT_EQ(page->photos().size(), 1u);
  EXPECT_EQ(page->photos()[0].id, ids[0].id);
  EXPECT_EQ(page->currentIndex(), 0);
  EXPECT_EQ(feedback->shown.back(), QStringLiteral("删除成功|已删除 3 张照片"));
}

TEST_F(PrPhotoActionsTest, DeletingRemovesCachedFilesSidecarAndHistory) {
  open();
  import(files(3));
  const std::int64_t last = page->photos()[2].id;
  page->handlePhotoTap(2, {});
  settle();
  page->onPortraitStateChanged(PrAdjustState::initial()->copyWith({.skinClarityDegree = 3.0}));
  page->onPortraitCommitted();
  settle();
  QDir().mkpath(page->cacheDir());
  const QString thumb = page->cacheDir() + QStringLiteral("/%1_thumb_full.jpg").arg(last);
  const QString preview = page->cacheDir() + QStringLiteral("/%1_preview_realtime.jpg").arg(last);
  for (const QString& file : {thumb, preview}) QFile(file).open(QIODevice::WriteOnly);
  ASSERT_TRUE(sidecarExists(last));
  await(page->deletePhotos(2));
  settle();
  EXPECT_FALSE(QFile::exists(thumb));
  EXPECT_FALSE(QFile::exists(preview));
  EXPECT_FALSE(sidecarExists(last));
  EXPECT_EQ(page->undoRedo().history(last), nullptr);
  EXPECT_EQ(page->currentIndex(), 1) << "the new last photo is current";
  await(page->deletePhotos(0));
  settle();
  await(page->deletePhotos(0));
  settle();
  EXPECT_TRUE(page->photos().empty());
  EXPECT_FALSE(previewRequests.back().path.has_value());
}

TEST_F(PrPhotoActionsTest, TheCompareKeyShowsTheOriginalUntilReleasedOrClosed) {
  std::vector<bool> shown;
  auto watching = events.on(QString::fromLatin1(kPrShowOriginal), [&](const QVariant& v) { shown.push_back(v.toBool()); });
  open();
  const PrCompareKeyInput press{.isBackslash = true, .phase = PrKeyPhase::Down};
  EXPECT_FALSE(page->onCompareKey(press)) << "no photos";
  import(files(1));
  EXPECT_TRUE(page->onCompareKey(press));
  page->setExporting(true);
  EXPECT_FALSE(page->onCompareKey({.isBackslash = true, .phase = PrKeyPhase::Up}));
  page->setExporting(false);
  page->dispose();
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

}  // namespace
