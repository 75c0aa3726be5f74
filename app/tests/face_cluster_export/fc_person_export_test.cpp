// The person export into real folders: layout, names, group photos, scenes, scaling, covers, re-export,
// cancel and the ways a run ends early.
#include <QFileInfo>
#include <QImageReader>

#include "fc_export_fixture.h"

namespace fc_export_test {
namespace {

using GroupPhotoMode = FcExportSettings::GroupPhotoMode;

// Runs the person export through a controller into real folders and checks three outputs: the
// files on disk, the recorded progress events, and what the recording view and backend saw. A test
// first creates source photos and database rows, then makes the controller for that project, then
// runs it with settings built here. Since progress, view and backend keep collecting across runs,
// a test that exports more than once either clears them or counts the calls of all its runs
// together.
class FcPersonExportTest : public ExportTest {
 protected:
  // Only the target folder is set. The other fields keep their defaults, and with those the photos
  // are copied in original size without a resize call.
  FcExportSettings settingsFor(const QString& root) const {
    FcExportSettings settings;
    settings.exportDir = root;
    return settings;
  }
  FcExportSettings settings() const { return settingsFor(exportRoot()); }

  QString exported(const QString& relative) const { return QDir(exportRoot()).filePath(relative); }

  // Needs at least one recorded event, because back() on an empty list is undefined. Call it only
  // after a run.
  const FcExportProgressEvent& lastEvent() const { return progress.back(); }

  // The single early end of a run: the warning and one last event with its text.
  void expectEndedEarlyWith(const QString& text) {
    // A failed ASSERT leaves just this helper, not the calling test. The size is checked first
    // because the lines below index element 0.
    ASSERT_EQ(progress.size(), 1U) << text.toStdString();
    EXPECT_EQ(progress[0].message, text);
    EXPECT_FALSE(progress[0].isRunning);
    EXPECT_EQ(progress[0].progress, 0);
    ASSERT_EQ(view.bars.size(), 1U);
    EXPECT_EQ(view.bars[0].title, QStringLiteral("提示"));
    EXPECT_EQ(view.bars[0].content, text);
    EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Warning);
  }
};

TEST_F(FcPersonExportTest, PersonFoldersAndTheGroupFolderHoldCopiesWithExactProgress) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  // The slash cannot stay in a folder name and becomes an underscore. This person thus claims A_B
  // first, and the next one, really named A_B, is moved to A_B_2.
  const std::int64_t slash = addPerson(project, QStringLiteral("A/B"), 6);
  const std::int64_t underscore = addPerson(project, QStringLiteral("A_B"), 5);
  const std::int64_t unnamed = addPerson(project, std::nullopt, 4);
  // Named like the group folder. The person keeps the plain name and the group folder becomes
  // 合照_2, although group photos are written first, so the person folder names must be settled
  // before the group folder gets its name.
  const std::int64_t groupNamed = addPerson(project, QStringLiteral("合照"), 3);
  const std::int64_t onlyInGroups = addPerson(project, QStringLiteral("Solo"), 2);
  addCluster(project, 9, true);

  const QString pair = photo(QStringLiteral("g1.jpg"));
  // Two faces reach the minimum of 2, so in SeparateFolder mode the photo goes once into the group
  // folder and into neither person's folder.
  addPhoto(project, pair, {slash, underscore});
  addPhoto(project, photo(QStringLiteral("g2.jpg")), {onlyInGroups, std::nullopt});
  const QString a1 = photo(QStringLiteral("a1.jpg"));
  addPhoto(project, a1, {slash});
  // The row exists but the file was never created. The export must step over it and go on with the
  // next photo.
  addPhoto(project, QDir(sourceDir()).filePath(QStringLiteral("missing.jpg")), {slash});
  addPhoto(project, photo(QStringLiteral("b1.jpg")), {underscore});
  addPhoto(project, photo(QStringLiteral("u1.jpg")), {unnamed});
  addPhoto(project, photo(QStringLiteral("h1.jpg")), {groupNamed});
  addPhoto(project, photo(QStringLiteral("gone.jpg")), {slash});
  // The file stays on disk and only the row is marked removed. The photo must neither be copied
  // nor add to the total of 7 steps.
  exec(QStringLiteral("UPDATE fc_images SET is_deleted = 1 WHERE path LIKE '%gone.jpg'"));

