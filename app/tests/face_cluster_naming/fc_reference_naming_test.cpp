// Naming persons after reference photos: the face job per photo, the pairing at 0.5 from the most similar
// pair down, names from file names, recognised text or given names, and the named covers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QWidget>

#include <cmath>

#include "face_cluster_naming/fc_naming_fixture.h"

namespace fc_naming_test {
namespace {

// Two unit vectors at right angles: a face equal to one has similarity 1 with it and 0 with the
// other, so a test can aim a photo at exactly one person.
const std::vector<float> kE1{1, 0, 0, 0};
const std::vector<float> kE2{0, 1, 0, 0};

// Adds one starter for each way into reference naming: a list of photo paths whose names come from
// file names or recognised text, and a list of photos that already carry names.
class ReferenceNamingTest : public NamingTest {
 protected:
  // Runs the file-name or text mode over the given photos; the page is a live widget.
  void runReferences(const QStringList& paths, bool namesByOcr, bool fastOcr = false) {
    auto controller = makeNamingController();
    QWidget page;
    drive(controller->referenceNaming().start(flowPage(&page, *controller), paths, namesByOcr, fastOcr));
    EXPECT_FALSE(controller->referenceNaming().isRunning());
  }
  // The list is taken by value and moved on into the run, so a caller can pass a braced list
  // directly.
  void runAssist(std::vector<FcNamedReferenceImage> references) {
    auto controller = makeNamingController();
    QWidget page;
    drive(controller->referenceNaming().startWithNames(flowPage(&page, *controller), std::move(references)));
  }
};

// Both photos are most like A, so choosing the best person for each photo separately would name A
// twice. Going through the pairs from the top, 0.8 gives the first photo to A, 0.7 is skipped
// because A is taken, and 0.65 gives the second photo to B.
TEST_F(ReferenceNamingTest, FileNamesNameTheMostSimilarPersonsOneEachWithCopiedCovers) {
  const std::int64_t a = addCluster(projectId, 2);
  const std::int64_t b = addCluster(projectId, 1);
  addPersonFace(a, kE1);
  addPersonFace(b, kE2);
  ASSERT_TRUE(QDir().mkpath(namedCoversFolder()));
  QFile stale(namedCoversFolder() + QStringLiteral("/9_旧.jpg"));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  const QString first = referencePhoto(QStringLiteral("张三.jpg"));
  const QString second = referencePhoto(QStringLiteral("张三 (2).JPG"));
  // Both resemble A best (0.8 and 0.7), B less (0.6 and 0.65).
  const float z = std::sqrt(1.0F - 0.49F - 0.4225F);
  // A face is given as confidence, size and feature. Both faces here have the same confidence and
  // size, so the feature alone decides.
  facesOnPhoto[first.toStdString()] = {{0.9F, 100, {0.8F, 0.6F, 0, 0}}};
  facesOnPhoto[second.toStdString()] = {{0.9F, 100, {0.7F, 0.65F, z, 0}}};

  // The blanks around the first path must be trimmed, and the second path has an upper-case
  // extension that must be accepted.
  runReferences({QStringLiteral("  ") + first + QStringLiteral(" "), second}, false);

  EXPECT_EQ(nameOf(a), QStringLiteral("张三"));
  EXPECT_EQ(nameOf(b), QStringLiteral("张三 (2)"));
  const QString coverA = namedCoversFolder() + QStringLiteral("/%1_张三.jpg").arg(a);
  // The person keeps the name with its space, while the file name gets an underscore in its place
  // and a lower-case extension.
  const QString coverB = namedCoversFolder() + QStringLiteral("/%1_张三_(2).jpg").arg(b);
  EXPECT_EQ(coverOf(a), coverA);
  EXPECT_EQ(coverOf(b), coverB);
  EXPECT_TRUE(QFile::exists(coverA));
  EXPECT_TRUE(QFile::exists(coverB));
  EXPECT_FALSE(stale.exists()) << "the covers of an earlier run are deleted";
  EXPECT_EQ(fileNameFlag(), 1);
  EXPECT_TRUE(packCalls.empty()) << "names from file names need no text recognition";
  EXPECT_EQ(messages(), (QStringList{"检测人脸 1/2", "检测人脸 2/2", "完成（匹配 2 个人物）"}));
  const FcOcrAutoNameProgressEvent last = lastEventOnly();
  EXPECT_EQ(last.current, 2);
  EXPECT_EQ(last.total, 2);
  EXPECT_EQ(eventLog.mid(eventLog.size() - 2), (QStringList{"fc_clusters_updated", "fc_project_updated"}));
  ASSERT_EQ(view.bars.size(), 1U);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("文件名命名完成：2 个"));
  // One single-photo job per reference, with the reference job's settings.
  ASSERT_EQ(faceJobs.size(), 2U);
  for (const FaceJobCall& job : faceJobs) {
    EXPECT_EQ(job.paths.size(), 1U);
    // This is the setting passed to the face job. It is separate from the 0.5 that a pair of
    // reference and person has to reach.
    EXPECT_EQ(job.threshold, 0.9);
    EXPECT_TRUE(job.singlePersonPhotos);
    EXPECT_EQ(job.wholeImage, true);
    EXPECT_EQ(job.quality, 0.0F);
    // The settings from here on must stay unset in the request, which is different from sending a
    // value such as zero or false.
    EXPECT_EQ(job.saliency, std::nullopt);
    EXPECT_EQ(job.saliencyThreshold, std::nullopt);
    EXPECT_EQ(job.scoreThreshold, std::nullopt);
    EXPECT_EQ(job.skipClustering, std::nullopt);
  }
  EXPECT_EQ(faceJobs[0].paths[0], first.toStdString());
}

// Covers both sides of the limit and a feature that cannot be compared.
TEST_F(ReferenceNamingTest, OnlyASimilarityOfAtLeastOneHalfNamesAPerson) {
  struct Case {
    const char* label;
    std::vector<float> embedding;
    bool named;
  };
  const float justBelow = std::sqrt(1.0F - 0.49F * 0.49F);
  // The first vector has length 1 and similarity 0.49. The second has length 2 and a product of 1
  // with the person's feature, so 1 / 2 is exactly 0.5 with no rounding, and the limit itself
  // counts as a match. The third has three entries against four and must not match, although the
  // entries they share are equal.
  const std::vector<Case> cases{{"0.49", {0.49F, 0, justBelow, 0}, false},
                                {"exactly 0.5", {1, 1, 1, 1}, true},
                                {"another length", {1, 0, 0}, false}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new project leaves the persons of earlier cases out, so a photo cannot be paired with one
    // of them.
    projectId = addProject(QStringLiteral("阈值"), projectFolder);
    progress.clear();
    const std::int64_t person = addPerson();
    addPersonFace(person, kE1);
    const QString photo = referencePhoto(QStringLiteral("阈值%1.png").arg(++number));
    facesOnPhoto[photo.toStdString()] = {{0.9F, 100, c.embedding}};
    runReferences({photo}, false);
    EXPECT_EQ(nameOf(person).has_value(), c.named);
    // A run without a match still ends as completed, with a count of 0, and not as an error.
    EXPECT_EQ(lastEventOnly().message, QStringLiteral("完成（匹配 %1 个人物）").arg(c.named ? 1 : 0));
  }
}

TEST_F(ReferenceNamingTest, RecognisedTextModeHoldsTheTextPackForTheRunAndCopiesNoCover) {
  // Set beforehand so that the later check for 0 shows this mode clearing the mark, where
  // file-name mode sets it.
  exec(QStringLiteral("UPDATE fc_projects SET is_file_name_auto_named = 1 WHERE id = %1").arg(projectId));
  const std::int64_t person = addPerson();
  addPersonFace(person, kE1);
  // The file name would itself be a possible name, so the result shows that the recognised text is
  // used instead of it.
  const QString photo = referencePhoto(QStringLiteral("IMG_0001.jpg"));
  facesOnPhoto[photo.toStdString()] = {{0.9F, 100, kE1}};
  recognisedText[photo.toStdString()] = {QStringLiteral("姓名：李雷")};

  runReferences({photo}, true, true);

  EXPECT_EQ(nameOf(person), QStringLiteral("李雷"));
  EXPECT_EQ(coverOf(person), std::nullopt);
  EXPECT_FALSE(QDir(namedCoversFolder()).exists());
  EXPECT_EQ(fileNameFlag(), 0);
  EXPECT_EQ(packCalls, (std::vector<QString>{"ensure:ocr", "release:ocr"}));
  // The text pack is prepared before the first photo goes to face detection.
  EXPECT_EQ(messages(), (QStringList{"正在初始化 OCR...", "检测人脸 1/1", "完成（匹配 1 个人物）"}));
  ASSERT_EQ(view.bars.size(), 1U);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("OCR 命名完成：1 个"));
}

