// A pick run against a scripted engine on a real database: the parameters sent, at most three analyses in
// flight finishing in any order, failing photos stored as unreadable with no marks, a stop that lets the started
// analyses finish and skips the duplicate pass, models that are not ready, and the duplicate grouping.
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "smart_pick/data/sp_image_repository.h"
#include "smart_pick/service/sp_analysis_engine.h"
#include "smart_pick/service/sp_smart_pick_analysis_service.h"
#include "smart_pick_service/sp_scripted_engine.h"
#include "support/tool_project_fixture.h"
#include "utils/shared_completion.h"

namespace {

using sp_test::ScriptedAnalysisEngine;

class SpAnalysisServiceTest : public test_support::ToolProjectFixture {
 protected:
  SpAnalysisServiceTest() : ToolProjectFixture("sp_projects") {}

  void SetUp() override {
    ToolProjectFixture::SetUp();
    ASSERT_TRUE(_photos.isValid());
    exec(QStringLiteral("INSERT INTO sp_projects (id, name, path, settings_json, created_at, updated_at) "
                        "VALUES (1, 'p', '/p', '{}', 1, 1)"));
    _service = std::make_unique<SpSmartPickAnalysisService>(database(), engine);
  }

  // Photos named 1.jpg ... n.jpg, in import order; `missing` names files that are not on disk.
  void addPhotos(int count, const QStringList& missing = {}) {
    for (int k = 1; k <= count; ++k) {
      const QString name = QStringLiteral("%1.jpg").arg(k);
      const QString path = _photos.filePath(name);
      if (!missing.contains(name)) touch(path);
      exec(QStringLiteral("INSERT INTO sp_images (id, project_id, path, created_at) VALUES (%1, 1, '%2', 1)")
               .arg(k)
               .arg(path));
    }
    engine.expectedCalls = count - missing.size();
  }
  std::optional<QString> run(SpSmartPickSettings settings = {}) {
    return await(_service->runForProject([this] { return stop; },
                                         [this](std::vector<std::int64_t> changed) -> QCoro::Task<> {
                                           ++refreshes;
                                           refreshedIds.push_back(std::move(changed));
                                           co_return;
                                         },
                                         [this](int finished, int total) { progress.push_back({finished, total}); },
                                         1, settings, [this] { return superseded; }));
  }
  std::int64_t column(const char* name, int id) {
    return queryInt(QStringLiteral("SELECT %1 FROM sp_images WHERE id = %2").arg(QString::fromLatin1(name)).arg(id));
  }
  std::int64_t countWhere(const char* condition) {
    return queryInt(QStringLiteral("SELECT COUNT(*) FROM sp_images WHERE %1").arg(QString::fromLatin1(condition)));
  }

