// The avatar export into a real folder: names, what is left out, progress, cancel and failures.
#include <QFileInfo>

#include "fc_export_fixture.h"

namespace fc_export_test {
namespace {

// Each test seeds persons, runs one or more exports through runAvatarExport and then compares what
// came out: the files below avatarFolder(), the recorded progress events, the info bars in view
// and the calls kept by the fake backend.
class FcAvatarExportTest : public ExportTest {
 protected:
  // A confirmed (or suspected) person with a representative face on a new photo; its id.
  std::int64_t personWithFace(std::int64_t project, std::optional<QString> name, std::int64_t imageCount,
                              bool isolated = false) {
    const std::int64_t person = addCluster(project, imageCount, isolated, std::nullopt, std::move(name));
    // The file carries the person's id, so no two persons share a photo and a test can find one
    // person's image row by its path.
    const QString path = photo(QStringLiteral("p%1.jpg").arg(person));
    const std::int64_t image = addPhoto(project, path, {person});
    // addPhoto gets a single person here, so the image has exactly one face and the query by
    // image_id gives one id.
    setRepresentativeFace(person, queryInt(QStringLiteral("SELECT id FROM fc_faces WHERE image_id = %1").arg(image)));
    return person;
  }

  QString avatarFolder() const { return QDir(exportRoot()).filePath(QStringLiteral("头像")); }
};

// Ten persons are seeded and seven avatars expected. The suspected person, the one whose only
// photo is marked deleted and the one without a face are left out.
TEST_F(FcAvatarExportTest, EveryConfirmedPersonWithAFaceGetsAUniquelyNamedAvatar) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  personWithFace(project, QStringLiteral("张三"), 9);
  personWithFace(project, QStringLiteral("张三"), 8);
  // The leading blank is trimmed before names are compared, so this third person ends up as 张三_3
  // and not as a separate name.
  personWithFace(project, QStringLiteral(" 张三"), 7);
  const std::int64_t unnamed = personWithFace(project, std::nullopt, 6);
  const std::int64_t blank = personWithFace(project, QStringLiteral("   "), 5);
  personWithFace(project, QStringLiteral("."), 4);
  personWithFace(project, QStringLiteral("a:b"), 3);
  personWithFace(project, QStringLiteral("suspect"), 2, true);
  const std::int64_t removedPhoto = personWithFace(project, QStringLiteral("gone"), 1);
  // With id 9 the pattern becomes '%p9.jpg'. The p directly before the number keeps it from also
  // hitting p19.jpg.
  exec(QStringLiteral("UPDATE fc_images SET is_deleted = 1 WHERE path LIKE '%p%1.jpg'").arg(removedPhoto));
  addPerson(project, QStringLiteral("faceless"), 0);
  // Only the nose gets a value. The other landmarks stay as the row was created, which lets the
  // test tell a passed value from an absent one.
  exec(QStringLiteral("UPDATE fc_faces SET nose_x = 7 WHERE cluster_id = %1").arg(unnamed));

  auto controller = makeController(project);
  runAvatarExport(*controller, exportRoot());