// One photo serves both modes, and its two faces point at different persons, so the person who
// gets named tells which face was picked.
TEST_F(ReferenceNamingTest, FileNameModeTakesTheSurestFaceAndAssistModeTheLargest) {
  const std::int64_t a = addCluster(projectId, 2);
  const std::int64_t b = addCluster(projectId, 1);
  addPersonFace(a, kE1);
  addPersonFace(b, kE2);
  const QString photo = referencePhoto(QStringLiteral("王芳.jpg"));
  // A sure small face of B and a less sure large face of A.
  facesOnPhoto[photo.toStdString()] = {{0.99F, 10, kE2}, {0.5F, 400, kE1}};

  runReferences({photo}, false);
  EXPECT_EQ(nameOf(b), QStringLiteral("王芳"));
  EXPECT_EQ(nameOf(a), std::nullopt);

  // Clears the events so that the checks below see the second run alone. The bars are not cleared,
  // which is why the last one is read.
  progress.clear();
  // Of three references one is left: its name is trimmed to 李娜, while the blank name and the
  // missing file are dropped before counting.
  runAssist({{photo, QStringLiteral(" 李娜 ")}, {photo, QStringLiteral("  ")}, {QStringLiteral("/nowhere.jpg"), QStringLiteral("丁")}});
  EXPECT_EQ(nameOf(a), QStringLiteral("李娜"));
  EXPECT_EQ(coverOf(a), namedCoversFolder() + QStringLiteral("/%1_李娜.jpg").arg(a));
  EXPECT_EQ(coverOf(b), std::nullopt) << "every run starts by clearing the named covers";
  EXPECT_EQ(lastEventOnly().total, 1) << "only the reference with a name and a file counts";
  EXPECT_EQ(view.bars.back().content, QStringLiteral("协助命名（头像匹配）：1 个"));
}

