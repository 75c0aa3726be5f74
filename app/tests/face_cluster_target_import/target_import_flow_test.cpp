// Imports that find persons: the engine settings of each kind of photo, the photos kept and stored, the
// progress the dialog follows, the numbered persons with their reference faces, and a second import that
// replaces the first.
#include <gtest/gtest.h>

#include "data/face/face_feature.h"
#include "face_cluster_target_import/target_import_fixture.h"

namespace fc_target_import_test {
namespace {

TEST_F(TargetImportTest, EachKindOfPhotoRunsTheEngineWithItsSettingsOnThePhotosThatExist) {
  struct Case {
    const char* name;
    bool singlePersonPhotos;
    double similarity;
  };
  const Case cases[] = {{"single portraits", true, 0.9}, {"group photos", false, 0.55}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nextCase();
    // Ten photos, of which the third and the eighth are gone from disk.
    QStringList paths;
    QStringList kept;
    for (int i = 0; i < 10; ++i) {
      const QString name = QStringLiteral("%1_%2.jpg").arg(c.name).arg(i);
      const bool gone = i == 2 || i == 7;
      paths.append(gone ? missingPhoto(name) : photo(name, 100 + i, 200 + i, QByteArray(10 + i, 'x')));
      if (!gone) kept.append(paths.back());
    }
    auto importer = makeImporter();
    QCoro::Task<> importing = start(*importer, paths, c.singlePersonPhotos);
    const std::int64_t port = engineJob(kept, c.singlePersonPhotos, c.similarity);
    EXPECT_EQ(sizes->asked, kept) << "only photos on disk are measured, one after another";

    ASSERT_EQ(count(QStringLiteral("fc_target_person_images")), 8);
    for (int i = 0; i < 10; ++i) {
      if (i == 2 || i == 7) continue;
      SCOPED_TRACE(i);
      const QString where = QStringLiteral(" FROM fc_target_person_images WHERE path = '%1'").arg(paths[i]);
      EXPECT_EQ(queryInt(QStringLiteral("SELECT width") + where), 100 + i);
      EXPECT_EQ(queryInt(QStringLiteral("SELECT height") + where), 200 + i);
      EXPECT_EQ(queryInt(QStringLiteral("SELECT file_size") + where), 10 + i);
    }

    endJob(port);
    bridge::ClusterResult result;
    result.success = true;
    result.total_faces = 1;
    result.total_clusters = 1;
    result.image_results = {photoResult(kept[0], {face(10, 0.9F)}, {{0.5F}})};
    result.clusters = {group(0)};
    answerResult(result);
    await(std::move(importing));
    EXPECT_EQ(last(), (ReportedImport{1, QStringLiteral("完成！"), false}));
  }
}

TEST_F(TargetImportTest, ProgressRunsThroughTheStagesWithTheEngineShareScaledAndEndsOnce) {
  addEarlierTargetPerson(QStringLiteral("目标人物1"));
  const QString a = photo(QStringLiteral("a.jpg"));
  const QString b = photo(QStringLiteral("b.jpg"));
  auto importer = makeImporter();
  loadPage(*importer);
  ASSERT_EQ(importer->targetPersonCount(), 1);

  QCoro::Task<> importing = start(*importer, {a, b}, true);
  EXPECT_TRUE(importer->targetImport().isRunning());
  ASSERT_NE(shownDialog(), nullptr) << "the dialog opens before the import reports";
  const std::int64_t port = engineJob({a, b}, true, 0.9);
  sendProgress(port, 0.5, "正在检测人脸 1/2");
  sendProgress(port, 1.0, "正在归类");
  EXPECT_DOUBLE_EQ(importer->targetImport().progress(), 0.9);
  EXPECT_EQ(importer->targetImport().message(), QStringLiteral("正在归类"));
  endJob(port);

  bridge::ClusterResult result;
  result.success = true;
  result.total_faces = 3;
  result.total_clusters = 2;
  result.image_results = {photoResult(a, {face(10, 0.9F)}, {{1.5F, -2.0F}}),
                          photoResult(b, {face(20, 0.8F), face(30, 0.7F, true)}, {{0.25F}, {3.0F, 0.5F}})};
  // Faces are numbered across the photos: the first group's representative is b's second face.
  result.clusters = {group(2), group(0)};
  answerResult(result);
  await(std::move(importing));

  const std::vector<ReportedImport> expected{
      {0, QStringLiteral("准备开始..."), true},
      {0.05, QStringLiteral("正在清除旧数据..."), true},
      {0.1, QStringLiteral("正在保存照片信息..."), true},
      {0.2, QStringLiteral("正在检测和归类目标人物..."), true},
      {0.55, QStringLiteral("正在检测人脸 1/2"), true},
      {0.9, QStringLiteral("正在归类"), true},
      {0.9, QStringLiteral("正在保存目标人物..."), true},
      {1, QStringLiteral("完成！"), false},
  };
  ASSERT_EQ(reported.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(reported[i].progress, expected[i].progress, 1e-12);
    EXPECT_EQ(reported[i].message, expected[i].message);
    EXPECT_EQ(reported[i].isRunning, expected[i].isRunning);
  }
  EXPECT_FALSE(importer->targetImport().isRunning());
  EXPECT_FALSE(importer->importCancelled());
  EXPECT_EQ(importer->targetPersonCount(), 2) << "the page shows the new persons";
  EXPECT_EQ(shownDialog(), nullptr);
  EXPECT_EQ(completions, 1);
  ASSERT_EQ(view.bars.size(), 1U);
  EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Success);
  EXPECT_EQ(view.bars[0].title, QStringLiteral("成功"));
  EXPECT_EQ(view.bars[0].content, QStringLiteral("目标人物导入完成：2 个目标人物"));
  EXPECT_TRUE(stopCalls().empty());

