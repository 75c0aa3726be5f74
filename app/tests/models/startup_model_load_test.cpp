// The basic models' load behind the first page: the splash's model step ends with the model files, the load
// runs on, and whoever needs the models meanwhile waits for the whole set; a failed load reaches its waiters,
// telemetry and the user, and a later request loads again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "account/fake_credential_store.h"
#include "bridge_client/engine_exceptions.h"
#include "controller/splash_startup.h"
#include "main/app_startup_services.h"
#include "model_init_fixture.h"
#include "pending_call.h"
#include "run_until_done.h"
#include "service/error_format.h"
#include "service/native/ai_engine_error_tracker.h"
#include "service/native/performance_settings.h"
#include "utils/detached_tasks.h"

namespace model_init_test {
namespace {

using test_support::runUntilDone;

// The last basic model: held, every other one is already loaded, the set half there.
const QString kLastBasicModel = QStringLiteral("eye_classifier");

// Built from the registry, so a change to the basic set changes the expectation with it. The
// result is compared as a whole list, which checks order and repeats as well as content;
// eye_classifier contributes "load eye_classifier gpu".
QStringList basicLoads() {
  QStringList calls;
  for (const QString& id : ModelIdRegistry::basicModelIds()) calls.append(QStringLiteral("load %1 gpu").arg(id));
  return calls;
}

// What basicModelsLoaded answered once it did.
QCoro::Task<> recordAnswer(ModelInitManager& models, std::optional<bool>& answer) {
  // Both parameters are references used after a suspension, so the objects must outlive the
  // coroutine. The optional stays empty until the await returns, which keeps "no answer yet"
  // distinct from an answer of false.
  answer = co_await models.basicModelsLoaded();
}

// The check sits inside the coroutine because EarlyRequest::make returns a task without a value,
// so the answer could not be handed out to the test body.
QCoro::Task<> expectLoadedAnswer(ModelInitManager& models) { EXPECT_TRUE(co_await models.basicModelsLoaded()); }

class StartupModelLoadTest : public ModelInitTest {
 protected:
  // Member initialisers run before this body, so services already exists when the files are
  // installed and the GPU choice is cleared; the load itself starts later, in
  // startWithTheLoadHeld().
  StartupModelLoadTest() {
    installAllStartupFiles();
    storeGpuChoice(std::nullopt);
  }

  // The splash's model step, with the last basic model's load held so that the test acts while it runs.
  void startWithTheLoadHeld() {
    // The hold has to be in place before prepareModels() starts, otherwise the load could end
    // before the test acts.
    engine.holdLoadsOf(kLastBasicModel);
    // splashStep is destroyed when this helper returns while the load runs on. A failed ASSERT
    // here leaves this helper alone; the calling test continues.
    Pending splashStep(services.prepareModels(splashCallbacks()));
    ASSERT_TRUE(splashStep.succeeded()) << "the splash waited for the model load: " << splashStep.failure().toStdString();
  }

  ModelPrepareCallbacks splashCallbacks() {
    // The middle callback records progress, so a test can show that none arrives once the splash
    // step has ended; the other two stay empty.
    return {{}, [this](double fraction) { splashLoadProgress.append(fraction); }, {}};
  }

  AppStartupDeps deps() {
    AppStartupDeps made;
    made.engine = &engine;
    made.models = &manager;
    made.inferTelemetry = &inferTelemetry;
    made.engineErrors = &engineErrors;
    made.credentials = std::make_shared<FakeCredentialStore>();
    made.detachedTasks = &tasks;
    // Collects the messages instead of showing them, so tests can compare the exact text and the
    // number of failures.
    made.showModelFailure = [this](const QString& message) { shownFailures.append(message); };
    return made;
  }

