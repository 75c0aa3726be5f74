// The group photo import with the engine scripted: a designed roster of three rows and a far outlier; every way out of the task; a second import over the first; and the stored copy
// written beside its name and renamed into place.
#include <QDir>
#include <QFile>

#include <map>

#include "group_photo_roster/data/gpr_group_photo_file.h"
#include "group_photo_roster_controller/gpr_detail_fixture.h"

namespace gpr_group_photo_import_test {
namespace {

// Distances are multiples of the face size: places are 105 apart and rows 180, so the rows lie at
// y = 2000, 1820 and 1640.
constexpr float kFace = 60;
constexpr int kPerRow = 8;
constexpr float kSpacing = 1.75F * kFace;
constexpr float kRowGap = 3.0F * kFace;
constexpr float kFrontY = 2000;

bridge::FaceDetection faceAt(float x, float y) {
  bridge::FaceDetection face;
  face.box = {x, y, kFace, kFace};
  face.score = 0.9F;
  return face;
}

// Three rows of eight, front row lowest, every other row shifted by half a place; then one face far away.
struct DesignedPhoto {
  bridge::ImageFaceResult image;
  // Holds indices 0 to 23. The far face, index 24, has no entry, so `at` would throw if it were
  // looked up as a seated one.
  std::map<std::size_t, int> designedRow;  // detection index → row, for the seated faces
};

DesignedPhoto designedPhoto(const QString& path) {
  DesignedPhoto photo;
  photo.image.image_path = path.toStdString();
  for (int row = 1; row <= 3; ++row) {
    for (int col = 0; col < kPerRow; ++col) {
      // Read before the face is added, the size is the index that face is about to get: row 1
      // takes 0 to 7, row 2 takes 8 to 15, row 3 takes 16 to 23.
      photo.designedRow[photo.image.faces.size()] = row;
      // Every other row shifted by half a place, as people stand between those in front.
      photo.image.faces.push_back(
          faceAt(500 + kSpacing * col + kSpacing / 2 * static_cast<float>(row % 2 == 0), kFrontY - kRowGap * (row - 1)));
      // Embeddings run parallel to the faces. The size now counts the new face, so face 0 gets
      // four 1s and face 23 four 24s.
      photo.image.embeddings.push_back(std::vector<float>(4, static_cast<float>(photo.image.faces.size())));
    }
  }
  // Added last on purpose: once it is taken out, the seated faces keep their detection indices as
  // positions. Its box still lies inside the 4000 × 3000 photo.
  photo.image.faces.push_back(faceAt(3900, 100));                  // far from everyone
  // Gives the far face its embedding too, keeping both lists at 25.
  photo.image.embeddings.resize(photo.image.faces.size(), std::vector<float>(4, 0.5F));
  return photo;
}

class GprGroupPhotoImportTest : public gpr_test::GprDetailControllerFixture {
 protected:
  // The base fixture comes first because it makes the projects and the controller. The engine's
  // script is complete before `initData` loads the project.
  void SetUp() override {
    GprDetailControllerFixture::SetUp();
    makeFolder(folder(QStringLiteral("gpr_1")));
    makeFolder(folder(QStringLiteral("picked")));
    // The upper-case extension is deliberate: the stored copy is expected under `.jpg`.
    source = folder(QStringLiteral("picked/合影.JPG"));
    writeFile(source, "new group photo");
    storedPath = folder(QStringLiteral("gpr_1/group_photo.jpg"));
    // Without a size the scripted engine throws when it is asked for the photo's dimensions.
    engine.size = bridge::ImageDimensions{4000, 3000};
    engine.items = {bridge::ClusterProgress{"detecting", 0, 1, 0.5, ""}, bridge::ClusterProgress{"completed", 1, 1, 1, ""}};
    design = designedPhoto(storedPath);
    engine.result = bridge::ClusterResult{};
    engine.result->success = true;
    engine.result->image_results = {design.image};
    await(controller->initData());
  }
  // Every case starts from a project with no group photo and the designed detection.
  void resetScript() {
    // These rows are deleted behind the controller's back, so the function must end with
    // `refreshAll`; otherwise the controller would still hold the last case's faces and photo.
    // Only rows are restored here: a dropped table stays dropped.
    exec(QStringLiteral("DELETE FROM gpr_group_face"));
    exec(QStringLiteral("DELETE FROM gpr_group_image"));
    QFile::remove(storedPath);
    // A case may have removed the picked file, so it is written again.
    writeFile(source, "new group photo");
    engine.afterItem = {};
    engine.faceTaskCancels = 0;
    engine.streamCancels = 0;
    // A fresh result is built because cases edit it in place or clear it altogether.
    engine.result = bridge::ClusterResult{};
    engine.result->success = true;
    engine.result->image_results = {design.image};
    progress.clear();
    view.bars.clear();
    dialogs.clear();
    // The prompt stays pending after an import, so it is cleared here for the next case to show
    // that its own import raised it.
    controller->clearPendingRowConnectPrompt();
    await(controller->refreshAll());
  }
  static void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  static QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so comparing with non-empty bytes also proves
    // that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void import(const QString& path, QWidget* page, QStringList idPhotos = {}) {
    // The order matters: the task has to reach its settling wait before the clock is moved, and
    // awaiting it before the move would wait on a clock that nobody advances. `page` may be null,
    // which stands for a page already gone.
    QCoro::Task<> task = controller->importGroupPhotoWithIdPhotos(GprPageHandle(page), path, std::move(idPhotos));
    clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);
    await(std::move(task));
  }