// The cover is the first choice for a person's feature, but an empty one cannot be compared. Of
// the other two faces the one with confidence 0.8 equals the photo's, while the one with 0.3 has
// similarity 0 to it and would leave the person unnamed.
TEST_F(ReferenceNamingTest, ACoverFaceWithoutFeatureGivesWayToThePersonsMostConfidentFace) {
  const std::int64_t person = addPerson();
  addPersonFace(person, {}, 0.1);  // the cover, with an empty feature
  addPersonFace(person, kE2, 0.3, false);
  addPersonFace(person, kE1, 0.8, false);
  // A person without any face must be passed over and must not stop the others from being matched.
  const std::int64_t faceless = addPerson();
  (void)faceless;
  const QString photo = referencePhoto(QStringLiteral("赵六.jpg"));
  facesOnPhoto[photo.toStdString()] = {{0.9F, 100, kE1}};

  runReferences({photo}, false);
  EXPECT_EQ(nameOf(person), QStringLiteral("赵六"));
}

// Goes through the early endings in the order a run meets them: no usable photo, no person with a
// feature, no usable reference.
TEST_F(ReferenceNamingTest, RunsEndEarlyWithoutUsableReferencesOrPersons) {
  const QString gif = referencePhoto(QStringLiteral("动图.gif"));
  // A folder named like a picture, so a test of the extension alone would let it through.
  ASSERT_TRUE(QDir(photoDir.path()).mkdir(QStringLiteral("folder.jpg")));
  const QString folder = photoDir.filePath(QStringLiteral("folder.jpg"));

  // An empty path, a type that is not accepted, a folder and a missing file: each is dropped, and
  // with none left no face job is started.
  runReferences({QString(), gif, folder, QStringLiteral("/missing/a.jpg")}, false);
  ASSERT_EQ(view.bars.size(), 1U);
  EXPECT_EQ(view.bars[0].title, QStringLiteral("提示"));
  EXPECT_EQ(view.bars[0].content, QStringLiteral("没有有效的图片文件"));
  EXPECT_EQ(lastEventOnly().message, QStringLiteral("没有有效的图片文件"));
  EXPECT_EQ(fileNameFlag(), 1) << "the readiness test passed, so the marks were set";
  EXPECT_TRUE(faceJobs.empty());

  progress.clear();
  runAssist({{gif, QStringLiteral("甲")}});
  EXPECT_EQ(view.bars.back().content, QStringLiteral("没有有效的参考图片"));
  EXPECT_EQ(lastEventOnly().message, QStringLiteral("没有有效的参考图片"));

  // Persons without any face feature (clustering has not run).
  progress.clear();
  // Emptied so that the check for a missing refresh below is about this run alone.
  eventLog.clear();
  addPerson();
  const QString photo = referencePhoto(QStringLiteral("钱七.jpg"));
  runReferences({photo}, false);
  EXPECT_EQ(lastEventOnly().message, QStringLiteral("没有可匹配的人物（需先完成分片）"));
  EXPECT_TRUE(faceJobs.empty());
  EXPECT_FALSE(eventLog.contains(QStringLiteral("fc_clusters_updated")));

  // A photo without a face or without a name makes no reference.
  progress.clear();
  // With a usable feature in the project the run now gets past the previous ending. The photo has
  // no entry in facesOnPhoto, so its face job finds no face.
  const std::int64_t person = addPerson();
  addPersonFace(person, kE1);
  runReferences({photo}, false);
  EXPECT_EQ(lastEventOnly().message, QStringLiteral("没有可用的参考图（需检测到人脸且名字有效）"));
  // Unlike the earlier endings, this one comes after a face job has run and does send the refresh.
  EXPECT_EQ(eventLog.mid(eventLog.size() - 2), (QStringList{"fc_clusters_updated", "fc_project_updated"}));
}