  auto controller = makeController(project);
  FcExportSettings chosen = settings();
  chosen.groupPhotoMode = GroupPhotoMode::SeparateFolder;
  chosen.minGroupFaces = 2;
  runPersonExport(*controller, chosen);

  const QString unnamedFolder = QStringLiteral("人物%1").arg(unnamed);
  EXPECT_EQ(filesBelow(exportRoot()),
            sorted(QStringList{QStringLiteral("A_B/a1.jpg"), QStringLiteral("A_B_2/b1.jpg"), QStringLiteral("合照/h1.jpg"),
                         QStringLiteral("合照_2/g1.jpg"), QStringLiteral("合照_2/g2.jpg"), unnamedFolder + "/u1.jpg"}));
  EXPECT_FALSE(QFileInfo::exists(exported(QStringLiteral("Solo")))) << "a person left without photos gets no folder";
  EXPECT_EQ(bytesOf(exported(QStringLiteral("A_B/a1.jpg"))), bytesOf(a1));
  EXPECT_EQ(bytesOf(exported(QStringLiteral("合照_2/g1.jpg"))), bytesOf(pair));
  EXPECT_TRUE(backend->resizeCalls.empty()) << "原图 copies the files";

  // 2 group photos + a1, missing, b1, u1, h1: the missing photo counts as done without an event.
  std::vector<std::pair<QString, double>> steps;
  for (const FcExportProgressEvent& event : progress) {
    EXPECT_EQ(event.projectId, project);
    // Multiplying the fraction by the 7 steps turns it back into the number of finished steps,
    // which is easier to compare. The missing photo shows up as the jump from 3 to 5.
    steps.emplace_back(event.message, event.progress * 7);
  }
  const std::vector<std::pair<QString, double>> expected{
      {QStringLiteral("准备开始导出..."), 0},
      {QStringLiteral("正在导出合照 第 1 张"), 1},
      {QStringLiteral("正在导出合照 第 2 张"), 2},
      {QStringLiteral("正在导出 A_B 的第 1 张照片"), 3},
      {QStringLiteral("正在导出 A_B_2 的第 1 张照片"), 5},
      {QStringLiteral("正在导出 %1 的第 1 张照片").arg(unnamedFolder), 6},
      {QStringLiteral("正在导出 合照 的第 1 张照片"), 7},
      {QStringLiteral("导出完成"), 7},
  };
  // The loop below indexes expected by the position in steps, so a difference in length has to
  // stop the test here.
  ASSERT_EQ(steps.size(), expected.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].first, expected[i].first) << i;
    // A fraction such as 3/7 is not exact in binary, so the product is compared with a tolerance.
    EXPECT_NEAR(steps[i].second, expected[i].second, 1e-9) << i;
    // Listeners can take isRunning as the end mark: it is true on each event but the last.
    EXPECT_EQ(progress[i].isRunning, i + 1 < steps.size()) << i;
  }
  ASSERT_EQ(view.bars.size(), 1U);
  EXPECT_EQ(view.bars[0].title, QStringLiteral("成功"));
  EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Success);
  // The five include Solo, who got no folder because the only photo went to the group folder. The
  // suspected cluster is not counted.
  EXPECT_EQ(view.bars[0].content, QStringLiteral("已导出 5 个人物到: ") + exportRoot());
  EXPECT_EQ(backend->openedFolders, std::vector<QString>{exportRoot()});
}

