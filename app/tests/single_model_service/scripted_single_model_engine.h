// A single-model engine for tests: every call recorded as a line, answers, progress items and failures
// scripted, and an optional gate that holds each enlargement until the test opens it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "service/native/single_model_engine.h"
#include "utils/shared_completion.h"

namespace single_model_test {

// Loads, previews, restorations and enlargements write their line before they wait or fail, so a
// test can tell that a call has begun while its gate still holds it. Model checks go to two lists
// of their own, and resolving a path leaves no trace.
class ScriptedSingleModelEngine final : public SingleModelEngine {
 public:
  QCoro::Task<MissingModelFiles> missingModelFiles(QStringList urls, QString folderKey) override {
    checkedFolders.append(folderKey);
    checkedUrls.append(urls);
    // A folder without a script gets a default answer, since the map's index operator adds one.
    MissingModelFiles missing = missingByFolder[folderKey];
    co_return missing;
  }
  QCoro::Task<QString> resolveModelFile(QString relativePath) override {
    co_return QStringLiteral("/models/") + relativePath;
  }
  QCoro::Task<> loadModel(QString modelId, QString modelPath, QString relativePath) override {
    calls.append(QStringLiteral("load %1 %2 %3").arg(modelId, modelPath, relativePath));
    if (modelId == failingModelId) throw std::runtime_error("模型加载失败");
    co_return;
  }
  // The answer and the gate are taken when the call begins, before any waiting. Overlapping
  // previews are thus paired with them in call order, whichever finishes first.
  QCoro::Task<QByteArray> restoreFacePreview(QString imagePath, bool onlyCenterFace, bool pasteByFaceShape,
                                             float fidelity, std::optional<uint32_t> maxSide) override {
    // The two flags are written as 0 or 1, and a missing limit as "none".
    calls.append(QStringLiteral("preview %1 centre=%2 paste=%3 max=%4")
                     .arg(imagePath)
                     .arg(onlyCenterFace)
                     .arg(pasteByFaceShape)
                     .arg(maxSide ? QString::number(*maxSide) : QStringLiteral("none")));
    lastFidelity = fidelity;
    QByteArray answer = previewAnswer;  // a member returned as it is would be moved from
    if (!previewAnswers.empty()) {
      answer = previewAnswers.front();
      previewAnswers.pop_front();
    }
    if (!previewGates.empty()) {
      // The call keeps its own share of the gate and takes it off the queue before waiting, so the
      // next preview finds the next gate.
      std::shared_ptr<SharedCompletion> gate = previewGates.front();
      previewGates.pop_front();
      auto waiting = SharedCompletion::wait(gate);
      co_await waiting;
    }
    // Read after the wait, so a test may still decide on a failure while the call is held.
    if (previewFails) throw std::runtime_error("人脸修复模型未加载");
    co_return answer;
  }
  QCoro::Task<QString> restoreFaceImage(QString inputPath, QString outputPath, bool onlyCenterFace,
                                        bool pasteByFaceShape, float fidelity) override {
    calls.append(QStringLiteral("restore %1 -> %2 centre=%3 paste=%4")
                     .arg(inputPath, outputPath)
                     .arg(onlyCenterFace)
                     .arg(pasteByFaceShape));
    lastFidelity = fidelity;
    // Unlike a preview's gate it is not used up: a later restoration meets the same one.
    if (restoreGate) {
      auto waiting = SharedCompletion::wait(restoreGate);
      co_await waiting;
    }
    if (failingRestoreInputs.contains(inputPath)) throw std::runtime_error("未检测到人脸");
    co_return QStringLiteral("Face restoration completed");
  }
  QCoro::Task<QString> releaseFaceRestoration() override {
    calls.append(QStringLiteral("release face_restoration"));
    co_return QStringLiteral("已释放人脸修复模型");
  }
  // Like the bridge's stream, a stop ends the reading at once (it opens the gate) and leaves no outcome.
  QCoro::Task<> superResolveImageWithProgress(QString inputPath, QString outputPath, uint32_t scale,
                                              SuperResolutionProgress onProgress,
                                              std::shared_ptr<EngineStreamStop> stop) override {
    calls.append(QStringLiteral("enlarge %1 -> %2 x%3").arg(inputPath, outputPath).arg(scale));
    // One local share serves both the stop and the wait, so both mean the same gate even if the
    // member is replaced meanwhile.
    const std::shared_ptr<SharedCompletion> gate = enlargeGate;
    // Lives until the coroutine ends, so a stop during the wait opens the gate and lets the call
    // go on to the check below.
    const EngineStreamStop::Attachment attached(stop, [this, gate] {
      calls.append(QStringLiteral("stop"));
      if (gate) gate->complete();
    });
    if (gate) {
      auto waiting = SharedCompletion::wait(gate);
      co_await waiting;
    }
    // The gate may have been opened by the test or by a stop. After a stop the call returns before
    // any progress item and before it sets an outcome.
    if (stop && stop->stopped()) co_return;
    for (const bridge::ClusterProgress& item : progressItems) onProgress(item);
    // Comes after the progress items, so a broken stream has already reported progress but sets no
    // outcome.
    if (streamFails) throw std::runtime_error("stream broke");
    if (failingInput == inputPath) {
      // A failed enlargement is not thrown. It is left as text behind the error marker, for the
      // caller to find when it takes the result.
      QString failure = QString::fromLatin1(kSuperResolutionErrorMarker) + QStringLiteral("超分推理失败");
      heldOutcome = failure;
    } else {
      heldOutcome = outcome;
    }
  }
  QCoro::Task<QString> takeSuperResolveImageResult() override {
    calls.append(QStringLiteral("take"));
    // A copy, so the outcome stays held and a second take would give the same text.
    QString answer = heldOutcome;
    co_return answer;
  }
  QCoro::Task<QString> releaseSuperResolution() override {
    calls.append(QStringLiteral("release super_resolution"));
    co_return QStringLiteral("已释放超分模型");
  }

  std::map<QString, MissingModelFiles> missingByFolder;
  QStringList checkedFolders;
  QList<QStringList> checkedUrls;
  QStringList calls;
  QString failingModelId;
  QByteArray previewAnswer;
  std::deque<QByteArray> previewAnswers;  // taken one per preview, in call order, before previewAnswer
  std::deque<std::shared_ptr<SharedCompletion>> previewGates;  // one per preview, in call order
  bool previewFails = false;
  QStringList failingRestoreInputs;               // their restoration fails with "未检测到人脸"
  std::shared_ptr<SharedCompletion> restoreGate;  // holds each restoration until the test opens it
  // Stays at -1 until a preview or a restoration hands over its fidelity, which their recorded
  // lines leave out.
  float lastFidelity = -1;
  std::vector<bridge::ClusterProgress> progressItems;
  bool streamFails = false;
  QString outcome = QStringLiteral("Super resolution completed");
  QString failingInput;  // its enlargement leaves the marked failure
  QString heldOutcome;
  // One gate for all enlargements, opened by the test or by a stop.
  std::shared_ptr<SharedCompletion> enlargeGate;
};

}  // namespace single_model_test