  ScriptedAnalysisEngine engine;
  QTemporaryDir _photos;
  std::unique_ptr<SpSmartPickAnalysisService> _service;
  bool stop = false;
  bool superseded = false;
  int refreshes = 0;
  std::vector<std::vector<std::int64_t>> refreshedIds;  // the photos each refresh was told of
  std::vector<std::pair<int, int>> progress;
};

TEST(SpAnalysisParamsTest, SettingsBecomeTheEnginesThirteenValues) {
  struct Case {
    SpSensitivity closedEye;
    float threshold;
  };
  for (const Case c : {Case{SpSensitivity::weak, 0.9F}, Case{SpSensitivity::standard, 0.8F},
                       Case{SpSensitivity::strong, 0.7F}}) {
    const auto params = SpSmartPickAnalysisService::paramsFromSettings(SpSmartPickSettings{}.copyWith(
        {.closedEyeSensitivity = c.closedEye, .overexposureSensitivity = SpSensitivity::weak,
         .blurSensitivity = SpSensitivity::strong, .blurSkipIfAnyFaceClear = true}));
    EXPECT_FLOAT_EQ(params.closed_eye_open_threshold, c.threshold);
    EXPECT_FLOAT_EQ(params.blur_clear_face_confidence, 0.5F);
    EXPECT_EQ(params.blur_sensitivity, 2u);
    EXPECT_EQ(params.overexposure_sensitivity, 0u);
    EXPECT_EQ(params.underexposure_sensitivity, 1u);
    EXPECT_TRUE(params.blur_skip_if_any_face_clear);
  }
  const auto off = SpSmartPickAnalysisService::paramsFromSettings(SpSmartPickSettings{}.copyWith(
      {.closedEyeEnabled = false, .closedEyeSkipGroupOverN = true, .closedEyeGroupPeopleThreshold = 4,
       .underexposureEnabled = false, .duplicateEnabled = false}));
  EXPECT_FALSE(off.closed_eye_enabled);
  EXPECT_TRUE(off.closed_eye_skip_group_over_n);
  EXPECT_EQ(off.closed_eye_group_people_threshold, 4u);
  EXPECT_FALSE(off.underexposure_enabled);
  EXPECT_TRUE(off.overexposure_enabled);
  EXPECT_FALSE(off.duplicate_enabled);
}

TEST(SpDuplicateGroupsTest, ConnectedGroupsKeepTheirBestPhoto) {
  const std::uint64_t a = 0xFF00;
  const std::uint64_t b = a ^ 0x1F;          // 5 from A
  const std::uint64_t c = b ^ (0x1FULL << 20);  // 5 from B, 10 from A
  // The highest quality stays; among equals the smallest id; a quality that is no number ranks last.
  const std::vector<SpDupAnalyzed> chain{{.imageId = 7, .perceptualHash = c, .quality = -1},
                                         {.imageId = 3, .perceptualHash = a, .quality = -8},
                                         {.imageId = 5, .perceptualHash = b, .quality = -1},
                                         {.imageId = 2, .perceptualHash = b, .quality = std::nanf("")}};
  EXPECT_EQ(spDuplicateFlags(chain, 6),
            (std::vector<SpDuplicateFlag>{{5, false}, {7, true}, {3, true}, {2, true}}));

  struct Case {
    int distance;
    SpDuplicateSimilarity similarity;
    bool grouped;
  };
  const Case cases[] = {{6, SpDuplicateSimilarity::duplicate, true},   {7, SpDuplicateSimilarity::duplicate, false},
                        {7, SpDuplicateSimilarity::standard, true},    {7, SpDuplicateSimilarity::similar, true},
                        {10, SpDuplicateSimilarity::standard, false},  {14, SpDuplicateSimilarity::similar, true},
                        {15, SpDuplicateSimilarity::similar, false}};
  for (const Case& c : cases) {
    const std::uint64_t first = 0x0123456789ABCDEFULL;
    const std::uint64_t second = first ^ ((std::uint64_t{1} << c.distance) - 1);
    const auto flags = spDuplicateFlags({{.imageId = 1, .perceptualHash = first}, {.imageId = 2, .perceptualHash = second}},
                                        spDupMaxHamming(c.similarity));
    EXPECT_EQ(flags.back(), (SpDuplicateFlag{2, c.grouped})) << c.distance << " " << spText(c.similarity).toStdString();
  }
  // Zero hashes are never grouped, not even with each other.
  EXPECT_EQ(spDuplicateFlags({{.imageId = 1}, {.imageId = 2}, {.imageId = 3, .perceptualHash = 1}}, 14),
            (std::vector<SpDuplicateFlag>{{1, false}, {2, false}, {3, false}}));
}

TEST_F(SpAnalysisServiceTest, AtMostThreeRunAtOnceAndEveryPhotoEndsDoneOrUnreadable) {
  addPhotos(8, {QStringLiteral("4.jpg")});
  engine.outputs[QStringLiteral("1.jpg")] = {.closed_eye = true, .underexposed = true};
  engine.outputs[QStringLiteral("2.jpg")] = {.blurry = true, .overexposed = true};
  engine.failing = {QStringLiteral("3.jpg")};
  exec(QStringLiteral("UPDATE sp_images SET ai_blur = 1 WHERE id = 3"));
  EXPECT_EQ(run(SpSmartPickSettings{}.copyWith({.duplicateEnabled = false})), std::nullopt);

  EXPECT_EQ(engine.maxInFlight, 3);
  EXPECT_EQ(engine.calls.size(), 7);  // the missing file never reaches the engine
  EXPECT_EQ(countWhere("analysis_state = 3"), 6);
  EXPECT_EQ(countWhere("analysis_state = 4 AND id IN (3, 4)"), 2) << "the failed and the missing photo: no verdict";
  EXPECT_EQ(column("ai_closed_eye", 1) + column("ai_underexposure", 1), 2);
  EXPECT_EQ(column("ai_blur", 1) + column("ai_overexposure", 1), 0);
  EXPECT_EQ(column("ai_blur", 2) + column("ai_overexposure", 2), 2);
  EXPECT_EQ(countWhere("id IN (3, 4) AND ai_closed_eye + ai_blur + ai_overexposure + ai_underexposure = 0"), 2);
  EXPECT_EQ(countWhere("ai_duplicate = 1"), 0);
  ASSERT_EQ(progress.size(), 8u);
  for (std::size_t k = 0; k < progress.size(); ++k) EXPECT_EQ(progress[k], (std::pair<int, int>{int(k) + 1, 8}));
  EXPECT_EQ(refreshes, 16);  // one as each photo starts, one as it ends; no duplicate pass
  // Each refresh names the one photo whose row it follows: every photo twice, the missing file too.
  std::map<std::int64_t, int> named;
  for (const std::vector<std::int64_t>& ids : refreshedIds) {
    ASSERT_EQ(ids.size(), 1u);
    ++named[ids.front()];
  }
  EXPECT_EQ(named, (std::map<std::int64_t, int>{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}}));
  EXPECT_FLOAT_EQ(engine.lastParams.closed_eye_open_threshold, 0.8F);
}

