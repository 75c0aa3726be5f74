// The GPU choice in the settings store, the CPU retry decision, and the drain of the engine's GPU failure
// reports into telemetry.
#include <gtest/gtest.h>

#include <stdexcept>

#include "bridge_client/engine_exceptions.h"
#include "data/app_storage.h"
#include "model_init_fixture.h"
#include "run_until_done.h"
#include "service/native/model_load_retry.h"
#include "service/native/performance_settings.h"
#include "utils/app_key_value_store.h"
#include "utils/gpu_issue_text.h"

namespace model_init_test {
namespace {

using test_support::runUntilDone;

// The tests write under this key directly, past PerformanceSettings::write, so that values of a
// wrong type can reach the readers.
const QString kGpuKey = QLatin1StringView(app_storage_keys::kGpuAccelerationEnabled);

// stored is what the raw store holds before the read, nullopt leaving the key absent. expected is
// the choice readGpuEnabled must report, nullopt meaning that none was made.
struct StoredValueCase {
  // Becomes the suffix of the test name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::optional<QJsonValue> stored;
  std::optional<bool> expected;
};

class StoredGpuChoiceTest : public ModelInitTest, public testing::WithParamInterface<StoredValueCase> {};

// Three readers are held to one answer: isUnset is true exactly when readGpuEnabled is empty, and
// gpuPrefForLoad turns an empty choice into true. The text "false" therefore still asks for the
// GPU, whereas the flag false does not.
TEST_P(StoredGpuChoiceTest, OnlyAFlagIsAChoice) {
  if (GetParam().stored) appStorage().write(kGpuKey, *GetParam().stored);
  EXPECT_EQ(PerformanceSettings::readGpuEnabled(), GetParam().expected);
  EXPECT_EQ(PerformanceSettings::isUnset(), !GetParam().expected.has_value());
  EXPECT_EQ(PerformanceSettings::gpuPrefForLoad(), GetParam().expected.value_or(true));
}

// A loose conversion would read the text "false" and the number 0 as off. Both must count as no
// choice, the same as an absent key.
INSTANTIATE_TEST_SUITE_P(Values, StoredGpuChoiceTest,
                         testing::Values(StoredValueCase{"absent", std::nullopt, std::nullopt},
                                         StoredValueCase{"on", QJsonValue(true), true},
                                         StoredValueCase{"off", QJsonValue(false), false},
                                         StoredValueCase{"text", QJsonValue("false"), std::nullopt},
                                         StoredValueCase{"number", QJsonValue(0), std::nullopt}),
                         [](const auto& param) { return std::string(param.param.name); });

using GpuPreferenceTest = ModelInitTest;

TEST_F(GpuPreferenceTest, FirstLaunchAsksForTheGpuAndKeepsWhatTheEngineRuns) {
  appStorage().write(kGpuKey, QStringLiteral("yes"));  // not a flag: counts as never chosen
  runUntilDone(PerformanceSettings::applyForModelLoad(engine));
  EXPECT_EQ(engine.calls, QStringList{"accel on"});

  // With no valid flag stored, the first sync writes the engine's answer, false, into the store.
  // From then on the choice counts as made.
  engine.gpuActiveAnswer = false;
  runUntilDone(PerformanceSettings::syncAfterModelLoad(engine));
  EXPECT_FALSE(PerformanceSettings::lastGpuAccelerationActive());
  EXPECT_EQ(PerformanceSettings::readGpuEnabled(), false) << "the engine's answer becomes the choice";

  // The two values now part: the state of the last load follows the engine to true, while the
  // stored choice stays false.
  engine.gpuActiveAnswer = true;
  runUntilDone(PerformanceSettings::syncAfterModelLoad(engine));
  EXPECT_TRUE(PerformanceSettings::lastGpuAccelerationActive());
  EXPECT_EQ(PerformanceSettings::readGpuEnabled(), false) << "a stored choice is not overwritten";
}

TEST_F(GpuPreferenceTest, AfterTheLoadTheEnginesAnswerOnAGpuAdapterIsKept) {
  // Both answers run against the same store, true first, so the second pass shows that a later
  // load replaces the earlier answer.
  for (const bool adapter : {true, false}) {
    engine.gpuAdapterAnswer = adapter;
    runUntilDone(PerformanceSettings::syncAfterModelLoad(engine));
    EXPECT_EQ(PerformanceSettings::lastGpuAdapterPresent(), adapter);
  }
}

TEST_F(GpuPreferenceTest, AutomaticFallbackStoresOffOnlyWhenTheUserNeverChose) {
  PerformanceSettings::persistAutoCpuFallbackIfUnset();
  EXPECT_EQ(PerformanceSettings::readGpuEnabled(), false);

  // Replaces the false that the fallback above stored, so the second fallback meets an existing
  // choice and must not write.
  PerformanceSettings::write(true);
  PerformanceSettings::persistAutoCpuFallbackIfUnset();
  EXPECT_EQ(PerformanceSettings::readGpuEnabled(), true) << "an explicit choice survives a fallback";
  runUntilDone(PerformanceSettings::applyForModelLoad(engine));
  EXPECT_EQ(engine.calls, QStringList{"accel on"}) << "the next launch tries the GPU again";
}

// With the store closed, each routine has to throw instead of answering with a default.
// gpuPrefForLoad would otherwise hide the closed store behind the true it gives for a missing
// choice.
TEST_F(GpuPreferenceTest, EveryStoreRoutineRefusesAClosedStore) {
  runUntilDone(releaseAppStorageForReset());
  // A routine that returns normally is reported as a failure. Only AppStorageStateError is caught,
  // so an exception of another type escapes and fails the test as well.
  const auto expectClosed = [](auto&& routine) {
    try {
      routine();
      ADD_FAILURE() << "the store is closed";
    } catch (const AppStorageStateError& error) {
      EXPECT_STREQ(error.what(), "initAppStorage 未先执行");
    }
  };
  expectClosed([] { PerformanceSettings::readGpuEnabled(); });
  expectClosed([] { PerformanceSettings::gpuPrefForLoad(); });
  expectClosed([] { PerformanceSettings::write(true); });
  expectClosed([] { PerformanceSettings::persistAutoCpuFallbackIfUnset(); });
  expectClosed([this] { runUntilDone(PerformanceSettings::applyForModelLoad(engine)); });
  // The refusal has to come before the engine is touched. If applyForModelLoad called the engine
  // first, an acceleration call would be recorded here although the preference could not be read.
  EXPECT_TRUE(engine.calls.isEmpty());
}

// errorText is the whole engine message, tag included, since the decision rests on that text
// together with the stored choice.
struct RetryCase {
  const char* name;
  std::optional<bool> storedChoice;
  QString errorText;
  bool expected;
};

class CpuRetryDecisionTest : public ModelInitTest, public testing::WithParamInterface<RetryCase> {};

// A retry needs two things at once: a text that points to the GPU and a stored choice other than
// off.
TEST_P(CpuRetryDecisionTest, Decides) {
  storeGpuChoice(GetParam().storedChoice);
  EXPECT_EQ(shouldRetryModelLoadOnCpu(EngineCallException(GetParam().errorText.toStdString())), GetParam().expected);
}

// The cases pull the two conditions apart. gpu_ep_cause and user_switched_the_gpu_off carry the
// same text, so the stored false alone turns the answer from true to false.
// acceleration_in_the_message names another cause, which leaves the word 加速 after the tag to speak
// for the GPU.
INSTANTIATE_TEST_SUITE_P(
    Cases, CpuRetryDecisionTest,
    testing::Values(
        RetryCase{"gpu_ep_cause", std::nullopt,
                  "[AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu_ep:model=face_detection] 人脸检测模型加载失败", true},
        RetryCase{"acceleration_in_the_message", std::nullopt,
                  "[AI_ENGINE_MODEL_LOAD_FAILED:cause=onnx_runtime:model=face_mesh] 硬件加速初始化失败", true},
        RetryCase{"provider_in_an_untagged_text", true, "CoreML Execution Provider failed to compile", true},
        RetryCase{"user_switched_the_gpu_off", false,
                  "[AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu_ep:model=face_detection] 人脸检测模型加载失败", false},
        RetryCase{"missing_file", std::nullopt,
                  "[AI_ENGINE_MODEL_LOAD_FAILED:cause=missing_file:model=face_detection] 模型文件缺失", false},
        RetryCase{"plain_text", std::nullopt, "model file is corrupt", false}),
    [](const auto& param) { return std::string(param.param.name); });

// Case is ignored, as "execution Provider" shows, and Chinese words count too. "CPU fallback
// failed" must give false, or a failure on the CPU would itself be taken for a GPU problem.
TEST(ErrorSuggestsGpuIssue, RecognisesTheGpuPathInAnyCase) {
  const std::vector<std::pair<QString, bool>> cases{
      {"DirectML device lost", true}, {"GPU out of memory", true},      {"D3D12 error", true},
      {"execution Provider", true},   {"显卡驱动异常", true},           {"加速失败", true},
      {"CPU fallback failed", false}, {"model file missing", false},     {"", false}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(errorSuggestsGpuIssue(text), expected) << text.toStdString();
}

class OnnxInferTelemetryTest : public ModelInitTest {
 protected:
  // The provider is fixed to "CoreML", which comes back as "ep" in the event; the tests vary the
  // other fields.
  static bridge::OnnxGpuInferFailReport report(std::string model, std::string phase, std::string detail) {
    return {std::move(model), "CoreML", std::move(phase), std::move(detail)};
  }
  qsizetype trackedReports() const { return telemetry.named("onnx_gpu_infer_fail").size(); }
};

TEST_F(OnnxInferTelemetryTest, DrainsAtMostOnceEveryFifteenSecondsUnlessForced) {
  runUntilDone(inferTelemetry.flushReports());
  EXPECT_EQ(engine.drainCalls, 1) << "the first drain runs at once";
  clock->advanceBy(10000);
  runUntilDone(inferTelemetry.flushReports());
  EXPECT_EQ(engine.drainCalls, 1) << "10 s later";
  // 10000 + 4999 = 14999 ms since the first drain, one short of the interval, so drainCalls stays
  // at 1.
  clock->advanceBy(4999);
  runUntilDone(inferTelemetry.flushReports());
  EXPECT_EQ(engine.drainCalls, 1) << "14.999 s later";
  // A forced drain restarts the interval. It runs at 14999 ms, so the next unforced one is due at
  // 29999 ms, which the 15000 ms step below reaches exactly.
  runUntilDone(inferTelemetry.flushReports(true));
  EXPECT_EQ(engine.drainCalls, 2) << "forced";
  clock->advanceBy(15000);
  runUntilDone(inferTelemetry.flushReports());
  EXPECT_EQ(engine.drainCalls, 3) << "15 s after the forced drain";
}

TEST_F(OnnxInferTelemetryTest, EachReportBecomesOneEventInQueueOrder) {
  // The second detail has 1501 characters, one more than the event keeps, so the check for 1500
  // below tests the cut at its exact limit.
  engine.queuedReports = {report("face_mesh", "fail", ""), report("face_mesh", "cpu_recovered", std::string(1501, 'x')),
                          report("saliency", "fail", "bad shape")};
  runUntilDone(inferTelemetry.flushReports());

  const QList<RecordedTrackEvent> events = telemetry.named("onnx_gpu_infer_fail");
  // Has to stop the test on a mismatch, because the indexes below would run past the end of a
  // shorter list.
  ASSERT_EQ(events.size(), 3);
  const QJsonObject first = propsOf(events[0]);
  EXPECT_EQ(events[0].moduleCode, "app");
  EXPECT_EQ(first, (QJsonObject{{"model_id", "face_mesh"}, {"ep", "CoreML"}, {"phase", "fail"}}))
      << "an empty detail is left out";
  EXPECT_EQ(propsOf(events[1]).value("phase").toString(), "cpu_recovered");
  EXPECT_EQ(propsOf(events[1]).value("error_detail").toString(), QString(1500, u'x'));
  EXPECT_EQ(propsOf(events[2]).value("model_id").toString(), "saliency");
  EXPECT_EQ(propsOf(events[2]).value("error_detail").toString(), "bad shape");
}

TEST_F(OnnxInferTelemetryTest, AFailedDrainPropagatesAndStillCountsAsTheLastDrain) {
  engine.failDrain = true;
  EXPECT_THROW(runUntilDone(inferTelemetry.flushReports()), EngineCallException);
  engine.failDrain = false;
  // The clock has not moved since the failed drain, so this call falls within its fifteen seconds
  // and is skipped. If the time were noted only on success, a failing engine would be asked again
  // on each flush.
  runUntilDone(inferTelemetry.flushReports());
  EXPECT_EQ(engine.drainCalls, 1);
}

}  // namespace
}  // namespace model_init_test