TEST_F(FcPersonExportTest, ExportingAgainStampsPersonPhotosLeavesGroupPhotosAndOverwritesCovers) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  const std::int64_t anna = addPerson(project, QStringLiteral("Anna"), 2);
  const std::int64_t bert = addPerson(project, QStringLiteral("Bert"), 1);
  addPhoto(project, photo(QStringLiteral("pair.jpg")), {anna, bert});
  const std::int64_t annaPhoto = addPhoto(project, photo(QStringLiteral("anna.jpg")), {anna});
  addPhoto(project, photo(QStringLiteral("bert.jpg")), {bert});
  // Anna's photo holds a single face, so the query has exactly one row to return. Bert gets no
  // representative face and therefore no cover in the expected files.
  setRepresentativeFace(anna, queryInt(QStringLiteral("SELECT id FROM fc_faces WHERE image_id = %1").arg(annaPhoto)));

  auto controller = makeController(project);
  FcExportSettings chosen = settings();
  chosen.groupPhotoMode = GroupPhotoMode::SeparateFolder;
  chosen.exportCovers = true;
  runPersonExport(*controller, chosen);
  // Moves the clock between the runs. It stands still during a run, so nowMs() read afterwards
  // equals the stamp the second run put into its file names.
  clock()->advanceBy(1234);
  // Drops the first run's events, because the check for group messages below must see the second
  // run alone.
  progress.clear();
  runPersonExport(*controller, chosen);

  const QString stamp = QString::number(nowMs());
  // Three rules meet in this list: a person photo whose name is taken gets a stamped copy beside
  // the old one, while the cover and the group photo each remain a single file.
  EXPECT_EQ(filesBelow(exportRoot()),
            sorted(QStringList{QStringLiteral("Anna/anna.jpg"), "Anna/anna_" + stamp + ".jpg", QStringLiteral("Anna/cluster_cover.jpg"),
                         QStringLiteral("Bert/bert.jpg"), "Bert/bert_" + stamp + ".jpg", QStringLiteral("合照/pair.jpg")}));
  // A group photo that is already in place is passed over without an event, yet the run still ends
  // at a progress of exactly 1.
  for (const FcExportProgressEvent& event : progress) EXPECT_FALSE(event.message.contains(QStringLiteral("合照")));
  EXPECT_EQ(lastEvent().message, QStringLiteral("导出完成"));
  EXPECT_EQ(lastEvent().progress, 1);
}

TEST_F(FcPersonExportTest, NamesakePhotosOfOnePersonFromThreeFoldersAllArriveInTheSameMillisecond) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  const std::int64_t anna = addPerson(project, QStringLiteral("Anna"));
  const QString first = photo(QStringLiteral("day1/same.jpg"));
  // The sizes differ so that the three files differ in content as well. Otherwise an overwritten
  // photo could not be told from a kept one.
  const QString second = photo(QStringLiteral("day2/same.jpg"), 80, 60);
  const QString third = photo(QStringLiteral("day3/same.jpg"), 70, 50);
  addPhoto(project, first, {anna});
  addPhoto(project, second, {anna});
  addPhoto(project, third, {anna});

  auto controller = makeController(project);
  runPersonExport(*controller, settings());  // the clock stands still: one stamp for both namesakes

  const QString stamped = "Anna/same_" + QString::number(nowMs());
  // The first photo keeps its name, the second takes the stamp, and the third finds the stamped
  // name taken too and adds _2. A stamp alone would make the third replace the second.
  const QStringList names{QStringLiteral("Anna/same.jpg"), stamped + ".jpg", stamped + "_2.jpg"};
  EXPECT_EQ(filesBelow(exportRoot()), sorted(names));
  QSet<QByteArray> written;
  for (const QString& name : names) written.insert(bytesOf(exported(name)));
  // Comparing sets leaves open which source landed under which name. If one photo had replaced
  // another, the set would hold two entries instead of three.
  EXPECT_EQ(written, (QSet<QByteArray>{bytesOf(first), bytesOf(second), bytesOf(third)})) << "a photo was written over";
}