// What the user is told of each photo the analysis could not read: the engine's own words without the
// exception's name, the photo named by its file name rather than its path (whose folders are no engine
// internals to hide), the missing file's reason; a later run that reads them clears every reason.
TEST_F(SpAnalysisServiceTest, AnUnreadablePhotoKeepsTheReasonTheUserIsToldUntilALaterRunReadsIt) {
  addPhotos(4, {QStringLiteral("4.jpg")});
  const QString cut = QStringLiteral("照片数据不完整：文件在图像中途结束");
  engine.failing = {QStringLiteral("1.jpg"), QStringLiteral("portrait.jpg")};
  engine.failureTexts[QStringLiteral("1.jpg")] = cut;
  const QString sports = _photos.filePath(QStringLiteral("Sports"));
  ASSERT_TRUE(QDir().mkpath(sports));
  const QString named = QDir(sports).filePath(QStringLiteral("portrait.jpg"));
  touch(named);
  exec(QStringLiteral("UPDATE sp_images SET path = '%1' WHERE id = 2").arg(named));
  engine.failureTexts[QStringLiteral("portrait.jpg")] =
      QStringLiteral("无法识别图片格式 %1: 文件不是可识别的图片格式").arg(named);
  EXPECT_EQ(run(SpSmartPickSettings{}.copyWith({.duplicateEnabled = false})), std::nullopt);

  struct Case {
    int id;
    SpImageAnalysisState state;
    QString reason;
  };
  const auto expect = [this](const std::vector<Case>& cases) {
    // Read back as the project's page reads its photos.
    std::map<std::int64_t, SpImage> stored;
    for (SpImage& image : await(SpImageRepository(database()).getProjectImages(1))) stored[image.id] = image;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id);
      ASSERT_TRUE(stored.contains(c.id));
      EXPECT_EQ(stored.at(c.id).analysisState, c.state);
      EXPECT_EQ(stored.at(c.id).analysisError, c.reason);
    }
  };
  expect({{1, SpImageAnalysisState::unreadable, cut},
          {2, SpImageAnalysisState::unreadable, QStringLiteral("无法识别图片格式 portrait.jpg: 文件不是可识别的图片格式")},
          {3, SpImageAnalysisState::done, QString()},
          {4, SpImageAnalysisState::unreadable, QStringLiteral("文件不存在")}});

  touch(_photos.filePath(QStringLiteral("4.jpg")));
  engine.failing.clear();
  engine.calls.clear();
  engine.expectedCalls = 4;
  EXPECT_EQ(run(SpSmartPickSettings{}.copyWith({.duplicateEnabled = false})), std::nullopt);
  expect({{1, SpImageAnalysisState::done, QString()},
          {2, SpImageAnalysisState::done, QString()},
          {3, SpImageAnalysisState::done, QString()},
          {4, SpImageAnalysisState::done, QString()}});
}

