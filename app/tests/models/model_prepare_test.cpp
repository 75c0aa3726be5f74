// Start-up preparation: the bundle, the file check, downloads with their progress texts, the basic model
// load with its telemetry, and the retry on the CPU.
#include <gtest/gtest.h>

#include <QFile>

#include <stdexcept>

#include "bridge_client/engine_exceptions.h"
#include "model_init_fixture.h"
#include "run_until_done.h"
#include "service/ai_model/model_downloader.h"
#include "service/ai_model/models.h"
#include "service/native/download_progress_text.h"
#include "service/native/model_state_error.h"
#include "service/native/performance_settings.h"

namespace model_init_test {
namespace {

using test_support::runUntilDone;

// Bytes in one MB as the progress texts count it, 1024 times 1024.
constexpr qint64 kMb = 1048576;

// What prepareAll reported, in order.
struct Reported {
  QStringList statuses;
  QList<std::pair<double, QString>> downloads;
  QList<double> loads;

  ModelPrepareCallbacks callbacks() {
    return {[this](double progress, const QString& text) { downloads.append({progress, text}); },
            [this](double fraction) { loads.append(fraction); }, [this](const QString& text) { statuses.append(text); }};
  }
};

// Each model reports twice, before and after its load, so the end of one equals the start of the
// next: two models give 0, 0.5, 0.5, 1.
QList<double> expectedLoadProgress(int count) {
  QList<double> fractions;
  for (int i = 0; i < count; ++i) fractions << static_cast<double>(i) / count << static_cast<double>(i + 1) / count;
  return fractions;
}

// The expected engine calls for one full pass over the basic models, in registry order, with "gpu"
// or "cpu" as the provider.
QStringList basicLoads(const QString& provider) {
  QStringList calls;
  for (const QString& id : ModelIdRegistry::basicModelIds()) calls.append(QStringLiteral("load %1 %2").arg(id, provider));
  return calls;
}

// Runs the task to its end and returns the message of the expected exception type, or a
// placeholder if nothing was thrown. Other exception types are not caught here and fail the test.
template <class Exception>
QString failureOf(QCoro::Task<> task) {
  try {
    runUntilDone(std::move(task));
  } catch (const Exception& error) {
    return QString::fromUtf8(error.what());
  }
  return QStringLiteral("(no failure)");
}

class ModelPrepareTest : public ModelInitTest {
 protected:
  void SetUp() override { installAllStartupFiles(); }

  QList<RecordedTrackEvent> named(const char* name) const { return telemetry.named(QString::fromLatin1(name)); }