  QString source;
  QString storedPath;
  DesignedPhoto design;
};

TEST_F(GprGroupPhotoImportTest, TheDesignedRowsAreSeatedAndTheFarFaceGoesToTheRecycleBin) {
  auto page = std::make_unique<QWidget>();
  import(source, page.get());

  EXPECT_EQ(readFile(storedPath), QByteArray("new group photo"));
  ASSERT_TRUE(controller->groupImage().has_value());
  EXPECT_EQ(controller->groupImage()->storedPath, storedPath);
  EXPECT_EQ(controller->groupImage()->width, 4000);
  ASSERT_EQ(engine.requests.size(), 1u);
  EXPECT_EQ(engine.requests[0].paths, QStringList{storedPath});
  EXPECT_EQ(engine.requests[0].options.faceDetectScoreThreshold, 0.4F);
  EXPECT_EQ(engine.requests[0].options.faceQualityThreshold, 0.4F);
  EXPECT_EQ(engine.requests[0].options.skipClustering, true);

  const std::vector<GprGroupFace> faces = controller->groupFaces();
  // 25 faces were detected, and the far one is not among those seated.
  ASSERT_EQ(faces.size(), 24u);
  for (std::size_t i = 0; i < faces.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(faces[i].gridRow, design.designedRow.at(i));  // stored in detection order
    EXPECT_EQ(faces[i].x, design.image.faces[i].box.x);
    // Four floats of four bytes each.
    EXPECT_EQ(faces[i].feature.size(), 16);
    EXPECT_EQ(faces[i].idImageId, std::nullopt);
  }
  EXPECT_EQ(controller->recycledFaces().size(), 1u);
  EXPECT_EQ(controller->project().groupFaceCount, 24);
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("合影人脸已检测，已自动将 1 张离群或孤排人脸移入回收站"));
  ASSERT_EQ(finalEvents().size(), 1u);
  EXPECT_EQ(finalEvents()[0].message, QStringLiteral("完成"));
  // The copy is announced first, ahead of any detection message.
  EXPECT_EQ(progress.front().message, QStringLiteral("正在复制合影…"));
  EXPECT_TRUE(controller->pendingRowConnectPrompt());
  EXPECT_FALSE(controller->busy());
  EXPECT_FALSE(announced.empty());
}