TEST_F(FcPersonExportTest, SceneSubfoldersOnlyForASceneSplitProjectWhenAsked) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  const std::int64_t anna = addPerson(project, QStringLiteral("Anna"));
  const std::int64_t indoor = addScene(project, QStringLiteral("室内"), 0);
  // This scene occupies the default name for photos without a scene, so p3, which has no link, is
  // expected under 未分场景_2.
  const std::int64_t unassignedNamesake = addScene(project, QStringLiteral("未分场景"), 1);
  const std::int64_t both = addPhoto(project, photo(QStringLiteral("p1.jpg")), {anna});
  const std::int64_t inside = addPhoto(project, photo(QStringLiteral("p2.jpg")), {anna});
  addPhoto(project, photo(QStringLiteral("p3.jpg")), {anna});
  link(both, indoor);
  link(both, unassignedNamesake);
  link(inside, indoor);

  struct Case {
    bool isSceneSplit;
    bool splitByScene;
    QStringList expected;
    int steps;
  };
  // Subfolders need both flags; with either one off the layout is flat. When split, p1 is copied
  // into both of its scenes, which gives 2 + 1 + 1 = 4 steps for three photos.
  const std::vector<Case> cases{
      {true, true,
       {QStringLiteral("Anna/室内/p1.jpg"), QStringLiteral("Anna/室内/p2.jpg"), QStringLiteral("Anna/未分场景/p1.jpg"),
        QStringLiteral("Anna/未分场景_2/p3.jpg")},
       4},
      {false, true, {QStringLiteral("Anna/p1.jpg"), QStringLiteral("Anna/p2.jpg"), QStringLiteral("Anna/p3.jpg")}, 3},
      {true, false, {QStringLiteral("Anna/p1.jpg"), QStringLiteral("Anna/p2.jpg"), QStringLiteral("Anna/p3.jpg")}, 3},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    progress.clear();
    // Each case exports into its own root, with 0, 1 or 2 appended. In a shared root the third
    // case would find the second one's files and write stamped names.
    const QString root = exportRoot() + QString::number(i);
    FcExportSettings chosen = settingsFor(root);
    chosen.splitByScene = c.splitByScene;
    auto controller = makeController(project, c.isSceneSplit);
    runPersonExport(*controller, chosen);
    EXPECT_EQ(filesBelow(root), sorted(c.expected)) << i;
    // size() is unsigned, so size() - 2 would wrap round to a huge index if fewer than two events
    // were recorded.
    ASSERT_GE(progress.size(), 2U);
    // The event before the closing one belongs to the last copy and must already stand at 1. A
    // total that counted p1 once would miss this in the split case.
    EXPECT_NEAR(progress[progress.size() - 2].progress * c.steps, c.steps, 1e-9) << "every copy is one step, case " << i;
  }
}

TEST_F(FcPersonExportTest, ASceneSplitProjectWithoutScenesPutsEveryPhotoUnderTheUnassignedFolder) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  const std::int64_t anna = addPerson(project, QStringLiteral("Anna"));
  addPhoto(project, photo(QStringLiteral("p1.jpg")), {anna});
  FcExportSettings chosen = settings();
  chosen.splitByScene = true;
  auto controller = makeController(project, true);
  runPersonExport(*controller, chosen);
  // No scene uses the default name here, so the folder goes without a suffix. The photo is not
  // placed directly in the person's folder just because the project has no scenes.
  EXPECT_EQ(filesBelow(exportRoot()), QStringList{QStringLiteral("Anna/未分场景/p1.jpg")});
}

TEST_F(FcPersonExportTest, ScalingWritesJpegsUnderTheBaseNameAndFallsBackToTheOriginalBytes) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  const std::int64_t anna = addPerson(project, QStringLiteral("Anna"));
  const QString big = photo(QStringLiteral("big.png"), 300, 200, "PNG");
  // At 20 by 20 this image already lies below the limit of 100, but it is still sent to the
  // backend. Setting a limit decides the route, not the size of the picture.
  const QString broken = photo(QStringLiteral("broken.png"), 20, 20, "PNG");
  addPhoto(project, big, {anna});
  addPhoto(project, broken, {anna});
  // Makes the backend's scaling fail for this path, so the fallback to a plain copy is exercised.
  backend->failingResizes.insert(broken);
  auto controller = makeController(project);

  runPersonExport(*controller, settingsFor(exportRoot() + QStringLiteral("/original")));
  EXPECT_EQ(bytesOf(exportRoot() + QStringLiteral("/original/Anna/big.png")), bytesOf(big)) << "原图 keeps name and bytes";

  FcExportSettings scaled = settingsFor(exportRoot() + QStringLiteral("/scaled"));
  scaled.maxSize = 100;
  runPersonExport(*controller, scaled);
  const QString bigJpeg = exportRoot() + QStringLiteral("/scaled/Anna/big.jpg");
  EXPECT_EQ(QImageReader(bigJpeg).format(), QByteArray("jpeg"));
  // The long side goes from 300 to 100, and the short side follows in proportion: 200 * 100 / 300
  // = 66.7, rounded to 67.
  EXPECT_EQ(imageOf(bigJpeg).size(), QSize(100, 67));
  EXPECT_EQ(bytesOf(exportRoot() + QStringLiteral("/scaled/Anna/broken.jpg")), bytesOf(broken))
      << "a failed scaling copies the source under the .jpg name";
  // Both calls come from the scaled run, and the failed one is among them. The first run, with
  // original sizes, added none.
  ASSERT_EQ(backend->resizeCalls.size(), 2U);
  for (const auto& call : backend->resizeCalls) {
    EXPECT_EQ(call.maxLongSide, 100U);
    EXPECT_EQ(call.quality, 85);
  }
  EXPECT_EQ(filesBelow(exportRoot() + QStringLiteral("/scaled")),
            (QStringList{QStringLiteral("Anna/big.jpg"), QStringLiteral("Anna/broken.jpg")}))
      << "no staging file is left behind";
  EXPECT_EQ(lastEvent().message, QStringLiteral("导出完成"));
}

