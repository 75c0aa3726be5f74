// The face restoration and super resolution services against a scripted engine: which folders their checks
// cover and in what order the missing files come back, the models each load installs (again on every call, the
// first failure ending it), the arguments of the restoration calls, the progress fractions of an enlargement
// and the failure its marked outcome carries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "bridge_client/engine_exceptions.h"
#include "run_until_done.h"
#include "service/ai_model/models.h"
#include "service/native/face_restoration_service.h"
#include "service/native/single_model_engine.h"
#include "service/native/super_resolution_service.h"
#include "single_model_service/scripted_single_model_engine.h"

namespace {

using test_support::runUntilDone;
using single_model_test::ScriptedSingleModelEngine;

// Expected addresses come from Models::modelUrl itself, so a test states just the path below the
// model folder and does not depend on where the models are hosted.
QString urlOf(const char* relativePath) { return Models::modelUrl(QString::fromLatin1(relativePath)); }
QString downloadedPathOf(const char* relativePath) { return QStringLiteral("/data/models/") + relativePath; }

// Builds the expected result of a check: the file's address is the key and its downloaded place
// the value, so "codeformer/codeformer.onnx" is paired with
// "/data/models/codeformer/codeformer.onnx".
MissingModelFiles missingOf(std::initializer_list<const char*> relativePaths) {
  MissingModelFiles missing;
  for (const char* path : relativePaths) missing.insert(urlOf(path), downloadedPathOf(path));
  return missing;
}

// Gives the lines the scripted engine should record for a series of loads, in the order listed.
// The two-argument arg() fills both %2 places in a single pass, so {"face_parsing", "a.onnx"}
// becomes "load face_parsing /models/a.onnx a.onnx".
QStringList loadsOf(std::initializer_list<std::pair<const char*, const char*>> models) {
  QStringList loads;
  for (const auto& [id, path] : models) {
    loads.append(QStringLiteral("load %1 /models/%2 %2").arg(QString::fromLatin1(id), QString::fromLatin1(path)));
  }
  return loads;
}

class SingleModelServicesTest : public ::testing::Test {
 protected:
  // Each of the three folders lacks exactly one file, so a folder that a check skips or visits out
  // of turn shows in the result as well as in the recorded folders.
  void everyFaceFolderMissesOneFile() {
    engine.missingByFolder[QStringLiteral("codeformer")] = missingOf({"codeformer/codeformer.onnx"});
    engine.missingByFolder[QStringLiteral("antelopev2")] = missingOf({"antelopev2/2d106det_fp16.onnx"});
    engine.missingByFolder[QStringLiteral("face_parsing")] = missingOf({"face_parsing/face_parser_fp16.onnx"});
  }