TEST_F(GprGroupPhotoImportTest, EveryWayOutEndsWithOneLastEventAndTheBarThePartNames) {
  // One way out of the task. `arrange` changes the script after `resetScript` has put it back. An
  // empty `bar` marks the cancelled case, which must show no bar and must have stopped the engine.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    QString lastMessage;
    std::optional<QString> bar;
    bool photoStored;
    bool pendingPrompt;
  };
  // The last messages differ by where the task breaks: a failure of the detection itself still
  // ends with 完成 and a bar, while a failed copy or database write ends with 失败. The database case
  // has to stay last, because it drops a table that `resetScript` does not create again.
  // `pressCancel` is looked up when the item arrives, since it is set only once the import opens
  // its dialog.
  const Case cases[] = {
      {"cancel during detection",
       [this] { engine.afterItem = [this](std::size_t) { pressCancel(); }; },
       QStringLiteral("已取消"), std::nullopt, true, true},
      {"engine reports a failure",
       [this] {
         engine.result->success = false;
         engine.result->error_message = "检测模型异常";
       },
       QStringLiteral("完成"), QStringLiteral("检测模型异常"), true, true},
      {"engine fails", [this] { engine.result.reset(); }, QStringLiteral("完成"),
       QStringLiteral("engine crashed"), true, true},
      {"no face", [this] { engine.result->image_results[0].faces.clear(); },
       QStringLiteral("完成"), QStringLiteral("合影上未检测到人脸"), true, true},
      {"copy fails", [this] { QFile::remove(source); }, QStringLiteral("失败"),
       QStringLiteral("合影复制失败"), false, true},
      {"database fails",
       [this] { exec(QStringLiteral("DROP TABLE gpr_group_face_recycle")); },
       QStringLiteral("失败"), QStringLiteral("gpr_group_face_recycle"), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must run before `arrange`, or it would undo what the case sets up.
    resetScript();
    c.arrange();
    auto page = std::make_unique<QWidget>();

    import(source, page.get());
    await(controller->idle());

    const std::vector<GprProgressEvent> finals = finalEvents();
    ASSERT_EQ(finals.size(), 1u);
    EXPECT_EQ(finals[0].message, c.lastMessage);
    // The one final event is also the last of all, so no progress follows the end.
    EXPECT_EQ(progress.back(), finals[0]);
    EXPECT_FALSE(controller->busy());
    // A cancel request left standing would carry over into the next task.
    EXPECT_FALSE(controller->cancelRequested());
    EXPECT_EQ(controller->pendingRowConnectPrompt(), c.pendingPrompt);
    EXPECT_TRUE(controller->groupFaces().empty());
    // The photo is copied before the detection, so every case but the failed copy leaves it on
    // disk, even the cancelled one.
    EXPECT_EQ(QFile::exists(storedPath), c.photoStored);
    if (c.bar) {
      ASSERT_EQ(view.bars.size(), 1u);
      EXPECT_TRUE(view.bars[0].content.contains(*c.bar)) << view.bars[0].content.toStdString();
    } else {
      EXPECT_TRUE(view.bars.empty());
      // The cancel must reach both the face tasks and the open stream, once each.
      EXPECT_EQ(engine.faceTaskCancels, 1);
      EXPECT_EQ(engine.streamCancels, 1);
    }
  }
}

TEST_F(GprGroupPhotoImportTest, AnEngineRefusalOfTheDetectionIsShownInTheFormattersWords) {
  for (const std::exception_ptr& refusal : gpr_test::engineRefusals()) {
    SCOPED_TRACE(gpr_test::userTextOf(refusal).toStdString());
    resetScript();
    // Raised after the scripted items have been sent. `resetScript` does not clear it, but each
    // pass sets its own.
    engine.pipelineFailure = refusal;
    auto page = std::make_unique<QWidget>();

    import(source, page.get());
    await(controller->idle());

    ASSERT_EQ(view.bars.size(), 1u);
    EXPECT_EQ(view.bars[0].title, QStringLiteral("错误"));
    EXPECT_EQ(view.bars[0].content.toStdString(), gpr_test::userTextOf(refusal).toStdString());
    gpr_test::expectNoClassNameShown(view.bars);
    ASSERT_EQ(finalEvents().size(), 1u);
    EXPECT_FALSE(controller->busy());
  }
}