  AiEngineErrorTracker engineErrors{telemetry, clock};
  DetachedTasks tasks;
  QStringList shownFailures;
  QList<double> splashLoadProgress;
  // Has to stay the last member: deps() hands out the addresses of engineErrors and tasks, and
  // members are built in declaration order and destroyed in reverse.
  AppStartupServices services{deps()};
};

TEST_F(StartupModelLoadTest, TheSplashGoesOnWhileTheBasicModelsLoadBehindIt) {
  startWithTheLoadHeld();
  EXPECT_FALSE(manager.isReady());
  EXPECT_EQ(tasks.running(), 1) << "the load is kept running for the quit to drain";
  EXPECT_EQ(engine.callsStartingWith("load "), basicLoads()) << "every basic model is on its way";

  // Nothing is awaited between this call and the checks below, so the rest of the load and its
  // bookkeeping must finish inside it.
  engine.releaseHeldLoads(kLastBasicModel);
  EXPECT_TRUE(manager.isReady());
  EXPECT_EQ(tasks.running(), 0);
  EXPECT_EQ(PerformanceSettings::readGpuEnabled(), std::optional<bool>(engine.gpuActiveAnswer))
      << "the GPU state is read once the load has ended";
  EXPECT_TRUE(splashLoadProgress.isEmpty()) << "the splash that went is not called back";
  EXPECT_TRUE(shownFailures.isEmpty());
}

// A request made while the basic load runs, and what it found when it went on.
struct EarlyRequest {
  // Becomes the suffix of the generated test name, so it must be unique and hold nothing but
  // letters, digits and underscores.
  const char* name;
  std::function<QCoro::Task<>(ModelInitManager&)> make;
  // Engine calls expected after basicLoads(); empty for requests that ask for no pack.
  QStringList loadsAfterTheBasicSet;
};

class EarlyRequestTest : public StartupModelLoadTest, public testing::WithParamInterface<EarlyRequest> {};

TEST_P(EarlyRequestTest, WaitsForTheWholeBasicSet) {
  startWithTheLoadHeld();
  bool sawReady = false;
  QSet<QString> sawLoaded;
  // A coroutine lambda keeps its captures in the lambda object, not in the coroutine frame. It
  // therefore needs a name and must live until the task has ended.
  const auto request = [&]() -> QCoro::Task<> {
    co_await GetParam().make(manager);
    // Sampled at the moment the request resumes; reading the state after the release would show
    // the final state and hide a request that went on too early.
    sawReady = manager.isReady();
    sawLoaded = engine.loaded;
  };
  Pending early(request());
  EXPECT_FALSE(early.done()) << "went on with a model still loading";

  engine.releaseHeldLoads(kLastBasicModel);
  ASSERT_TRUE(early.succeeded()) << early.failure().toStdString();
  EXPECT_TRUE(sawReady);
  for (const QString& id : ModelIdRegistry::basicModelIds()) EXPECT_TRUE(sawLoaded.contains(id)) << id.toStdString();
  EXPECT_EQ(engine.callsStartingWith("load "), basicLoads() + GetParam().loadsAfterTheBasicSet)
      << "each basic model loaded once, and a pack only after the whole set";
}

INSTANTIATE_TEST_SUITE_P(
    BasicLoadInFlight, EarlyRequestTest,
    testing::Values(
        EarlyRequest{"PackTaken", [](ModelInitManager& models) { return models.ensurePack("inpaint"); },
                     {"load lama_inpaint gpu"}},
        EarlyRequest{"PackAwaited", [](ModelInitManager& models) { return models.waitPackReady("inpaint"); },
                     {"load lama_inpaint gpu"}},
        EarlyRequest{"BasicSetJoined", [](ModelInitManager& models) { return models.loadBasicModelSet({}); }, {}},
        EarlyRequest{"BasicSetAwaited", [](ModelInitManager& models) { return models.waitWhileBasicModelsLoad(); },
                     {}},
        EarlyRequest{"ReadinessAsked", expectLoadedAnswer, {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(StartupModelLoadTest, AFailedLoadReachesItsWaitersTelemetryAndTheUserAndALaterRequestLoadsAgain) {
  const QString failure =
      QStringLiteral("[AI_ENGINE_MODEL_LOAD_FAILED:cause=corrupt_model:model=eye_classifier] 闭眼模型加载失败");
  // The failure is registered for the same model that is held, so the load stays pending until the
  // release and fails then.
  engine.loadFailures.insert(kLastBasicModel, failure);
  startWithTheLoadHeld();
  // Three kinds of waiter attach to the one running load, and each learns of the failure
  // differently: the joiner gets the exception, the plain wait just ends, and the question is
  // answered with false.
  Pending joined(manager.loadBasicModelSet({}));
  Pending awaited(manager.waitWhileBasicModelsLoad());
  std::optional<bool> answered;
  Pending asked(recordAnswer(manager, answered));

  engine.releaseHeldLoads(kLastBasicModel);
  const EngineCallException engineAnswer(failure.toStdString());
  EXPECT_EQ(joined.failure(), QString::fromUtf8(engineAnswer.what())) << "the joiner gets the load's own error";
  EXPECT_TRUE(awaited.succeeded());
  EXPECT_EQ(answered, std::optional<bool>(false));
  EXPECT_FALSE(manager.isReady());
  EXPECT_EQ(tasks.running(), 0);
  EXPECT_EQ(shownFailures, QStringList{QString::fromUtf16(splash_texts::kFailedPrefix) + formatUserError(engineAnswer)})
      << "the message the splash showed for it";
  const QList<RecordedTrackEvent> finishes = telemetry.named(QStringLiteral("model_mgr_load_finish"));
  // Fatal, because the next line indexes the first element.
  ASSERT_EQ(finishes.size(), 1);
  EXPECT_EQ(finishes[0].fields.result, 0);
  EXPECT_EQ(telemetry.named(QStringLiteral("app_error")).size(), 1) << "tracked as the splash's engine error";
  EXPECT_EQ(PerformanceSettings::readGpuEnabled(), std::nullopt) << "no GPU state read after a failure";

  engine.loadFailures.remove(kLastBasicModel);
  // Uses the same manager as the failed attempt, so a remembered failure or a finished task kept
  // for joining would show here.
  runUntilDone(manager.loadBasicModelSet({}));
  EXPECT_TRUE(manager.isReady());
  // One call from the failed attempt and one from the repeat.
  EXPECT_EQ(engine.callsStartingWith("load " + kLastBasicModel).size(), 2);
}

}  // namespace
}  // namespace model_init_test