TEST_F(FcPersonExportTest, CoversComeFromTheRepresentativeFaceOrTheNamedReferenceImage) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  const std::int64_t anna = addPerson(project, QStringLiteral("Anna"), 4);
  const std::int64_t bert = addPerson(project, QStringLiteral("Bert"), 3);
  const std::int64_t cleo = addPerson(project, QStringLiteral("Cleo"), 2);
  const std::int64_t dora = addPerson(project, QStringLiteral("Dora"), 1);
  const std::int64_t annaPhoto = addPhoto(project, photo(QStringLiteral("anna.jpg")), {anna});
  addPhoto(project, photo(QStringLiteral("bert.jpg")), {bert});
  addPhoto(project, photo(QStringLiteral("cleo.jpg")), {cleo});
  addPhoto(project, photo(QStringLiteral("dora.jpg")), {dora});
  const std::int64_t annaFace = queryInt(QStringLiteral("SELECT id FROM fc_faces WHERE image_id = %1").arg(annaPhoto));
  setRepresentativeFace(anna, annaFace);
  // Sets just two landmark values and leaves noseX empty, so the checks below can tell that each
  // value is passed on by itself and that an empty column arrives as an empty optional.
  exec(QStringLiteral("UPDATE fc_faces SET left_eye_x = 5, right_mouth_y = 9 WHERE id = %1").arg(annaFace));
  const QString namedPng = photo(QStringLiteral("named/bert.png"), 120, 80, "PNG");
  const QString namedJpeg = photo(QStringLiteral("named/cleo.jpg"), 50, 50);
  const auto setNamedCover = [this](std::int64_t id, const QString& path) {
    exec(QStringLiteral("UPDATE fc_clusters SET named_cover_image_path = '%1' WHERE id = %2").arg(path).arg(id));
  };
  setNamedCover(bert, namedPng);
  setNamedCover(cleo, namedJpeg);
  // This path names a file that does not exist. Dora has no representative face either, so neither
  // source can give a cover and the export must carry on without one.
  setNamedCover(dora, sourceDir() + QStringLiteral("/named/none.png"));

  FcExportSettings chosen = settings();
  chosen.exportCovers = true;
  chosen.useNamedAvatarAsCover = true;
  auto controller = makeController(project);
  runPersonExport(*controller, chosen);

  const QImage annaCover = imageOf(exported(QStringLiteral("Anna/cluster_cover_Anna.jpg")));
  EXPECT_EQ(annaCover.size(), QSize(256, 256));
  // Only Anna's cover is cut from a face. A second entry would mean that a person with a named
  // image went through the avatar route as well.
  ASSERT_EQ(backend->avatarBoxes.size(), 1U);
  EXPECT_EQ(backend->avatarBoxes[0], (bridge::FaceBox{1, 2, 30, 40}));
  EXPECT_EQ(backend->avatarLandmarks[0].leftEyeX, 5.0F);
  EXPECT_EQ(backend->avatarLandmarks[0].rightMouthY, 9.0F);
  EXPECT_FALSE(backend->avatarLandmarks[0].noseX.has_value());

  const QString bertCover = exported(QStringLiteral("Bert/cluster_cover_Bert.jpg"));
  EXPECT_EQ(QImageReader(bertCover).format(), QByteArray("jpeg"));
  EXPECT_EQ(imageOf(bertCover).size(), QSize(120, 80)) << "a PNG named cover becomes a JPEG of its own size";
  // A named cover that already is a JPEG is copied byte for byte, which is why just one resize
  // call is expected below.
  EXPECT_EQ(bytesOf(exported(QStringLiteral("Cleo/cluster_cover_Cleo.jpg"))), bytesOf(namedJpeg));
  EXPECT_EQ(filesBelow(exported(QStringLiteral("Dora"))), QStringList{QStringLiteral("dora.jpg")});
  ASSERT_EQ(backend->resizeCalls.size(), 1U);
  EXPECT_EQ(backend->resizeCalls[0].path, namedPng);
  // The limit passed is the image's own long side, 120. The call then changes the format to JPEG
  // without shrinking the picture.
  EXPECT_EQ(backend->resizeCalls[0].maxLongSide, 120U);
  EXPECT_EQ(backend->resizeCalls[0].quality, 85);

  // Without named covers the face avatar is the plain cover, also for a person with a named image.
  FcExportSettings plain = settingsFor(exportRoot() + QStringLiteral("2"));
  plain.exportCovers = true;
  runPersonExport(*controller, plain);
  EXPECT_TRUE(QFileInfo::exists(exportRoot() + QStringLiteral("2/Anna/cluster_cover.jpg")));
  // With the named cover option left at its default, Bert's named image is ignored. Lacking a
  // representative face as well, he gets no cover at all.
  EXPECT_EQ(filesBelow(exportRoot() + QStringLiteral("2/Bert")), QStringList{QStringLiteral("bert.jpg")});
}

