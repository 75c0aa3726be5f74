// A closed-eye engine for tests: model checks, loads and judgements recorded as lines (with the threshold
// sent), verdicts and failures scripted per photo, and gates that hold a photo's judgement or the model load
// until the test opens them.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <stdexcept>

#include "service/native/eye_detection_engine.h"
#include "utils/shared_completion.h"

namespace single_model_test {

class ScriptedEyeEngine final : public EyeDetectionEngine {
 public:
  QCoro::Task<MissingModelFiles> missingModelFiles(QStringList, QString folderKey) override {
    calls.append(QStringLiteral("check ") + folderKey);
    MissingModelFiles missing = answerMissing;
    co_return missing;
  }
  QCoro::Task<QString> resolveModelFile(QString relativePath) override {
    co_return QStringLiteral("/models/") + relativePath;
  }
  QCoro::Task<> loadModel(QString modelId, QString, QString) override {
    calls.append(QStringLiteral("load ") + modelId);
    if (loadGate) {
      auto waiting = SharedCompletion::wait(loadGate);
      co_await waiting;
    }
    if (loadFails) throw std::runtime_error("[AI_ENGINE_MODEL_LOAD_FAILED] 模型加载失败");
  }
  QCoro::Task<bridge::EyeStateResult> detectEyeState(QString imagePath, float openThreshold) override {
    calls.append(QStringLiteral("detect %1 %2").arg(imagePath).arg(double(openThreshold), 0, 'f', 2));
    if (const auto gate = gates.find(imagePath); gate != gates.end()) {
      std::shared_ptr<SharedCompletion> held = gate->second;
      gates.erase(gate);
      auto waiting = SharedCompletion::wait(held);
      co_await waiting;
    }
    if (failing.contains(imagePath)) throw std::runtime_error("无法读取图片");
    bridge::EyeStateResult answer = verdicts.value(imagePath);
    co_return answer;
  }

  QStringList detections() const { return calls.filter(QStringLiteral("detect ")); }
  // A photo judged closed with one region, of a photo of 400 × 300.
  static bridge::EyeStateResult closedAt(bridge::ClosedEyeRegion region) {
    return bridge::EyeStateResult{.has_closed_eyes = true, .face_count = 1, .closed_regions = {region},
                                  .image_width = 400, .image_height = 300};
  }
  static bridge::EyeStateResult open() {
    return bridge::EyeStateResult{.has_closed_eyes = false, .face_count = 1, .closed_regions = {},
                                  .image_width = 400, .image_height = 300};
  }

  QStringList calls;
  MissingModelFiles answerMissing;
  std::shared_ptr<SharedCompletion> loadGate;
  bool loadFails = false;
  QMap<QString, bridge::EyeStateResult> verdicts;  // none: open eyes on a photo without a size
  QStringList failing;
  std::map<QString, std::shared_ptr<SharedCompletion>> gates;
};

}  // namespace single_model_test