  Reported reported;
};

TEST(DownloadProgressText, PercentAndSizesAsTheStartScreenShowsThem) {
  const auto progress = [](int files, int done, double current, qint64 total, qint64 downloaded) {
    return DownloadProgress{files, done, current, total, downloaded};
  };
  // With a known total the percentage comes from bytes: 120.3 of 283.1 is 42.5%, although one and
  // a half of three files would be 50%. With no total it falls back to files, so 1 of 4 gives
  // 25.0%. More bytes than expected, 3 of 2, is capped at 100.0%, while the sizes are shown as
  // they are.
  const std::vector<std::pair<DownloadProgress, QString>> cases{
      {progress(3, 1, 0.5, 283.1 * kMb, 120.3 * kMb), "42.5% (120.3 MB / 283.1 MB)"},
      {progress(2, 0, 0.0, 0, 0), "0.0% (0 MB / ?)"},
      {progress(4, 1, 0.0, 0, 5 * kMb), "25.0% (5.0 MB / ?)"},
      {progress(1, 1, 1.0, 3 * kMb, 3 * kMb), "100.0% (3.0 MB / 3.0 MB)"},
      {progress(1, 1, 1.0, 2 * kMb, 3 * kMb), "100.0% (3.0 MB / 2.0 MB)"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(downloadProgressText(value), text);
  // The plain formatter keeps the decimal for zero, unlike the "0 MB" in the progress text above.
  // 1572864 bytes are one and a half times 1048576.
  EXPECT_EQ(formatMb(0), "0.0 MB");
  EXPECT_EQ(formatMb(1572864), "1.5 MB");
}

TEST_F(ModelPrepareTest, NothingMissingLoadsTheBasicModelsWithProgress) {
  runUntilDone(manager.prepareAll(reported.callbacks()));

  EXPECT_TRUE(manager.isReady());
  EXPECT_EQ(reported.statuses, QStringList{"正在加载内置模型包..."});
  EXPECT_TRUE(reported.downloads.isEmpty());
  // Nine basic models with two reports each, so 18 values from 0 to 1.
  EXPECT_EQ(reported.loads, expectedLoadProgress(9));
  EXPECT_TRUE(host.requests.isEmpty());
  // The bundle has to be opened before any model is loaded, so it must be the very first engine
  // call.
  EXPECT_EQ(engine.calls.front(), QStringLiteral("bundle ") + resourcesDir() + QStringLiteral("/vxai.bin"));
  EXPECT_EQ(engine.callsStartingWith("load "), basicLoads("gpu"));
  EXPECT_EQ(engine.loadPaths.value("face_detection"),
            std::make_pair(installedModelsDir() + "/antelopev2/scrfd_10g_bnkps_fp16.onnx",
                           QStringLiteral("antelopev2/scrfd_10g_bnkps_fp16.onnx")));

  EXPECT_TRUE(named("model_mgr_download_start").isEmpty());
  ASSERT_EQ(named("model_mgr_load_start").size(), 1);
  EXPECT_EQ(named("model_mgr_load_start").front().moduleCode, "model_mgr");
  EXPECT_EQ(propsOf(named("model_mgr_load_start").front()), (QJsonObject{{"model_count", 9}}));
  ASSERT_EQ(named("model_mgr_load_finish").size(), 1);
  EXPECT_EQ(named("model_mgr_load_finish").front().fields.result, 1);
  // A successful start collects the engine's queued GPU reports once.
  EXPECT_EQ(engine.drainCalls, 1);

  // A second call on a ready manager must return without touching the engine, which the unchanged
  // call count shows.
  const qsizetype callsBefore = engine.calls.size();
  Reported again;
  runUntilDone(manager.prepareAll(again.callbacks()));
  EXPECT_TRUE(again.statuses.isEmpty() && again.loads.isEmpty()) << "a ready manager reports nothing";
  EXPECT_EQ(engine.calls.size(), callsBefore);
}

// Two files of 1 MB and 2 MB are missing from the install, so the run ends at 3.0 MB of 3.0 MB.
// The size requests come after the first record, which is why the total is "?" at the start and
// known at the end.
TEST_F(ModelPrepareTest, MissingFilesDownloadWithProgressTextsThenLoad) {
  moveToHost("antelopev2/glintr100_fp16.onnx", kMb);
  moveToHost("lama/lama_fourier_fp32.onnx", 2 * kMb);
  runUntilDone(manager.prepareAll(reported.callbacks()));

  ASSERT_GE(reported.downloads.size(), 3);
  // This fixed text is reported before the downloader's own records begin.
  EXPECT_EQ(reported.downloads.front(), std::make_pair(0.0, QStringLiteral("正在下载模型文件...")));
  EXPECT_EQ(reported.downloads[1].second, "0.0% (0 MB / ?)") << "the run's first record comes before the sizes";
  EXPECT_EQ(reported.downloads.back(), std::make_pair(1.0, QStringLiteral("100.0% (3.0 MB / 3.0 MB)")));
  // The bar must not move backwards, even when the basis changes from file count to bytes once the
  // sizes are known.
  for (qsizetype i = 1; i < reported.downloads.size(); ++i) {
    EXPECT_GE(reported.downloads[i].first, reported.downloads[i - 1].first) << "record " << i;
  }
  EXPECT_EQ(QFile(downloadedModelsDir() + "/antelopev2/glintr100_fp16.onnx").size(), kMb);
  EXPECT_EQ(QFile(downloadedModelsDir() + "/lama/lama_fourier_fp32.onnx").size(), 2 * kMb);

  EXPECT_EQ(propsOf(named("model_mgr_download_start").front()), (QJsonObject{{"file_count", 2}}));
  ASSERT_EQ(named("model_mgr_download_finish").size(), 1);
  EXPECT_EQ(named("model_mgr_download_finish").front().fields.result, 1);
  EXPECT_TRUE(named("model_mgr_download_finish").front().fields.durationMs.has_value());
  // The model is loaded from the download folder, because its installed copy is gone.
  EXPECT_EQ(engine.loadPaths.value("face_recognition").first, downloadedModelsDir() + "/antelopev2/glintr100_fp16.onnx");
  EXPECT_TRUE(manager.isReady());

  // The next start finds them complete.
  host.requests.clear();
  // A new manager does not share the first one's ready state, so it has to go through the file
  // check again and find the downloaded copies.
  ModelInitManager nextStart{engine, host, telemetry, inferTelemetry, clock};
  Reported next;
  runUntilDone(nextStart.prepareAll(next.callbacks()));
  EXPECT_TRUE(next.downloads.isEmpty());
  EXPECT_TRUE(host.requests.isEmpty());
}

// The file is neither installed nor downloaded, but the bundle lists it. That is enough to skip
// the download, together with its telemetry and its requests to the host.
TEST_F(ModelPrepareTest, FilesTheBundleHoldsAreNotDownloaded) {
  moveToHost("mediapipe/face_landmarks_detector_fp16.onnx", 10);
  engine.bundleEntries.insert("mediapipe/face_landmarks_detector_fp16.onnx");
  runUntilDone(manager.prepareAll(reported.callbacks()));
  EXPECT_TRUE(reported.downloads.isEmpty());
  EXPECT_TRUE(host.requests.isEmpty());
  EXPECT_TRUE(named("model_mgr_download_start").isEmpty());
}

// Of two missing files one arrives and the other gets a 404. The start must stop before any model
// is loaded, yet still send a finish event with result 0 and the same message the caller sees.
TEST_F(ModelPrepareTest, FailedDownloadLoadsNothingAndALaterRunStartsOver) {
  moveToHost("rtmpose/rtmpose_m_256x192_fp16.onnx", 100);
  moveToHost("fbbr/fbbr_flow_generator_gpu_fp16.onnx", 100);
  // Takes the file off the host again, so it is missing on both sides.
  host.files.remove(Models::modelUrl("fbbr/fbbr_flow_generator_gpu_fp16.onnx"));

  const QString failure = failureOf<ModelDownloadException>(manager.prepareAll(reported.callbacks()));
  EXPECT_EQ(failure, "下载 fbbr_flow_generator_gpu_fp16.onnx 失败: HTTP 404");
  EXPECT_FALSE(manager.isReady());
  EXPECT_TRUE(engine.callsStartingWith("load ").isEmpty());
  ASSERT_EQ(named("model_mgr_download_finish").size(), 1);
  const TrackEventFields finish = named("model_mgr_download_finish").front().fields;
  EXPECT_EQ(finish.result, 0);
  EXPECT_EQ(finish.errorMsg, failure);
  EXPECT_TRUE(named("model_mgr_load_start").isEmpty());

  host.files.insert(Models::modelUrl("fbbr/fbbr_flow_generator_gpu_fp16.onnx"), QByteArray(100, 'f'));
  host.requests.clear();
  runUntilDone(manager.prepareAll(reported.callbacks()));
  EXPECT_TRUE(manager.isReady());
  // The other file was kept from the failed run, so a single GET is left.
  EXPECT_EQ(host.requests.filter("GET ").size(), 1) << "only the file that failed is fetched again";
}

// An empty id list means that the scripted engine keeps its normal ids, so each case changes one
// list only.
struct IdCheckCase {
  const char* name;
  QStringList basic;
  QStringList deferred;
  QString message;
};

class ModelIdCheckTest : public ModelPrepareTest, public testing::WithParamInterface<IdCheckCase> {};

// The ids the engine reports must match the app's registry exactly. The comparison comes before
// the first load, so a mismatch leaves no models behind and sends no load telemetry.
TEST_P(ModelIdCheckTest, RefusesBeforeLoadingAnything) {
  if (!GetParam().basic.isEmpty()) engine.basicIds = GetParam().basic;
  if (!GetParam().deferred.isEmpty()) engine.deferredIds = GetParam().deferred;
  EXPECT_EQ(failureOf<ModelStateError>(manager.prepareAll(reported.callbacks())), GetParam().message);
  EXPECT_TRUE(engine.callsStartingWith("load ").isEmpty());
  EXPECT_TRUE(named("model_mgr_load_start").isEmpty());
  EXPECT_FALSE(manager.isReady());
}

// The stray id goes in second place, behind a valid one. A check made model by model would already
// have loaded the first, so this shows that the whole list is checked beforehand. The list is also
// one too long, yet the message names the unknown id and not the count.
QStringList withExtra(QStringList ids, const QString& extra) {
  ids.insert(1, extra);
  return ids;
}

// Each remaining id is valid, so only the count can give the mismatch away: 8 against 9 for basic
// models, 9 against 10 for deferred ones.
QStringList withoutLast(QStringList ids) {
  ids.removeLast();
  return ids;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelIdCheckTest,
    testing::Values(
        IdCheckCase{"unknown_basic_id", withExtra(ModelIdRegistry::basicModelIds(), "x"), {}, "未知 AI 组件: x"},
        IdCheckCase{"fewer_basic_ids", withoutLast(ModelIdRegistry::basicModelIds()), {},
                    "引擎基础模型数量与应用登记不一致: 引擎 8 个，应用 9 个"},
        IdCheckCase{"unknown_deferred_id", {}, withExtra(ModelIdRegistry::deferredModelIds(), "y"), "未知延后 AI 组件: y"},
        IdCheckCase{"fewer_deferred_ids", {}, withoutLast(ModelIdRegistry::deferredModelIds()),
                    "引擎延后模型数量与应用登记不一致: 引擎 9 个，应用 10 个"}),
    [](const auto& param) { return std::string(param.param.name); });

// The stored GPU choice before the start, the failure to provoke, and what should follow. An empty
// choice means the setting has not been written.
struct StartupRetryCase {
  const char* name;
  std::optional<bool> storedChoice;
  QString failure;  // the text face_quality fails with on the GPU
  bool retried;
  std::optional<bool> storedAfter;
};

class StartupCpuRetryTest : public ModelPrepareTest, public testing::WithParamInterface<StartupRetryCase> {};

TEST_P(StartupCpuRetryTest, RetriesTheWholeLoadOnTheCpuOnlyForGpuFailures) {
  const StartupRetryCase& c = GetParam();
  storeGpuChoice(c.storedChoice);
  engine.gpuLoadFailures.insert("face_quality", c.failure);

  if (!c.retried) {
    // The expected text is built through the same exception type, so the test does not depend on
    // how what() shapes it.
    EXPECT_EQ(failureOf<EngineCallException>(manager.prepareAll(reported.callbacks())),
              QString::fromUtf8(EngineCallException(c.failure.toStdString()).what()));
    EXPECT_FALSE(manager.isReady());
    EXPECT_FALSE(engine.calls.contains("accel off"));
    // A start that is not retried must leave the stored choice as it was, including when there is
    // none.
    EXPECT_EQ(PerformanceSettings::readGpuEnabled(), c.storedAfter);
    return;
  }
  runUntilDone(manager.prepareAll(reported.callbacks()));
  EXPECT_TRUE(manager.isReady());
  // The retry begins by clearing the engine, so that no model from the GPU pass remains, and then
  // turns acceleration off. Loading before either step would leave models on two providers.
  const qsizetype clear = engine.calls.indexOf("clear");
  ASSERT_GE(clear, 0);
  EXPECT_EQ(engine.calls.mid(clear, 2), (QStringList{"clear", "accel off"}));
  // Runs to the end of the call list, so it also shows that nothing else follows the nine CPU
  // loads.
  EXPECT_EQ(engine.calls.mid(clear + 2), basicLoads("cpu")) << "every model again, from the first, on the CPU";
  EXPECT_EQ(engine.loaded.size(), 9);
  // The last 18 values belong to the second pass; those before them come from the pass that
  // failed.
  EXPECT_EQ(reported.loads.mid(reported.loads.size() - 18), expectedLoadProgress(9)) << "progress starts again at 0";
  // A missing choice becomes false, so the next start goes straight to the CPU. An explicit true
  // is the user's own and stays, even though this run ended on the CPU.
  EXPECT_EQ(PerformanceSettings::readGpuEnabled(), c.storedAfter);

  // Each pass reports its own end, the failed one first.
  const QList<RecordedTrackEvent> finishes = named("model_mgr_load_finish");
  ASSERT_EQ(finishes.size(), 2);
  EXPECT_EQ(finishes[0].fields.result, 0);
  EXPECT_EQ(finishes[1].fields.result, 1);
}

// A retry needs a failure that points to the GPU, either by its gpu_ep tag or by wording about the
// accelerator, and a user who has not switched the GPU off. A missing file would fail on the CPU
// as well, so it is not retried and the choice stays unset.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupCpuRetryTest,
    testing::Values(
        StartupRetryCase{"tagged_gpu_failure_with_no_choice", std::nullopt,
                         "[AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu_ep:model=face_quality] 质量模型加载失败", true, false},
        StartupRetryCase{"acceleration_wording_with_no_choice", std::nullopt, "加速器初始化失败", true, false},
        StartupRetryCase{"explicit_gpu_choice_stays_on", true,
                         "[AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu_ep:model=face_quality] 质量模型加载失败", true, true},
        StartupRetryCase{"gpu_switched_off_by_the_user", false,
                         "[AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu_ep:model=face_quality] 质量模型加载失败", false, false},
        StartupRetryCase{"missing_file", std::nullopt,
                         "[AI_ENGINE_MODEL_LOAD_FAILED:cause=missing_file:model=face_quality] 模型文件缺失", false,
                         std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ModelPrepareTest, FailedLoadReportsTheParsedCauseAndForcesTheGpuReportsOut) {
  // Longer than the 200 characters that telemetry keeps, so the cut can be seen in the event
  // below.
  const QString message(300, u'败');
  engine.loadFailures.insert(
      "landmark_106", QStringLiteral("[AI_ENGINE_MODEL_LOAD_FAILED:cause=corrupt_model:model=landmark_106] ") + message);
  // This first drain makes the next ordinary one too early, as the clock does not advance. The
  // report queued below can therefore only go out if the failed load forces a drain.
  runUntilDone(inferTelemetry.flushReports());  // a recent drain: only a forced one runs again
  engine.queuedReports = {{"face_detection", "CoreML", "fail", ""}};

  EXPECT_NE(failureOf<EngineCallException>(manager.prepareAll(reported.callbacks())), "(no failure)");
  const QList<RecordedTrackEvent> finishes = named("model_mgr_load_finish");
  ASSERT_EQ(finishes.size(), 1);
  EXPECT_EQ(finishes[0].fields.result, 0);
  EXPECT_EQ(finishes[0].fields.errorMsg->size(), 200);
  // The model id and the error type are parsed out of the bracketed tag in the message.
  EXPECT_EQ(propsOf(finishes[0]),
            (QJsonObject{{"model_count", 9}, {"model_id", "landmark_106"}, {"error_type", "corrupt_model"}}));
  EXPECT_EQ(named("onnx_gpu_infer_fail").size(), 1) << "the forced drain ran";
  // Without a retry nothing is cleared, so the engine keeps the models from before the failure
  // although the manager is not ready.
  EXPECT_TRUE(engine.loaded.contains("face_quality")) << "models loaded before the failure stay loaded";
  EXPECT_FALSE(manager.isReady());
}

// Saliency fails on the GPU and starts the CPU pass, in which dinov2_scene fails for lack of
// memory. The caller gets the second error, and acceleration is switched off just once, so a
// failing retry does not start another. The test needs saliency to load before dinov2_scene, or
// the first failure would not be one that is retried.
TEST_F(ModelPrepareTest, FailedRetryOnTheCpuPropagates) {
  engine.gpuLoadFailures.insert("saliency", "[AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu_ep:model=saliency] 失败");
  engine.loadFailures.insert("dinov2_scene", "[AI_ENGINE_MODEL_LOAD_FAILED:cause=oom:model=dinov2_scene] 内存不足");
  EXPECT_NE(failureOf<EngineCallException>(manager.prepareAll(reported.callbacks())).indexOf("dinov2_scene"), -1);
  EXPECT_FALSE(manager.isReady());
  EXPECT_EQ(engine.calls.count("accel off"), 1) << "one retry only";
}

// A reset has to clear the ready state, the pack's loaded state and its holder count together, and
// empty the engine as well. Holders from before the reset no longer count.
TEST_F(ModelPrepareTest, ResetForgetsEverythingSoTheNextRunLoadsAgain) {
  runUntilDone(manager.prepareAll(reported.callbacks()));
  runUntilDone(manager.ensurePack("inpaint"));
  runUntilDone(manager.resetLoadedState());
  EXPECT_FALSE(manager.isReady());
  EXPECT_FALSE(manager.isPackLoaded("inpaint"));
  EXPECT_EQ(manager.packHolders("inpaint"), 0);
  EXPECT_TRUE(engine.loaded.isEmpty());

  // Leaves only the calls of the second start, which must be a full pass over the basic models.
  engine.calls.clear();
  runUntilDone(manager.prepareAll(reported.callbacks()));
  EXPECT_EQ(engine.callsStartingWith("load "), basicLoads("gpu"));
}

}  // namespace
}  // namespace model_init_test