TEST_F(FcPersonExportTest, CancelFinishesTheFileUnderWayAndEndsWithoutSuccess) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  const std::int64_t anna = addPerson(project, QStringLiteral("Anna"));
  for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg"}) addPhoto(project, photo(QString::fromLatin1(name)), {anna});
  auto controller = makeController(project);
  // The callback runs inside the export, which makes it the one place where the test can act in
  // the middle of a run. Cancelling during the second resize lets p2 finish and keeps p3 from
  // starting.
  backend->onResize = [&] {
    EXPECT_TRUE(controller->exports().isRunning()) << "the close must see the export running";
    if (backend->resizeCalls.size() == 2) controller->cancelExport();
  };
  FcExportSettings scaled = settings();
  // A size limit sends each photo through resizing, and without it the callback above would not be
  // reached.
  scaled.maxSize = 1000;
  runPersonExport(*controller, scaled);

  EXPECT_EQ(filesBelow(exportRoot()), (QStringList{QStringLiteral("Anna/p1.jpg"), QStringLiteral("Anna/p2.jpg")}));
  EXPECT_EQ(lastEvent().message, QStringLiteral("已取消"));
  EXPECT_FALSE(lastEvent().isRunning);
  // A cancelled run falls back to progress 0 instead of keeping the share it had reached. It also
  // shows no bar and opens no folder.
  EXPECT_EQ(lastEvent().progress, 0);
  EXPECT_TRUE(view.bars.empty());
  EXPECT_TRUE(backend->openedFolders.empty());

  backend->onResize = nullptr;
  // The same controller is used again on purpose: a cancel request left over from the first run
  // would end this one early.
  runPersonExport(*controller, settingsFor(exportRoot() + QStringLiteral("2")));
  EXPECT_EQ(lastEvent().message, QStringLiteral("导出完成")) << "the next run starts with the flag clear";
}