TEST_F(SpAnalysisServiceTest, TheDuplicatePassKeepsTheBestPhotoOfEachGroupByItsMeasuredQuality) {
  // One scene's copies in folder order, the degraded ones first, with the verdicts and qualities the engine
  // gives them; the mildly darkened copy and the near duplicate get no verdict, as the original does.
  addPhotos(8);
  const std::pair<const char*, bridge::SpSmartPickAnalysisOutput> outputs[] = {
      {"1.jpg", {.closed_eye = true, .phash = 0xF0F0, .duplicate_quality = -7.1f}},      // eyes shut
      {"2.jpg", {.blurry = true, .phash = 0xF0F1, .duplicate_quality = -14.1f}},         // blurred
      {"3.jpg", {.phash = 0xF0F3, .duplicate_quality = -3.0f}},                          // darkened
      {"4.jpg", {.overexposed = true, .phash = 0xF0F2, .duplicate_quality = -10.0f}},    // over-exposed
      {"5.jpg", {.phash = 0xF0F7, .duplicate_quality = -1.6f}},                          // near duplicate
      {"6.jpg", {.phash = 0xF0F0, .duplicate_quality = -1.1f}},                          // the original
      {"7.jpg", {.phash = 0xF0F0, .duplicate_quality = -1.1f}},                          // its PNG copy
      {"8.jpg", {.phash = 0x0F0F0F0F0F0F0F0FULL}},                                       // another scene
  };
  for (const auto& [name, output] : outputs) engine.outputs[QString::fromUtf8(name)] = output;
  EXPECT_EQ(run(), std::nullopt);
  for (std::int64_t id = 1; id <= 8; ++id)
    EXPECT_EQ(column("ai_duplicate", id), id == 6 || id == 8 ? 0 : 1) << id << ".jpg";
  EXPECT_EQ(refreshes, 17);
  // The duplicate pass's one refresh names every photo whose flag it wrote.
  std::vector<std::int64_t> flagged = refreshedIds.back();
  std::ranges::sort(flagged);
  EXPECT_EQ(flagged, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(SpAnalysisServiceTest, AStopLetsTheStartedAnalysesFinishAndSkipsTheDuplicatePass) {
  addPhotos(10);
  for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) engine.outputs[QString::fromLatin1(name)] = {.phash = 0xABCD};
  engine.onCall = [this] {
    if (engine.waiting.size() == 3) stop = true;
  };
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(engine.calls, (QStringList{QStringLiteral("1.jpg"), QStringLiteral("2.jpg"), QStringLiteral("3.jpg")}));
  EXPECT_EQ(countWhere("analysis_state = 3"), 3);
  EXPECT_EQ(countWhere("analysis_state = 0"), 7);
  EXPECT_EQ(countWhere("ai_duplicate = 1"), 0);  // identical hashes, but no duplicate pass
  EXPECT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress.back(), (std::pair<int, int>{3, 10}));
}

TEST_F(SpAnalysisServiceTest, ASupersededRunDropsTheAnswersStillToComeAndWritesNoDuplicates) {
  addPhotos(10);
  for (int k = 1; k <= 10; ++k) engine.outputs[QStringLiteral("%1.jpg").arg(k)] = {.closed_eye = true, .phash = 0xABCD};
  int refreshesThen = -1;
  std::size_t progressThen = 0;
  engine.onCall = [&] {
    if (engine.calls.size() != 5) return;
    superseded = true;  // a newer run took over while photos 4 and 5 are with the engine
    refreshesThen = refreshes;
    progressThen = progress.size();
    engine.releaseWaiting();
  };
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(engine.calls.size(), 5) << "nothing started once superseded";
  for (int id : {4, 5}) {
    EXPECT_EQ(column("ai_closed_eye", id), 0) << id << ": an answer after the take-over is dropped";
    EXPECT_NE(column("analysis_state", id), 3) << id;
  }
  EXPECT_EQ(countWhere("id > 5 AND (analysis_state = 3 OR ai_closed_eye = 1)"), 0) << "no photo after the fifth analysed";
  EXPECT_EQ(countWhere("ai_duplicate = 1"), 0) << "no duplicate pass";
  EXPECT_EQ(progress.size(), progressThen) << "no progress reported after the take-over";
  EXPECT_EQ(refreshes, refreshesThen) << "no refresh after the take-over";
}

TEST_F(SpAnalysisServiceTest, ModelsThatAreNotReadyStopTheRunBeforeAnyPhoto) {
  addPhotos(2);
  engine.ready = false;
  EXPECT_EQ(run(), QStringLiteral("人脸与闭眼所需模型未完成初始化，请先在启动流程中加载模型"));
  EXPECT_EQ(engine.eyeLoads, 0);
  engine.ready = true;
  engine.failEyeLoad = true;
  EXPECT_EQ(run(), QStringLiteral("闭眼模型加载失败：no eye model"));
  EXPECT_TRUE(engine.calls.isEmpty());
  EXPECT_EQ(countWhere("analysis_state = 0"), 2);
  EXPECT_EQ(refreshes, 0);
  EXPECT_TRUE(progress.empty());
}

TEST_F(SpAnalysisServiceTest, AProjectWithoutPhotosEndsAtOnce) {
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(refreshes, 0);
  EXPECT_TRUE(engine.calls.isEmpty());
}

}  // namespace