// All ten photos match the person, and two are fully processed before the cancel. That nobody is
// named shows that pairing waits until the photos are done.
TEST_F(ReferenceNamingTest, CancellingDuringTheThirdOfTenPhotosNamesNobodyAndRefreshes) {
  const std::int64_t person = addPerson();
  addPersonFace(person, kE1);
  QStringList paths;
  for (int i = 1; i <= 10; ++i) {
    paths << referencePhoto(QStringLiteral("人%1.jpg").arg(i));
    facesOnPhoto[paths.back().toStdString()] = {{0.9F, 100, kE1}};
  }
  auto controller = makeNamingController();
  onCall = [&](FunctionId function, const std::string& path) {
    // Index 2 is the third photo. The cancel comes while its job is being started, so the job is
    // already counted among the calls.
    if (function == FunctionId::batch_process_with_progress && path == paths[2].toStdString()) {
      controller->cancelOcrAutoNaming();
    }
  };
  QWidget page;
  drive(controller->referenceNaming().start(flowPage(&page, *controller), paths, false));

  EXPECT_EQ(nameOf(person), std::nullopt);
  const FcOcrAutoNameProgressEvent last = lastEventOnly();
  EXPECT_EQ(last.message, QStringLiteral("已取消"));
  EXPECT_EQ(last.current, 2);
  EXPECT_EQ(last.total, 10);
  // Three jobs were started but just two results fetched: the result of the cancelled job is not
  // collected, and the count stays at 2.
  EXPECT_EQ(faceJobs.size(), 3U);
  EXPECT_EQ(callsOf(FunctionId::get_last_cluster_result), 2);
  // Once for the cancel, and again when the job's next item finds it cancelled: a job that began after the
  // first stop request would otherwise run on.
  EXPECT_EQ(callsOf(FunctionId::cancel_all_face_tasks), 2);
  EXPECT_EQ(eventLog.mid(eventLog.size() - 2), (QStringList{"fc_clusters_updated", "fc_project_updated"}));
  EXPECT_TRUE(view.bars.empty());
}

}  // namespace
}  // namespace fc_naming_test