TEST_F(GprGroupPhotoImportTest, APageClosedDuringTheDetectionEndsTheTaskWithoutItsInfoBar) {
  auto page = std::make_unique<QWidget>();
  // Runs after each of the two items. The first call destroys the page while the import is under
  // way, and the second finds the pointer already null. Unlike a cancel, this lets the task finish
  // and store its faces.
  engine.afterItem = [&](std::size_t) { page.reset(); };
  import(source, page.get());

  ASSERT_EQ(finalEvents().size(), 1u);
  EXPECT_EQ(finalEvents()[0].message, QStringLiteral("完成"));
  EXPECT_EQ(controller->groupFaces().size(), 24u);  // what the engine found is kept
  EXPECT_TRUE(view.bars.empty());
  EXPECT_FALSE(controller->busy());
}

TEST_F(GprGroupPhotoImportTest, AnUnsupportedPhotoOrABusyRosterStartsNothing) {
  auto page = std::make_unique<QWidget>();
  const QString gif = folder(QStringLiteral("picked/a.gif"));
  writeFile(gif, "gif");
  import(gif, page.get());
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("不支持的图片格式"));
  // No dialog, no progress and no pending prompt: the format is refused before the task begins.
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(progress.empty());
  EXPECT_FALSE(controller->pendingRowConnectPrompt());

  import(source, nullptr);
  // Requests are never cleared in this test, so this covers the refused format as well.
  EXPECT_TRUE(engine.requests.empty()) << "an import ran for a page that is gone";
}

TEST_F(GprGroupPhotoImportTest, ASecondImportReplacesEveryFaceAndUnbindsTheSinglePhotosItKeeps) {
  auto page = std::make_unique<QWidget>();
  import(source, page.get());
  const std::int64_t photo = addIdImage(projectId, QStringLiteral("张三"), QString());
  // Binds a face directly in the store, so that the second import has a match to undo.
  await(store->updateGroupFaceMatch(controller->groupFaces()[0].id, photo, 0.9, QStringLiteral("张三")));
  // Different bytes under the same name show that the stored copy was really replaced.
  writeFile(source, "second group photo");

  import(source, page.get());

  EXPECT_EQ(readFile(storedPath), QByteArray("second group photo"));
  EXPECT_EQ(controller->groupFaces().size(), 24u);
  EXPECT_EQ(controller->recycledFaces().size(), 1u) << "the first import's recycle bin was kept";
  ASSERT_EQ(controller->idImages().size(), 1u);
  // The single photo itself survives, but the face it was bound to is gone, and the match with it.
  EXPECT_FALSE(controller->hasAnyIdImageMatchedToGroupFace());
}