TEST_F(FcPersonExportTest, RunsWithNothingToExportEndWithAWarning) {
  // Each case makes its project and may choose persons.
  std::vector<std::int64_t> chosen;
  struct Case {
    const char* what;
    // Kept as a function so that a case's rows are created only when its turn comes, not while the
    // table is being built.
    std::function<std::int64_t()> project;
    QString text;
  };
  const std::vector<Case> cases{
      {"only suspected persons",
       [&] {
         const std::int64_t p = addProject(QStringLiteral("s"));
         addPhoto(p, photo(QStringLiteral("s.jpg")), {addCluster(p, 1, true)});
         return p;
       },
       QStringLiteral("疑似分类中的人物不会参与导出")},
      {"no persons", [&] { return addProject(QStringLiteral("n")); }, QStringLiteral("没有人物可导出")},
      {"only a suspected person chosen",
       [&] {
         const std::int64_t p = addProject(QStringLiteral("c"));
         addPhoto(p, photo(QStringLiteral("c.jpg")), {addPerson(p, QStringLiteral("X"))});
         // The project does have a confirmed person, but the choice names only the suspected one.
         // The warning therefore depends on the chosen persons, not on all persons of the project.
         chosen = {addCluster(p, 1, true)};
         return p;
       },
       QStringLiteral("疑似分类中的人物不会参与导出")},
      {"only removed photos",
       [&] {
         const std::int64_t p = addProject(QStringLiteral("d"));
         addPhoto(p, photo(QStringLiteral("d.jpg")), {addPerson(p, QStringLiteral("D"))});
         // Removes the photos but keeps the person, so the run gets past the check for persons and
         // stops at the one for photos.
         exec(QStringLiteral("UPDATE fc_images SET is_deleted = 1 WHERE project_id = %1").arg(p));
         return p;
       },
       QStringLiteral("没有可导出的照片")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    progress.clear();
    view.bars.clear();
    // Must come before c.project(), because that call may fill chosen. Cleared any later, the case
    // would lose its choice and export all persons.
    chosen.clear();
    auto controller = makeController(c.project());
    FcExportSettings settingsOfCase = settings();
    // Read only after c.project() has run, for the same reason. An empty list stands for no
    // restriction.
    settingsOfCase.clusterIds = chosen;
    runPersonExport(*controller, settingsOfCase);
    expectEndedEarlyWith(c.text);
    // The cases share one root, so this also shows that no earlier case created it. A run without
    // anything to export leaves no empty folder behind.
    EXPECT_FALSE(QFileInfo::exists(exportRoot()));
    EXPECT_TRUE(backend->openedFolders.empty());
  }
}

TEST_F(FcPersonExportTest, AFailureEndsTheRunWithAnErrorAndNoSuccess) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  addPhoto(project, photo(QStringLiteral("p1.jpg")), {addPerson(project, QStringLiteral("Anna"))});
  // Puts a plain file where the export folder should be, so creating folders below that path has
  // to fail.
  QFile blocker(exportRoot());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  auto controller = makeController(project);
  runPersonExport(*controller, settings());

  // Only the prefix is fixed, since the rest carries the reason for the failure. The check on the
  // bar below then requires that both places show the same full text.
  EXPECT_TRUE(lastEvent().message.startsWith(QStringLiteral("导出失败: "))) << lastEvent().message.toStdString();
  EXPECT_FALSE(lastEvent().isRunning);
  ASSERT_EQ(view.bars.size(), 1U);
  EXPECT_EQ(view.bars[0].title, QStringLiteral("错误"));
  EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Error);
  EXPECT_EQ(view.bars[0].content, lastEvent().message);
  EXPECT_TRUE(backend->openedFolders.empty());
  EXPECT_TRUE(backend->trackedErrors.empty()) << "a file-system failure is not an engine failure";
}

TEST_F(FcPersonExportTest, APersonWhoseNameLeavesNothingGetsItsOwnFolderNotTheRoot) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  // An empty name, unlike the std::nullopt used for an unnamed person elsewhere. Both end in the
  // folder 人物 plus the id; joined to the root as it is, an empty name would give the root itself.
  const std::int64_t blank = addPerson(project, QString());
  addPhoto(project, photo(QStringLiteral("p1.jpg")), {blank});
  auto controller = makeController(project);
  runPersonExport(*controller, settings());
  EXPECT_EQ(filesBelow(exportRoot()), QStringList{QStringLiteral("人物%1/p1.jpg").arg(blank)});
}

}  // namespace
}  // namespace fc_export_test