  EXPECT_EQ(filesBelow(avatarFolder()),
            sorted(QStringList{QStringLiteral("_.jpg"), QStringLiteral("a_b.jpg"), QStringLiteral("人物%1.jpg").arg(blank),
                         QStringLiteral("人物%1.jpg").arg(unnamed), QStringLiteral("张三.jpg"), QStringLiteral("张三_2.jpg"),
                         QStringLiteral("张三_3.jpg")}));
  EXPECT_EQ(imageOf(QDir(avatarFolder()).filePath(QStringLiteral("张三.jpg"))).size(), QSize(256, 256));
  ASSERT_EQ(backend->batches.size(), 1U);
  const std::vector<bridge::FaceAvatarBatchItem>& items = backend->batches[0];
  ASSERT_EQ(items.size(), 7U);
  for (const bridge::FaceAvatarBatchItem& item : items) {
    // The fake backend cuts 256 by 256 whatever it is asked for, so the requested size has to be
    // checked on the item itself.
    EXPECT_EQ(item.output_size, 256U);
    EXPECT_EQ(item.x, 1);
    EXPECT_EQ(item.height, 40);
  }
  // The unnamed person was created fourth and also has the fourth highest image count (6, after 9,
  // 8 and 7), which puts it at index 3.
  EXPECT_EQ(items[3].nose_x, 7.0F) << "the unnamed person's landmarks reach the engine";
  // A landmark missing from the row must arrive as no value, not as 0, which would be a real
  // coordinate.
  EXPECT_FALSE(items[3].left_eye_x.has_value());
  EXPECT_EQ(backend->openedFolders, std::vector<QString>{avatarFolder()});
  ASSERT_EQ(view.bars.size(), 1U);
  EXPECT_EQ(view.bars[0].title, QStringLiteral("成功"));
  // The total counts only persons that can be exported, so it reads 7 / 7 although ten were
  // seeded.
  EXPECT_EQ(view.bars[0].content, QStringLiteral("已导出 7 / 7 个头像到: ") + avatarFolder());
}

TEST_F(FcAvatarExportTest, CuttingFillsTheFirstHalfAndWritingTheSecondSkippingFailedCrops) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  personWithFace(project, QStringLiteral("A"), 3);
  personWithFace(project, QStringLiteral("B"), 2);
  personWithFace(project, QStringLiteral("C"), 1);
  // Batch positions start at 0, so position 1 is B. Its crop comes back empty and no file may be
  // written for it.
  backend->emptyCrops = {1};
  auto controller = makeController(project);
  runAvatarExport(*controller, exportRoot());

  std::vector<std::tuple<QString, bool, double>> seen;
  for (const FcExportProgressEvent& event : progress) seen.emplace_back(event.message, event.isRunning, event.progress);
  // Only two avatars are written, but the total stays 3. Writing therefore stops at 0.5 + 1.0 / 3,
  // about 0.83, and the closing event jumps to 1.
  const std::vector<std::tuple<QString, bool, double>> expected{
      {QStringLiteral("准备导出头像..."), true, 0},
      {QStringLiteral("正在裁剪头像 1/3"), true, 0.5 / 3},
      {QStringLiteral("正在裁剪头像 2/3"), true, 1.0 / 3},
      {QStringLiteral("正在裁剪头像 3/3"), true, 0.5},
      {QStringLiteral("已导出 1 / 3 个头像"), true, 0.5 + 0.5 / 3},
      {QStringLiteral("已导出 2 / 3 个头像"), true, 0.5 + 1.0 / 3},
      {QStringLiteral("导出完成"), false, 1},
  };
  // The loop below indexes both lists with one counter, so a difference in length has to end the
  // test here.
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(std::get<0>(seen[i]), std::get<0>(expected[i])) << i;
    EXPECT_EQ(std::get<1>(seen[i]), std::get<1>(expected[i])) << i;
    // Thirds have no exact binary form, and the order of the calculation can change the last
    // digits, hence the tolerance.
    EXPECT_NEAR(std::get<2>(seen[i]), std::get<2>(expected[i]), 1e-9) << i;
  }
  EXPECT_EQ(filesBelow(avatarFolder()), (QStringList{QStringLiteral("A.jpg"), QStringLiteral("C.jpg")}));
  ASSERT_EQ(view.bars.size(), 1U);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("已导出 2 / 3 个头像到: ") + avatarFolder());
}

TEST_F(FcAvatarExportTest, APersonWithoutAPhotoPathKeepsItsNameTaken) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  const std::int64_t first = addPerson(project, QStringLiteral("张三"), 2);
  // The image row has an empty path, so the person has a representative face but nothing to cut it
  // from.
  const std::int64_t image = addPhoto(project, QString(), {first});
  setRepresentativeFace(first, queryInt(QStringLiteral("SELECT id FROM fc_faces WHERE image_id = %1").arg(image)));
  personWithFace(project, QStringLiteral("张三"), 1);
  auto controller = makeController(project);
  runAvatarExport(*controller, exportRoot());
  // The name is handed out before the person is dropped. The second 张三 is therefore still numbered
  // _2, although no 张三.jpg exists.
  EXPECT_EQ(filesBelow(avatarFolder()), QStringList{QStringLiteral("张三_2.jpg")});
  ASSERT_EQ(backend->batches.size(), 1U);
  // The person without a path is not sent to the engine at all.
  EXPECT_EQ(backend->batches[0].size(), 1U);
}