  // The earlier person is gone; the new ones are numbered from 1, each with its group's representative.
  std::vector<TargetPersonModel> persons = storedPersons();
  ASSERT_EQ(persons.size(), 2U);
  std::ranges::sort(persons, {}, &TargetPersonModel::id);
  EXPECT_EQ(persons[0].name, QStringLiteral("目标人物1"));
  EXPECT_EQ(persons[1].name, QStringLiteral("目标人物2"));
  ASSERT_TRUE(persons[0].face && persons[0].image && persons[1].face && persons[1].image);
  EXPECT_EQ(persons[0].image->path, b);
  EXPECT_EQ(persons[0].face->x, 30.0);
  EXPECT_DOUBLE_EQ(persons[0].face->confidence.value_or(0), 0.7F);
  EXPECT_EQ(persons[0].face->landmarks.leftEyeX(), 1.0);
  EXPECT_EQ(persons[0].face->feature, QByteArray::fromHex("000040400000003f")) << "3.0 and 0.5, little-endian";
  EXPECT_EQ(persons[1].image->path, a);
  EXPECT_EQ(persons[1].face->x, 10.0);
  EXPECT_FALSE(persons[1].face->landmarks.leftEyeX().has_value());
  EXPECT_EQ(persons[1].face->feature, QByteArray::fromHex("0000c03f000000c0")) << "1.5 and -2.0, little-endian";
  EXPECT_EQ(count(QStringLiteral("fc_target_person_images")), 2) << "the earlier reference photo went too";
}

TEST_F(TargetImportTest, ASecondImportReplacesTheFirstAndNumbersItsPersonsFromOneAgain) {
  const QString a = photo(QStringLiteral("a.jpg"));
  const QString b = photo(QStringLiteral("b.jpg"));
  auto importer = makeImporter();
  // A group photo of three persons, then a portrait of one, then a group photo of two whose second
  // representative lies on a photo the engine answered for but that was not imported.
  struct Run {
    QStringList paths;
    bool singlePersonPhotos;
    double similarity;
    std::vector<bridge::ImageFaceResult> results;
    std::vector<bridge::FaceCluster> clusters;
    std::vector<QString> withFace;
  };
  const std::vector<Run> runs{
      {{a}, false, 0.55, {photoResult(a, {face(1, 0.9F), face(2, 0.9F), face(3, 0.9F)}, {{1}, {2}, {3}})},
       {group(0), group(1), group(2)}, {"目标人物1", "目标人物2", "目标人物3"}},
      {{b}, true, 0.9, {photoResult(b, {face(4, 0.9F)}, {{4}})}, {group(0)}, {"目标人物1"}},
      {{a}, false, 0.55,
       {photoResult(a, {face(5, 0.9F)}, {{5}}), photoResult(QStringLiteral("/elsewhere.jpg"), {face(6, 0.9F)}, {{6}})},
       {group(0), group(1)}, {"目标人物1"}},
  };
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    const Run& run = runs[i];
    nextCase();
    QCoro::Task<> importing = start(*importer, run.paths, run.singlePersonPhotos);
    endJob(engineJob(run.paths, run.singlePersonPhotos, run.similarity));
    bridge::ClusterResult result;
    result.success = true;
    result.total_faces = run.clusters.size();
    result.total_clusters = run.clusters.size();
    result.image_results = run.results;
    result.clusters = run.clusters;
    answerResult(result);
    await(std::move(importing));

    EXPECT_EQ(importer->targetPersonCount(), static_cast<std::int64_t>(run.clusters.size()));
    std::vector<QString> names;
    for (const TargetPersonModel& person : storedPersons()) names.push_back(person.name.value_or(QString()));
    std::ranges::sort(names);
    EXPECT_EQ(names, run.withFace);
    EXPECT_EQ(count(QStringLiteral("fc_target_person_images")), 1) << "only this import's reference photo";
  }
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM fc_target_persons ORDER BY id DESC LIMIT 1")),
            QStringLiteral("目标人物2")) << "the person whose face is not on an imported photo still counts";
}

}  // namespace
}  // namespace fc_target_import_test