TEST_F(GprGroupPhotoImportTest, SinglePhotosThatComeWithTheGroupPhotoAreImportedByFileNameAndBound) {
  // Every designed face looks like no other; 王芳 is face 3 and 陈晨 face 10.
  for (std::size_t i = 0; i < design.image.embeddings.size(); ++i) {
    // Each of the 25 faces gets a vector of length 25 with a single 1 at its own index, so two
    // different faces have a dot product of 0 and a face with itself 1.
    design.image.embeddings[i] = std::vector<float>(design.image.embeddings.size(), 0);
    design.image.embeddings[i][i] = 1;
  }
  // Keys are the part of a single photo's stored file name after its first underscore, values the
  // designed face it should look like.
  const std::map<QString, std::size_t> faceOf = {{QStringLiteral("0"), 3}, {QStringLiteral("1"), 10}};
  // `engine.result` holds a copy made in `SetUp`, before the embeddings were changed. This
  // function reads `design` at the time of the call and so answers with the new ones.
  engine.answerFor = [&](const GprFacePipelineRequest& request) {
    bridge::ClusterResult answer;
    answer.success = true;
    // The detection asks for the stored group photo alone; any other request is taken to be for
    // the single photos.
    if (request.paths == QStringList{storedPath}) {
      answer.image_results = {design.image};
      return answer;
    }
    for (const QString& path : request.paths) {
      bridge::ImageFaceResult image;
      image.image_path = path.toStdString();
      image.faces = {faceAt(0, 0)};
      // A base name such as `x_1` yields `1`, hence face 10 and its exact vector, a perfect match.
      // `at` throws on a name that follows another pattern.
      image.embeddings = {design.image.embeddings[faceOf.at(QFileInfo(path).completeBaseName().section(u'_', 1))]};
      answer.image_results.push_back(image);
    }
    return answer;
  };
  QStringList idPhotos;
  // The text file is handed over with the photos but must be left out, so three files give two
  // imported photos.
  for (const char* name : {"王芳.jpg", "陈晨.png", "说明.txt"}) {
    idPhotos.append(folder(QStringLiteral("picked/") + QString::fromUtf8(name)));
    writeFile(idPhotos.back(), "portrait");
  }
  auto page = std::make_unique<QWidget>();

  import(source, page.get(), idPhotos);

  ASSERT_EQ(controller->idImages().size(), 2u);
  std::map<QString, std::int64_t> faceNamed;
  for (const GprGroupFace& face : controller->groupFaces()) {
    if (face.matchedName) faceNamed[*face.matchedName] = face.id;
  }
  // Checked before the lookups below, as `at` would throw on a missing name.
  ASSERT_EQ(faceNamed.size(), 2u);
  // Position 3 is also detection index 3, because the face that was removed comes last.
  EXPECT_EQ(faceNamed.at(QStringLiteral("王芳")), controller->groupFaces()[3].id);
  EXPECT_EQ(faceNamed.at(QStringLiteral("陈晨")), controller->groupFaces()[10].id);
  // The detection takes the first half of the task, the single photos the second.
  EXPECT_EQ(engine.requests.size(), 2u);
  for (const GprProgressEvent& event : progress) {
    if (event.message == u"准备导入 2 张…") {
      // Together with the bound of 0.52 below, this keeps the detection's progress under that of
      // the single photos.
      EXPECT_DOUBLE_EQ(event.progress, 0.54);
    }
    if (event.message == u"正在检测合影人脸…" || event.message == u"处理检测数据…") {
      EXPECT_LE(event.progress, 0.52);
    }
  }
  ASSERT_EQ(finalEvents().size(), 1u);
  EXPECT_EQ(finalEvents()[0].message, QStringLiteral("完成"));
  // Both parts share one closing bar; the detection shows none of its own.
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("匹配完成"));
  EXPECT_TRUE(controller->pendingRowConnectPrompt());
  EXPECT_FALSE(controller->busy());
}

TEST(GprGroupPhotoFile, TheStoredCopyIsReplacedOnlyByAWholeCopy) {
  QTemporaryDir dir;
  // The project folder does not exist yet; storing the photo has to create it.
  const QString project = dir.filePath(QStringLiteral("gpr_7"));
  const QString picked = dir.filePath(QStringLiteral("photo.PNG"));
  QFile file(picked);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("first");
  // Closing writes out the buffered bytes, so the copy finds the whole file.
  file.close();

  const std::expected<QString, QString> stored = gprStoreGroupPhoto(picked, project);
  ASSERT_TRUE(stored.has_value()) << stored.error().toStdString();
  // The picked name is dropped and the extension put in lower case: `photo.PNG` becomes
  // `group_photo.png`.
  EXPECT_EQ(*stored, QDir(project).filePath(QStringLiteral("group_photo.png")));

  // Picking the stored copy itself keeps it whole.
  ASSERT_TRUE(gprStoreGroupPhoto(*stored, project).has_value());
  QFile kept(*stored);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // Emptying the target before reading the source would lose the photo here, as both are the same
  // file.
  EXPECT_EQ(kept.readAll(), QByteArray("first"));
  // An open QFile cannot be opened again, and `kept` is reused after the failed copy.
  kept.close();

  // A copy that fails leaves the previous copy and no stray file.
  const std::expected<QString, QString> failed = gprStoreGroupPhoto(dir.filePath(QStringLiteral("gone.png")), project);
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().startsWith(QStringLiteral("合影复制失败")));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("first"));
  EXPECT_EQ(QDir(project).entryList(QDir::Files), QStringList{QStringLiteral("group_photo.png")});
}

}  // namespace
}  // namespace gpr_group_photo_import_test
