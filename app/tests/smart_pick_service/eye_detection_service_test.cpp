// The closed-eye service against a scripted engine: the model check over its folder, one load of the
// eye-state model for the whole process however many instances ask at once, a failed load shared by its
// waiters and tried again, and the judgement of a photo passed through unchanged.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "run_until_done.h"
#include "service/ai_model/models.h"
#include "service/native/eye_detection_engine.h"
#include "service/native/eye_detection_service.h"
#include "utils/shared_completion.h"

namespace {

using test_support::runUntilDone;

// Stands in for the native engine: each check, load and detection is logged in `calls` in the
// order it arrives, and the answers come from fields the test sets beforehand. Resolving a path is
// not logged, so exact comparisons of `calls` don't see it.
class ScriptedEyeStateEngine final : public EyeDetectionEngine {
 public:
  QCoro::Task<MissingModelFiles> missingModelFiles(QStringList urls, QString folderKey) override {
    calls.append(QStringLiteral("check ") + folderKey + QLatin1Char(' ') + urls.join(QLatin1Char(',')));
    MissingModelFiles missing = answerMissing;
    co_return missing;
  }
  QCoro::Task<QString> resolveModelFile(QString relativePath) override {
    co_return QStringLiteral("/models/") + relativePath;
  }
  QCoro::Task<> loadModel(QString modelId, QString modelPath, QString relativePath) override {
    // Logged before the gate and the failure, so a load that is still held or that later throws
    // counts too.
    calls.append(QStringLiteral("load %1 %2 %3").arg(modelId, modelPath, relativePath));
    // With no gate set, the load runs through without suspending.
    if (loadGate) {
      auto waiting = SharedCompletion::wait(loadGate);
      co_await waiting;
    }
    // Checked after the gate, so several callers can be waiting before the failure strikes. The
    // flag clears itself: one load throws, the next succeeds.
    if (failNextLoad) {
      failNextLoad = false;
      throw std::runtime_error("模型加载失败");
    }
  }
  QCoro::Task<bridge::EyeStateResult> detectEyeState(QString imagePath, float openThreshold) override {
    calls.append(QStringLiteral("detect ") + imagePath);
    lastThreshold = openThreshold;
    co_return answer;
  }

  // Matches "load " anywhere in an entry, so a checked folder or photo path containing that text
  // would be counted as well.
  int loads() const { return int(calls.filter(QStringLiteral("load ")).size()); }

  QStringList calls;
  MissingModelFiles answerMissing;
  std::shared_ptr<SharedCompletion> loadGate;
  bool failNextLoad = false;
  float lastThreshold = 0;
  bridge::EyeStateResult answer;
};

class EyeDetectionServiceTest : public ::testing::Test {
 protected:
  // Declared before `service`, which is built from both `engine` and `state`; members are
  // initialised in declaration order.
  ScriptedEyeStateEngine engine;
  std::shared_ptr<EyeDetectionLoadState> state = std::make_shared<EyeDetectionLoadState>();
  EyeDetectionService service{engine, state};
};

TEST_F(EyeDetectionServiceTest, TwoInstancesShareOneLoadAndLaterCallsLoadNothing) {
  engine.loadGate = std::make_shared<SharedCompletion>();
  EyeDetectionService analysis{engine, state};  // the analysis makes a fresh instance each run
  // A QCoro task starts running when called, so this one is already held at the gate when the
  // second instance asks.
  QCoro::Task<> first = service.ensureModelLoaded();
  QCoro::Task<> second = analysis.ensureModelLoaded();
  EXPECT_FALSE(first.isReady());
  EXPECT_FALSE(second.isReady());
  engine.loadGate->complete();
  runUntilDone(std::move(first));
  runUntilDone(std::move(second));
  // The temporary service lives until the end of the full expression, hence throughout the wait.
  runUntilDone(EyeDetectionService(engine, state).ensureModelLoaded());
  // Three calls on three instances leave a single entry. The scripted resolver puts "/models/"
  // before the relative path, which gives the second argument.
  EXPECT_EQ(engine.calls, (QStringList{QStringLiteral(
                              "load eye_classifier /models/eye_detection/eye_state_detection.qdq.U8S8.onnx "
                              "eye_detection/eye_state_detection.qdq.U8S8.onnx")}));
  EXPECT_TRUE(state->loaded);
}

TEST_F(EyeDetectionServiceTest, AFailedLoadFailsEveryWaiterAndTheNextCallLoadsAgain) {
  engine.loadGate = std::make_shared<SharedCompletion>();
  engine.failNextLoad = true;
  EyeDetectionService other{engine, state};
  QCoro::Task<> first = service.ensureModelLoaded();
  QCoro::Task<> second = other.ensureModelLoaded();
  engine.loadGate->complete();
  EXPECT_THROW(runUntilDone(std::move(first)), std::runtime_error);
  EXPECT_THROW(runUntilDone(std::move(second)), std::runtime_error);
  EXPECT_FALSE(state->loaded);
  // The failed attempt must leave nothing pending, or the next call would join it instead of
  // loading again.
  EXPECT_EQ(state->pending, nullptr);
  EXPECT_EQ(engine.loads(), 1);
  // The instance that had only waited now starts the second load; the gate is already complete and
  // the failure flag used up.
  runUntilDone(other.ensureModelLoaded());
  EXPECT_EQ(engine.loads(), 2);
  EXPECT_TRUE(state->loaded);
}

TEST_F(EyeDetectionServiceTest, TheCheckCoversTheEyeFolderAndTellsWhatIsMissing) {
  const ModelCheckResult complete = runUntilDone(service.checkEyeDetectionModels());
  EXPECT_TRUE(complete.allPresent());
  // Comparing the whole list also proves that the check loads no model.
  EXPECT_EQ(engine.calls, (QStringList{QStringLiteral("check eye_detection ") +
                                       Models::eyeDetection().join(QLatin1Char(','))}));
  engine.answerMissing.insert(QStringLiteral("https://m/eye.onnx"), QStringLiteral("/d/eye.onnx"));
  const ModelCheckResult missing = runUntilDone(service.checkEyeDetectionModels());
  EXPECT_FALSE(missing.allPresent());
  EXPECT_EQ(missing.missingFiles, engine.answerMissing);
}

TEST_F(EyeDetectionServiceTest, TheJudgementComesBackUnchanged) {
  engine.answer.has_closed_eyes = true;
  engine.answer.face_count = 3;
  engine.answer.image_width = 640;
  const bridge::EyeStateResult result = runUntilDone(service.detectEyeState(QStringLiteral("/s/IMG_1.jpg"), 0.35));
  EXPECT_EQ(result, engine.answer);
  EXPECT_EQ(engine.calls.back(), QStringLiteral("detect /s/IMG_1.jpg"));
  // The threshold is absent from the log entry, so it is compared through its own field, as a
  // float.
  EXPECT_FLOAT_EQ(engine.lastThreshold, 0.35f);
}

}  // namespace