TEST_F(FcAvatarExportTest, NothingToExportEndsWithAWarning) {
  struct Case {
    const char* what;
    std::function<void(std::int64_t)> fill;
  };
  const std::vector<Case> cases{
      {"no persons", [](std::int64_t) {}},
      {"persons without representative faces",
       [this](std::int64_t p) { addPhoto(p, photo(QStringLiteral("x.jpg")), {addPerson(p, QStringLiteral("X"))}); }},
      {"only an empty photo path",
       [this](std::int64_t p) {
         const std::int64_t person = addPerson(p, QStringLiteral("Y"));
         const std::int64_t image = addPhoto(p, QString(), {person});
         setRepresentativeFace(person, queryInt(QStringLiteral("SELECT id FROM fc_faces WHERE image_id = %1").arg(image)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture is shared by all cases of the loop, so events and bars of the previous case must
    // go before the next run. The backend's batches are not cleared, since no case may add one.
    progress.clear();
    view.bars.clear();
    // A project per case keeps the persons of earlier cases out of this run.
    const std::int64_t project = addProject(QString::fromLatin1(c.what));
    c.fill(project);
    auto controller = makeController(project);
    runAvatarExport(*controller, exportRoot());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().message, QStringLiteral("没有可导出的头像"));
    EXPECT_FALSE(progress.back().isRunning);
    EXPECT_EQ(progress.back().progress, 0);
    ASSERT_EQ(view.bars.size(), 1U);
    EXPECT_EQ(view.bars[0].title, QStringLiteral("提示"));
    EXPECT_EQ(view.bars[0].content, QStringLiteral("没有可导出的头像"));
    EXPECT_TRUE(backend->batches.empty());
    // This also holds when the folder was never created, because filesBelow returns an empty list
    // for a missing folder.
    EXPECT_TRUE(filesBelow(avatarFolder()).empty());
  }
}

TEST_F(FcAvatarExportTest, CancellingDuringTheCuttingWritesNothing) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  personWithFace(project, QStringLiteral("A"), 2);
  personWithFace(project, QStringLiteral("B"), 1);
  auto controller = makeController(project);
  // The hook runs after the fake has reported the whole batch and before it returns the crops.
  // Cancelling here proves that finished crops are dropped and not written.
  backend->duringBatch = [&] { controller->cancelExport(); };
  runAvatarExport(*controller, exportRoot());

  EXPECT_TRUE(filesBelow(avatarFolder()).empty());
  EXPECT_EQ(progress.back().message, QStringLiteral("已取消"));
  EXPECT_FALSE(progress.back().isRunning);
  // Both crops were reported, so progress stood at 0.5 * 2 / 2, and the cancel event keeps that
  // value instead of going back to 0 or on to 1.
  EXPECT_EQ(progress.back().progress, 0.5);
  EXPECT_TRUE(view.bars.empty());
  EXPECT_TRUE(backend->openedFolders.empty());

  // Without this reset the second run would cancel itself again.
  backend->duringBatch = nullptr;
  runAvatarExport(*controller, exportRoot());
  EXPECT_EQ(progress.back().message, QStringLiteral("导出完成")) << "the next export starts with the flag clear";
}

TEST_F(FcAvatarExportTest, AFailedEngineJobEndsWithAnError) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  personWithFace(project, QStringLiteral("A"), 1);
  // The fake throws this text from the batch. It must appear unchanged in both the last progress
  // event and the info bar, each with its own prefix.
  backend->batchFailure = "头像批量数量异常: 期望 1 实际 0";
  auto controller = makeController(project);
  runAvatarExport(*controller, exportRoot());

  EXPECT_EQ(progress.back().message, QStringLiteral("导出失败: 头像批量数量异常: 期望 1 实际 0"));
  EXPECT_FALSE(progress.back().isRunning);
  ASSERT_EQ(view.bars.size(), 1U);
  EXPECT_EQ(view.bars[0].title, QStringLiteral("错误"));
  EXPECT_EQ(view.bars[0].content, QStringLiteral("导出头像失败: 头像批量数量异常: 期望 1 实际 0"));
  EXPECT_TRUE(filesBelow(avatarFolder()).empty());
}

}  // namespace
}  // namespace fc_export_test