  // Both services are built from this engine, and members are initialised in the order of
  // declaration, so it has to stay above them. Sharing one engine also puts the calls of both
  // services into one record.
  ScriptedSingleModelEngine engine;
  FaceRestorationService faces{engine};
  SuperResolutionService enlarger{engine};
};

TEST_F(SingleModelServicesTest, TheFaceCheckCoversFaceParsingOnlyWhenPastingByFaceShapeAndListsItLast) {
  everyFaceFolderMissesOneFile();
  // The scripted engine has a missing face_parsing file ready here too; its absence from the
  // result shows that the folder was not asked about, not that it was complete.
  const ModelCheckResult withoutParsing = runUntilDone(faces.checkFaceRestorationModels(false));
  EXPECT_EQ(engine.checkedFolders, (QStringList{QStringLiteral("codeformer"), QStringLiteral("antelopev2")}));
  EXPECT_EQ(withoutParsing.missingFiles, missingOf({"codeformer/codeformer.onnx", "antelopev2/2d106det_fp16.onnx"}));

  // The engine keeps adding to these records, so without clearing them the second check would be
  // compared with five folders instead of its own three.
  engine.checkedFolders.clear();
  engine.checkedUrls.clear();
  const ModelCheckResult withParsing = runUntilDone(faces.checkFaceRestorationModels(true));
  EXPECT_EQ(engine.checkedFolders, (QStringList{QStringLiteral("codeformer"), QStringLiteral("antelopev2"),
                                                QStringLiteral("face_parsing")}));
  // One list of addresses is recorded per folder, so this ties each folder to its own model list
  // and not just to its name.
  EXPECT_EQ(engine.checkedUrls, (QList<QStringList>{Models::codeFormer(), Models::antelopeV2(), Models::faceParsing()}));
  EXPECT_EQ(withParsing.missingFiles, missingOf({"codeformer/codeformer.onnx", "antelopev2/2d106det_fp16.onnx",
                                                 "face_parsing/face_parser_fp16.onnx"}));
  EXPECT_FALSE(withParsing.allPresent());
}

TEST_F(SingleModelServicesTest, OnlyAMissingFaceParsingFileLeavesTheCheckCompleteWithoutPasting) {
  // With only this folder incomplete, the two answers can differ through the flag alone: false
  // passes over the gap, true finds it.
  engine.missingByFolder[QStringLiteral("face_parsing")] = missingOf({"face_parsing/face_parser_fp16.onnx"});
  EXPECT_TRUE(runUntilDone(faces.checkFaceRestorationModels(false)).allPresent());
  EXPECT_FALSE(runUntilDone(faces.checkFaceRestorationModels(true)).allPresent());
}

TEST_F(SingleModelServicesTest, AnAntelopeFileTheLoadNeverUsesStillMakesTheFaceCheckIncomplete) {
  for (const char* unused : {"antelopev2/glintr100_fp16.onnx", "antelopev2/face_qa_fp16.onnx"}) {
    SCOPED_TRACE(unused);
    // The assignment replaces the entry of the previous round, so each file is tested as the only
    // one missing. Neither file appears among the loads expected further down, yet the check has
    // to report it.
    engine.missingByFolder[QStringLiteral("antelopev2")] = missingOf({unused});
    const ModelCheckResult result = runUntilDone(faces.checkFaceRestorationModels(false));
    EXPECT_FALSE(result.allPresent());
    EXPECT_EQ(result.missingFiles, missingOf({unused}));
  }
}

TEST_F(SingleModelServicesTest, NothingMissingInAnyFolderMakesEveryCheckComplete) {
  // No folder has an entry in missingByFolder in this test, which the scripted engine answers with
  // an empty result.
  EXPECT_TRUE(runUntilDone(faces.checkFaceRestorationModels(true)).allPresent());
  const ModelCheckResult enlarging = runUntilDone(enlarger.checkRealEsrGanModels());
  EXPECT_TRUE(enlarging.allPresent());
  EXPECT_TRUE(enlarging.missingFiles.isEmpty());
  // The face check recorded its address lists first, so the enlarging check's list is the last
  // one.
  EXPECT_EQ(engine.checkedUrls.back(), Models::realEsrGan());
}

TEST_F(SingleModelServicesTest, TheSuperResolutionCheckNeedsBothScales) {
  for (const char* missingFile : {"real_esrgan/RealESRGAN_x2.onnx", "real_esrgan/RealESRGAN_x4.onnx"}) {
    SCOPED_TRACE(missingFile);
    // Leaves one scale's file missing at a time. The check takes no scale, so either file alone
    // has to make it incomplete, even though a load uses just one of them.
    engine.missingByFolder[QStringLiteral("real_esrgan")] = missingOf({missingFile});
    const ModelCheckResult result = runUntilDone(enlarger.checkRealEsrGanModels());
    EXPECT_EQ(engine.checkedFolders.back(), QStringLiteral("real_esrgan"));
    EXPECT_EQ(result.missingFiles, missingOf({missingFile}));
  }
}

TEST_F(SingleModelServicesTest, TheFaceLoadInstallsItsModelsInOrderOnEveryCall) {
  // The two antelopev2 models come before the restoration model, and the comparison below is of
  // whole lists, so a changed order fails just as a left-out load does.
  const QStringList base = loadsOf({{"face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx"},
                                    {"landmark_106", "antelopev2/2d106det_fp16.onnx"},
                                    {"face_restoration", "codeformer/codeformer.onnx"}});
  runUntilDone(faces.ensureModelLoaded(false));
  EXPECT_EQ(engine.calls, base);

  engine.calls.clear();
  // The record is not cleared between these two calls. The expected seven lines, three plus one
  // and then three, show that the second call installs everything again and that face_parsing is
  // added only by the call that asks for it.
  runUntilDone(faces.ensureModelLoaded(true));
  runUntilDone(faces.ensureModelLoaded(false));
  const QStringList parsing = loadsOf({{"face_parsing", "face_parsing/face_parser_fp16.onnx"}});
  EXPECT_EQ(engine.calls, base + parsing + base);
}

TEST_F(SingleModelServicesTest, TheFirstFailedFaceLoadEndsTheCallWithItsError) {
  // The second of four loads fails. The failed attempt is itself recorded, so two lines are
  // expected; a third would mean that the call went on to face_restoration after the error.
  engine.failingModelId = QStringLiteral("landmark_106");
  EXPECT_THROW(runUntilDone(faces.ensureModelLoaded(true)), std::runtime_error);
  EXPECT_EQ(engine.calls, loadsOf({{"face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx"},
                                   {"landmark_106", "antelopev2/2d106det_fp16.onnx"}}));
}

TEST_F(SingleModelServicesTest, TheSuperResolutionLoadTakesTheX2FileOnlyForAScaleOfTwo) {
  // Scales 3 and 1 have no file of their own and fall to the x4 file, as 4 does. Only an exact 2
  // selects the x2 file.
  const std::vector<std::pair<int, const char*>> cases{{2, "real_esrgan/RealESRGAN_x2.onnx"},
                                                       {3, "real_esrgan/RealESRGAN_x4.onnx"},
                                                       {4, "real_esrgan/RealESRGAN_x4.onnx"},
                                                       {1, "real_esrgan/RealESRGAN_x4.onnx"}};
  for (const auto& [scale, file] : cases) {
    SCOPED_TRACE(scale);
    engine.calls.clear();
    // The same scale is loaded twice on purpose: the list must hold the load line twice, so a
    // service that remembered its last scale and skipped the second load would fail.
    runUntilDone(enlarger.ensureModelLoaded(scale));
    runUntilDone(enlarger.ensureModelLoaded(scale));
    const QStringList once = loadsOf({{"super_resolution", file}});
    EXPECT_EQ(engine.calls, once + once);
  }
}

TEST_F(SingleModelServicesTest, TheRestorationCallsPassTheirOptionsInTheEngineOrder) {
  // The length is given because the bytes contain zeros; without it QByteArray would end at the
  // first zero and keep one byte of the twelve.
  engine.previewAnswer = QByteArray("\x01\x00\x00\x00\x01\x00\x00\x00\x10\x20\x30\xff", 12);
  const QByteArray preview =
      runUntilDone(faces.restoreFacePreview(QStringLiteral("/p/a.jpg"), 4000u, true, false, 0.3));
  EXPECT_EQ(preview, engine.previewAnswer);
  // The two flags have opposite values here and are reversed in the next preview, so exchanging
  // them on the way to the engine cannot go unnoticed.
  EXPECT_EQ(engine.calls.back(), QStringLiteral("preview /p/a.jpg centre=1 paste=0 max=4000"));
  // Compared as floats: the service is handed the double 0.3, which is not exactly equal to 0.3f,
  // so a plain equality in double would fail.
  EXPECT_FLOAT_EQ(engine.lastFidelity, 0.3f);

  // Without a size limit the engine must be told that there is none, recorded as "max=none",
  // rather than be given a number such as 0.
  runUntilDone(faces.restoreFacePreview(QStringLiteral("/p/b.jpg"), std::nullopt, false, true, 0.5));
  EXPECT_EQ(engine.calls.back(), QStringLiteral("preview /p/b.jpg centre=0 paste=1 max=none"));

  // Source and destination are both strings and are separated by a flag in the service's
  // parameters, so the recorded arrow checks that they arrive the right way round. The non-ASCII
  // folder name must come through unchanged.
  const QString answer = runUntilDone(
      faces.restoreFaceImage(QStringLiteral("/p/a.jpg"), false, QStringLiteral("/o/超清结果/a.jpg"), true, 0.8));
  EXPECT_EQ(answer, QStringLiteral("Face restoration completed"));
  EXPECT_EQ(engine.calls.back(), QStringLiteral("restore /p/a.jpg -> /o/超清结果/a.jpg centre=0 paste=1"));
  EXPECT_FLOAT_EQ(engine.lastFidelity, 0.8f);
}

TEST_F(SingleModelServicesTest, EachServiceReleasesOnlyItsOwnModel) {
  EXPECT_EQ(runUntilDone(faces.releaseEngine()), QStringLiteral("已释放人脸修复模型"));
  // The whole record is compared, so releasing the restoration model must not release the
  // detection, landmark or parsing models along with it.
  EXPECT_EQ(engine.calls, (QStringList{QStringLiteral("release face_restoration")}));
  EXPECT_EQ(runUntilDone(enlarger.releaseEngine()), QStringLiteral("已释放超分模型"));
  EXPECT_EQ(engine.calls.back(), QStringLiteral("release super_resolution"));
}

TEST(SuperResolutionProgressFraction, ReadsPercentagesAndClampsToTheUnitRange) {
  // Values above 1 are read as percentages and the result is kept within 0 to 1: 50 becomes 0.5,
  // while 150 becomes 1.5 and is cut to 1. Exactly 1.0 still counts as a fraction, giving 1 and
  // not 0.01. A negative value gives 0 and NaN gives 1.
  const std::vector<std::pair<double, double>> cases{{0.5, 0.5},  {50, 0.5}, {150, 1.0}, {-1, 0.0}, {1.0, 1.0},
                                                     {0.0, 0.0},  {0.96, 0.96},
                                                     {std::numeric_limits<double>::quiet_NaN(), 1.0}};
  for (const auto& [progress, fraction] : cases) {
    SCOPED_TRACE(progress);
    EXPECT_DOUBLE_EQ(superResolutionProgressFraction(progress), fraction);
  }
}

TEST_F(SingleModelServicesTest, AnEnlargementReportsEachItemAsAFractionWithItsMessageThenTakesTheOutcome) {
  // Mixes fractions and percentages in one stream, so every item has to be converted by itself:
  // 0.5 and 50 must both reach the callback as 0.5.
  for (const auto& [progress, message] : std::vector<std::pair<double, const char*>>{
           {0.5, "正在超分"}, {50, "超分中"}, {150, "正在保存"}, {-1, "完成"}}) {
    engine.progressItems.push_back({.stage = "super_resolution", .progress = progress, .message = message});
  }
  std::vector<std::pair<double, QString>> seen;
  const std::optional<QString> answer = runUntilDone(enlarger.superResolveImage(
      QStringLiteral("/p/a.jpg"), [&seen](double fraction, const QString& message) { seen.emplace_back(fraction, message); },
      QStringLiteral("/o/超分结果/a.jpg"), 4));
  EXPECT_EQ(answer, QStringLiteral("Super resolution completed"));
  const std::vector<std::pair<double, QString>> expected{{0.5, QStringLiteral("正在超分")},
                                                         {0.5, QStringLiteral("超分中")},
                                                         {1.0, QStringLiteral("正在保存")},
                                                         {0.0, QStringLiteral("完成")}};
  // Items are neither merged nor sorted: the equal fractions stay two reports, and the last one
  // falls from 1.0 back to 0.0.
  EXPECT_EQ(seen, expected);
  // The outcome is fetched by a separate call after the stream has ended, hence "take" as the
  // second line.
  EXPECT_EQ(engine.calls, (QStringList{QStringLiteral("enlarge /p/a.jpg -> /o/超分结果/a.jpg x4"), QStringLiteral("take")}));
}

TEST_F(SingleModelServicesTest, OnlyAnOutcomeThatBeginsWithTheMarkerFailsTheEnlargement) {
  const QString marker = QString::fromLatin1(kSuperResolutionErrorMarker);
  // The marker is 29 visible characters and a closing line feed. The second success text below
  // relies on this, as it has the visible part but not the line feed.
  ASSERT_EQ(marker.size(), 30);
  engine.outcome = marker + QStringLiteral("超分模型未加载");
  // EXPECT_THROW would not give access to the message, so the exception is caught by hand, and
  // ADD_FAILURE covers the case where nothing is thrown. The message must be the text after the
  // marker, with the marker cut off.
  try {
    runUntilDone(enlarger.superResolveImage(QStringLiteral("/p/a.jpg"), {}, QStringLiteral("/o/a.jpg"), 2));
    ADD_FAILURE() << "a marked outcome was taken as success";
  } catch (const EngineCallException& error) {
    EXPECT_EQ(error.message(), QStringLiteral("超分模型未加载"));
  }

  // Near misses that must be returned whole as ordinary answers: one has the full marker but not
  // at the start, the other starts like it but lacks the line feed.
  for (const QString& success : {QStringLiteral("done ") + marker + QStringLiteral("x"),
                                 QStringLiteral("__vx_super_resolution_error__ without its line feed")}) {
    SCOPED_TRACE(success.toStdString());
    engine.outcome = success;
    EXPECT_EQ(runUntilDone(enlarger.superResolveImage(QStringLiteral("/p/a.jpg"), {}, QStringLiteral("/o/a.jpg"), 2)),
              success);
  }
}

TEST_F(SingleModelServicesTest, AStoppedEnlargementAnswersNoneAndTakesNoOutcome) {
  // Stopped while the engine works, and stopped before the call starts.
  for (const bool stopFirst : {false, true}) {
    SCOPED_TRACE(stopFirst);
    engine.calls.clear();
    // Nothing opens this gate, so the engine's work can end only through the stop. Each round
    // needs a fresh one, as it does a fresh stop object.
    engine.enlargeGate = std::make_shared<SharedCompletion>();
    const auto stop = std::make_shared<EngineStreamStop>();
    if (stopFirst) stop->stop();
    QCoro::Task<std::optional<QString>> enlarging =
        enlarger.superResolveImage(QStringLiteral("/p/a.jpg"), {}, QStringLiteral("/o/a.jpg"), 2, stop);
    if (!stopFirst) stop->stop();
    EXPECT_EQ(runUntilDone(std::move(enlarging)), std::nullopt);
    // Both rounds expect the same record: even a stop made beforehand lets the call reach the
    // engine, which is then told to stop. A "take" here would mean that an outcome was fetched for
    // work that never finished.
    EXPECT_EQ(engine.calls, (QStringList{QStringLiteral("enlarge /p/a.jpg -> /o/a.jpg x2"), QStringLiteral("stop")}));
  }
}

TEST_F(SingleModelServicesTest, AStreamErrorPassesOnAndTakesNoOutcome) {
  engine.streamFails = true;
  // An error of the stream itself reaches the caller as an exception, unlike a stop, which answers
  // nullopt.
  EXPECT_THROW(runUntilDone(enlarger.superResolveImage(QStringLiteral("/p/a.jpg"), {}, QStringLiteral("/o/a.jpg"), 4)),
               std::runtime_error);
  EXPECT_FALSE(engine.calls.contains(QStringLiteral("take")));
}

}  // namespace
