// The page's import and deletion on a real database and folder: duplicate warnings, the progress overlay,
// the first photo rendered after filling an empty project, and what a deletion takes with it.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "pr_page_fixture.h"
#include "pr_recording_feedback.h"
#include "support/answer_gate.h"

namespace {

using pr_test::PrPageFixture;
using pr_test::RecordingFeedback;

// Drives the page through imports, deletions, folder and file requests, drops and the shoot-time
// fill-in, and checks what ends up in the page, the database, the disk and the recorded feedback.
// Tests set `deps` and any creation input before open(). After that they either await a page call
// or emit a bus event, then call settle() so follow-up work has run before they look. `feedback`
// gathers messages in order, so a test clears it between steps when only the latest step matters.
class PrPhotoActionsTest : public PrPageFixture {
 protected:
  // The base runs first, then a fresh recorder is made. The hook lends the page a raw pointer
  // while the fixture keeps ownership. A test that assigns `deps` again replaces this hook whole,
  // so it has to install the recorder itself if it wants to read messages.
  void SetUp() override {
    PrPageFixture::SetUp();
    feedback = std::make_unique<RecordingFeedback>();
    deps = [this](PrPageStateDeps& d) { d.feedback = feedback.get(); };
  }
  // Writes small real files numbered from `from` up to but not including `from + count`. The same
  // range gives the same path strings, which is how the tests make duplicates; files(12, 11) gives
  // IMG_11 to IMG_22 and shares nothing with files(11).
  QStringList files(int count, int from = 0) {
    QStringList paths;
    for (int i = from; i < from + count; ++i) {
      const QString path = QDir(projectFolder).filePath(QStringLiteral("../shots/IMG_%1.jpg").arg(i));
      QDir().mkpath(QFileInfo(path).path());
      QFile file(path);
      // EXPECT rather than ASSERT, because ASSERT returns from the function without a value and
      // does not compile in one that returns a list.
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("jpeg");
      paths << path;
    }
    return paths;
  }
  // Awaiting finishes the import itself; settle() then lets the work it started beside it run out.
  // A test that needs to catch that work halfway awaits importPaths() directly instead.
  void import(const QStringList& paths) {
    await(page->importPaths(paths));
    settle();
  }
  // Asks for photos over the event bus. Emitting gives nothing to await, so settle() is what lets
  // the picker and the import finish.
  void request(const char* kind) {
    events.emit(QString::fromLatin1(kPrPhotosAppendRequest), QString::fromLatin1(kind));
    settle();
  }
  QStringList photoPaths() const {
    QStringList paths;
    for (const PrImage& photo : page->photos()) paths << photo.path;
    return paths;
  }
  std::unique_ptr<RecordingFeedback> feedback;
};

TEST_F(PrPhotoActionsTest, OneDuplicateWarnsSeveralAreSilent) {
  const QStringList paths = files(3);
  open();
  import(paths);
  // Drops the success message of the first import, so the next check sees the duplicate warning
  // alone.
  feedback->shown.clear();
  import({paths[0]});
  EXPECT_EQ(feedback->shown, QStringList{QStringLiteral("照片重复了，请重新导入")});
  feedback->shown.clear();
  import(paths);
  // Three known paths at once add nothing and say nothing; only the single duplicate above is
  // worth a warning.
  EXPECT_TRUE(feedback->shown.isEmpty());
  EXPECT_EQ(page->photos().size(), 3u);
}

TEST_F(PrPhotoActionsTest, TwelvePhotosShowTheProgressAndRefreshOverlaysElevenDoNot) {
  open();
  import(files(11));
  EXPECT_EQ(feedback->shown, QStringList{QStringLiteral("成功导入11张照片")});
  // The next batch has to be judged by its own messages. Its numbers start at 11, so none of its
  // files is a duplicate and the total becomes 11 + 12 = 23.
  feedback->shown.clear();
  import(files(12, 11));
  // The order counts: progress while importing, then the success text, then the refresh overlay.
  // The limit is on the batch, since eleven files showed neither overlay.
  EXPECT_EQ(feedback->shown, (QStringList{QStringLiteral("progress 正在导入照片"), QStringLiteral("成功导入12张照片"),
                                          QStringLiteral("loading 正在刷新照片列表…")}));
  EXPECT_EQ(feedback->lastProgress, QStringLiteral("12/12"));
  // Back at zero means that no overlay is still held once both imports are over.
  EXPECT_EQ(feedback->held, 0);
  EXPECT_EQ(page->photos().size(), 23u);
}

TEST_F(PrPhotoActionsTest, TheFirstImportIntoAnEmptyProjectRendersTheFirstPhoto) {
  // The photo list reports its order a frame after it is given rows; the import's first render may come
  // before the list has reported the order of the new rows.
  struct Case {
    const char* name;
    // No value skips the setVisibleOrder() call altogether; an empty vector makes the call with an
    // order of no rows. The page must treat both alike when new rows arrive.
    std::optional<std::vector<int>> orderOfTheEmptyList;
  };
  const std::vector<Case> cases = {{"no order reported yet", std::nullopt},
                                   {"the empty list's order reported", std::vector<int>{}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    if (c.orderOfTheEmptyList) page->setVisibleOrder(*c.orderOfTheEmptyList);
    // Opening an empty project asks for no preview, so the requests seen later come from the
    // import.
    EXPECT_TRUE(previewRequests.empty());
    const QStringList paths = files(2);
    import(paths);
    // Stops here when nothing was requested, because the loop below would pass without checking
    // anything.
    ASSERT_FALSE(previewRequests.empty());
    for (const PrPreviewUpdateEvent& request : previewRequests)
      EXPECT_EQ(request.path, paths[0]) << "no request goes out for a photo hidden by an order of other rows";
    // Both cases write to one database, so the count is limited to the project of this case.
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pr_images WHERE project_id = %1").arg(projectId)), 2);
    // The page is disposed before it is destroyed, and the requests are cleared for the next case.
    // A new project row on the same folder lets the same two paths be imported again without
    // counting as duplicates.
    page->dispose();
    page.reset();
    previewRequests.clear();
    projectId = addRow(QStringLiteral("婚礼"), projectFolder);
  }
}

TEST_F(PrPhotoActionsTest, PhotosGivenAtCreationAreImportedAfterTheFirstLoad) {
  const QStringList paths = files(3);
  // One stored row shows that the given photos are added behind the existing ones and do not
  // replace them.
  addPhotos(1);
  // Has to be set before open(), as the page receives these paths when it is created.
  initialImportPaths = paths;
  open();
  ASSERT_EQ(page->photos().size(), 4u) << "the stored photo and the three given";
  // Index 0 is the stored photo, so given path i is found at i + 1.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page->photos()[static_cast<std::size_t>(i) + 1].path, paths[i]);
  EXPECT_EQ(feedback->shown, QStringList{QStringLiteral("成功导入3张照片")});
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pr_images")), 4);
}

TEST_F(PrPhotoActionsTest, AMissingFileEndsTheImportAndReleasesTheOverlay) {
  open();
  QStringList paths = files(12);
  // Five good files come before the missing one. With thirteen paths the batch is also large
  // enough for the progress overlay, so the failure happens while there is an overlay to release.
  paths.insert(5, QStringLiteral("/nowhere/IMG_X.jpg"));
  EXPECT_THROW(await(page->importPaths(paths)), std::runtime_error);
  EXPECT_EQ(feedback->held, 0);
  // The import does not roll back: the five files ahead of the missing one keep their rows, and
  // the seven after it are never added.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pr_images")), 5) << "the rows added so far stay";
}

TEST_F(PrPhotoActionsTest, DeletingOutsideTheSelectionTakesOnlyThatPhoto) {
  open();
  import(files(5));
  // A copy, not a reference, so the ids from before the deletion can still be compared after the
  // page's list has shrunk.
  const auto ids = page->photos();
  page->handlePhotoTap(1, {});
  settle();
  page->handlePhotoTap(3, {.shift = true, .control = false});
  settle();
  // A shift tap from photo 1 to photo 3 selects 2 and 3. The current photo, 1, belongs to the
  // group but is not listed in the set.
  ASSERT_EQ(page->selectedIndices(), (std::set<int>{2, 3}));
  // Photo 4 is neither current nor selected, so it goes alone and the old photo 3 becomes the last
  // one.
  await(page->deletePhotos(4));
  settle();
  ASSERT_EQ(page->photos().size(), 4u);
  EXPECT_EQ(page->photos().back().id, ids[3].id);
  EXPECT_EQ(feedback->shown.back(), QStringLiteral("删除成功|已删除 1 张照片"));
  EXPECT_TRUE(page->selectedIndices().empty());
  // The deletion cleared the selection but left photo 1 current, so the same shift tap selects 2
  // and 3 again.
  page->handlePhotoTap(3, {.shift = true, .control = false});
  settle();
  // Photo 2 is in the selection, so the whole group goes: 2, 3 and the current photo 1. Of the
  // four photos only the first remains, and it becomes current.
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
  // The id is kept because index 2 no longer exists after the deletion, while files, sidecar and
  // history are all looked up by id.
  const std::int64_t last = page->photos()[2].id;
  page->handlePhotoTap(2, {});
  settle();
  // An edit followed by a commit is what gives the photo its sidecar and its place among the
  // edited ids.
  page->onPortraitStateChanged(PrAdjustState::initial()->copyWith({.skinClarityDegree = 3.0}));
  page->onPortraitCommitted();
  settle();
  QDir().mkpath(page->cacheDir());
  const QString thumb = page->cacheDir() + QStringLiteral("/%1_thumb_full.jpg").arg(last);
  const QString preview = page->cacheDir() + QStringLiteral("/%1_preview_realtime.jpg").arg(last);
  // Empty files are enough, since only their existence is checked.
  for (const QString& file : {thumb, preview}) QFile(file).open(QIODevice::WriteOnly);
  // These two must hold before the deletion, or finding them gone afterwards would prove nothing.
  ASSERT_TRUE(sidecarExists(last));
  ASSERT_TRUE(page->editedImageIds().contains(last));
  await(page->deletePhotos(2));
  settle();
  EXPECT_FALSE(page->editedImageIds().contains(last)) << "the title bar's edited count drops with it";
  EXPECT_FALSE(QFile::exists(thumb));
  EXPECT_FALSE(QFile::exists(preview));
  EXPECT_FALSE(sidecarExists(last));
  EXPECT_EQ(page->undoRedo().history(last), nullptr);
  EXPECT_EQ(page->currentIndex(), 1) << "the new last photo is current";
  // Two photos are left, and removing index 0 twice empties the project.
  await(page->deletePhotos(0));
  settle();
  await(page->deletePhotos(0));
  settle();
  EXPECT_TRUE(page->photos().empty());
  // With no photo left, the last preview request carries no path.
  EXPECT_FALSE(previewRequests.back().path.has_value());
}

TEST_F(PrPhotoActionsTest, AFolderRequestImportsTheAcceptedFilesOfTheWholeTree) {
  // Covers an upper-case extension, nested folders and a RAW type; each of the four has to be
  // imported.
  const QStringList accepted{shotFile(QStringLiteral("a.JPG")), shotFile(QStringLiteral("day2/b.png")),
                             shotFile(QStringLiteral("day2/raw/c.dng")), shotFile(QStringLiteral("d.jpeg"))};
  // One file for each reason to skip: a foreign type, a hidden folder, a hidden file, a __MACOSX
  // folder, and a name whose last extension is not a photo type.
  for (const char* skipped : {"notes.txt", ".hidden/e.jpg", "day2/.f.jpg", "__MACOSX/g.jpg", "h.jpg.bak"}) {
    shotFile(QString::fromLatin1(skipped));
  }
  std::optional<QString> chosen = shotsFolder();
  // This replaces the hook from SetUp(), so the recorder is installed again beside the picker.
  deps = [&](PrPageStateDeps& d) {
    d.feedback = feedback.get();
    d.pickers.pickFolder = [&]() -> QCoro::Task<std::optional<QString>> { co_return chosen; };
  };
  open();
  request("folder");
  QStringList imported = photoPaths();
  // Both lists are sorted, so the test does not depend on the order in which the folders are
  // walked.
  std::sort(imported.begin(), imported.end());
  QStringList expected = accepted;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(imported, expected);
  EXPECT_EQ(feedback->shown, (QStringList{QStringLiteral("loading 正在从 ") + shotsFolder() + QStringLiteral(" 中加载照片..."),
                                          QStringLiteral("成功导入4张照片")}));
  EXPECT_EQ(feedback->held, 0);
}

TEST_F(PrPhotoActionsTest, AFolderRequestThatFindsNothingToImportSaysWhy) {
  shotFile(QStringLiteral("notes.txt"));
  struct Case {
    const char* name;
    std::optional<QString> chosen;
    QStringList shown;
  };
  // A path inside the shots folder that is never created.
  const QString missing = shotsFolder() + QStringLiteral("/gone");
  const std::vector<Case> cases = {
      {"cancelled", std::nullopt, {}},
      {"empty path", QString(), {}},
      {"missing folder", missing, {QStringLiteral("目录不存在：|") + missing}},
      {"no photos in it",
       shotsFolder(),
       {QStringLiteral("loading 正在从 ") + shotsFolder() + QStringLiteral(" 中加载照片..."),
        QStringLiteral("未找到任何相应的照片文件")}},
  };
  // The picker reads this variable through a reference at each request, so one open page can serve
  // all the cases.
  std::optional<QString> chosen;
  deps = [&](PrPageStateDeps& d) {
    d.feedback = feedback.get();
    d.pickers.pickFolder = [&]() -> QCoro::Task<std::optional<QString>> { co_return chosen; };
  };
  open();
  for (const Case& item : cases) {
    feedback->shown.clear();
    chosen = item.chosen;
    request("folder");
    EXPECT_EQ(feedback->shown, item.shown) << item.name;
    // Each way out, with or without a message, must leave no overlay held.
    EXPECT_EQ(feedback->held, 0) << item.name;
  }
  EXPECT_TRUE(page->photos().empty());
}

TEST_F(PrPhotoActionsTest, AFileRequestOffersThePhotoTypesAndImportsTheChoiceInItsOrder) {
  const QStringList chosen{shotFile(QStringLiteral("b.cr3")), shotFile(QStringLiteral("a.jpg"))};
  // Records every call of the picker, so its size tells how often the user was asked.
  std::vector<FilePickerTypeGroup> offered;
  // Empty at first, which stands for a dialog closed without a choice; it is filled before the
  // second request.
  QStringList answer;
  deps = [&](PrPageStateDeps& d) {
    d.feedback = feedback.get();
    d.pickers.pickFiles = [&](FilePickerTypeGroup group) -> QCoro::Task<QStringList> {
      offered.push_back(group);
      co_return answer;
    };
  };
  open();
  request("file");
  EXPECT_TRUE(feedback->shown.isEmpty()) << "an empty choice says nothing";
  answer = chosen;
  request("file");
  request("neither");
  // A payload that is not text must be ignored just like the unknown word before it.
  events.emit(QString::fromLatin1(kPrPhotosAppendRequest), QVariant(7));
  settle();
  ASSERT_EQ(offered.size(), 2u) << "other texts and payloads ask nothing";
  EXPECT_EQ(offered[0].label, QStringLiteral("Photos"));
  // The exact count guards the list of types: adding or dropping an extension means changing this
  // number too.
  EXPECT_EQ(offered[0].extensions.size(), 43);
  EXPECT_TRUE(offered[0].extensions.contains(QStringLiteral("jpeg")));
  EXPECT_TRUE(offered[0].extensions.contains(QStringLiteral("x3f")));
  // The RAW file was chosen first and stays first, although a.jpg would come before it by name.
  EXPECT_EQ(photoPaths(), chosen) << "the picker's order";
}

TEST_F(PrPhotoActionsTest, DroppedFilesAndFoldersAreImportedOnceInFileNameOrder) {
  const QString loose = shotFile(QStringLiteral("IMG_10.jpg"));
  const QStringList inFolder{shotFile(QStringLiteral("set/IMG_2.nef")), shotFile(QStringLiteral("set/IMG_3.png"))};
  shotFile(QStringLiteral("set/readme.txt"));
  open();
  import({loose});
  feedback->shown.clear();
  // The drop holds a folder, a photo already in the project and a text file named directly. Only
  // the folder's two photos are new; the text file is passed over both inside the folder and on
  // its own.
  page->importDropped({DropItem{.path = shotsFolder() + QStringLiteral("/set"), .isDirectory = true},
                       DropItem{.path = loose, .isDirectory = false},
                       DropItem{.path = shotsFolder() + QStringLiteral("/set/readme.txt"), .isDirectory = false}});
  settle();
  EXPECT_EQ(photoPaths(), (QStringList{loose, inFolder[0], inFolder[1]})) << "the photo already there is not added again";
  EXPECT_EQ(feedback->shown, QStringList{QStringLiteral("成功导入2张照片")});
}

TEST_F(PrPhotoActionsTest, CancellingTheTaskStopsTheExportAndClearsTheBusyFlag) {
  int cancels = 0;
  deps = [&](PrPageStateDeps& d) {
    d.cancelExport = [&]() -> QCoro::Task<> {
      ++cancels;
      co_return;
    };
  };
  open();
  page->setExporting(true);
  await(page->cancelTask());
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(page->isExporting());
}

// Shoot times of imported photos, filled in beside the user's work: "IMG_<n>.jpg" was taken at n × 1000.
class PrShootBackfillTest : public PrPhotoActionsTest {
 protected:
  // The base SetUp() makes the recorder first; the hook is then replaced by one that carries both
  // the recorder and the shoot-time reader. The reader notes the name before it waits at the gate,
  // so a closed gate still shows which photo was begun. For "IMG_3" it drops the first four
  // characters and returns 3 × 1000 = 3000.
  void SetUp() override {
    PrPhotoActionsTest::SetUp();
    deps = [this](PrPageStateDeps& d) {
      d.feedback = feedback.get();
      d.resolveShootTime = [this](QString path) -> QCoro::Task<std::int64_t> {
        const QString name = QFileInfo(path).completeBaseName();
        asked << name;
        co_await gate.pass();
        co_return name.mid(4).toLongLong() * 1000;
      };
    };
  }
  // No value means not filled in yet, which differs from the real time 0 that IMG_0 gets.
  std::vector<std::optional<std::int64_t>> shootTimes() const {
    std::vector<std::optional<std::int64_t>> times;
    for (const PrImage& photo : page->photos()) times.push_back(photo.shootTimeMs);
    return times;
  }
  // Names of the photos whose time was asked for, in order and with repeats.
  QStringList asked;
  // While closed it holds the reader back, which lets a test look at a fill-in halfway.
  AnswerGate gate;
};

TEST_F(PrShootBackfillTest, ImportedPhotosGetTheirShootTimesWithoutMovingTheCurrentPhotoOrSelection) {
  open();
  import(files(3));
  EXPECT_EQ(asked, (QStringList{QStringLiteral("IMG_0"), QStringLiteral("IMG_1"), QStringLiteral("IMG_2")}));
  EXPECT_EQ(shootTimes(), (std::vector<std::optional<std::int64_t>>{0, 1000, 2000}));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT shoot_time_ms FROM pr_images WHERE path LIKE '%IMG_2.jpg'")), 2000);
  page->handlePhotoTap(2, {});
  settle();
  // The control tap adds photo 0 to the selection and leaves photo 2 current; the next import must
  // change neither.
  page->handlePhotoTap(0, {.shift = false, .control = true});
  settle();
  asked.clear();
  import(files(1, 3));
  // IMG_0 holds the time 0 and is not asked for again, so a stored zero counts as a time.
  EXPECT_EQ(asked, QStringList{QStringLiteral("IMG_3")}) << "photos with a time are not read again";
  EXPECT_EQ(page->currentIndex(), 2);
  EXPECT_EQ(page->selectedIndices(), std::set<int>{0});
  EXPECT_EQ(shootTimes().back(), 3000);
}

TEST_F(PrShootBackfillTest, AReloadStopsTheRunningFillInBetweenPhotos) {
  open();
  gate.close();
  // The import returns although the gate is closed, because the fill-in runs beside it. One entry
  // in `asked` shows that photos are read one after another.
  await(page->importPaths(files(3)));
  ASSERT_EQ(asked, QStringList{QStringLiteral("IMG_0")});
  await(page->reloadPhotos());  // a new fill-in starts over the photos still without a time
  ASSERT_EQ(asked, (QStringList{QStringLiteral("IMG_0"), QStringLiteral("IMG_0")}));
  // Releases both waiting runs. The old one ends after IMG_0 and the new one goes on, so IMG_1 and
  // IMG_2 are each read once.
  gate.open();
  settle();
  EXPECT_EQ(asked, (QStringList{QStringLiteral("IMG_0"), QStringLiteral("IMG_0"), QStringLiteral("IMG_1"),
                                QStringLiteral("IMG_2")}))
      << "the stopped run reads no further photo";
  EXPECT_EQ(shootTimes(), (std::vector<std::optional<std::int64_t>>{0, 1000, 2000}));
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
  // During an export the key is not taken, not even its release.
  EXPECT_FALSE(page->onCompareKey({.isBackslash = true, .phase = PrKeyPhase::Up}));
  page->setExporting(false);
  // Closing the page must not leave the original showing: by now the bus has carried exactly one
  // true and one false.
  page->dispose();
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

}  // namespace
