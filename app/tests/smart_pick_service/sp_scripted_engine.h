// A scripted engine for pick runs: it holds every analysis until `releaseAt` are waiting (or every
// expected photo has been asked for), then lets them finish in reverse order, with chosen outputs and
// failures (the engine's answer: its own text, or "engine failed").
#pragma once

#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <bridge/records/smart_pick.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bridge_client/engine_exceptions.h"
#include "smart_pick/service/sp_analysis_engine.h"
#include "utils/shared_completion.h"

namespace sp_test {

class ScriptedAnalysisEngine final : public SpAnalysisEngine {
 public:
  QCoro::Task<bool> basicModelsReady() override { co_return ready; }
  QCoro::Task<> ensureEyeModelLoaded() override {
    ++eyeLoads;
    if (failEyeLoad) throw std::runtime_error("no eye model");
    co_return;
  }
  QCoro::Task<bridge::SpSmartPickAnalysisOutput> analyze(QString absolutePath,
                                                         bridge::SpSmartPickAnalysisParams params) override {
    const QString name = QFileInfo(absolutePath).fileName();
    calls.append(name);
    lastParams = params;
    auto gate = std::make_shared<SharedCompletion>();
    waiting.push_back(gate);
    maxInFlight = std::max(maxInFlight, int(waiting.size()));
    if (onCall) onCall();
    if (!holdAll && (int(waiting.size()) >= releaseAt || calls.size() == expectedCalls)) releaseWaiting();
    auto held = SharedCompletion::wait(gate);
    co_await held;
    if (failing.contains(name)) {
      const auto text = failureTexts.find(name);
      throw EngineCallException(text == failureTexts.end() ? "engine failed" : text->second.toStdString());
    }
    co_return outputs.contains(name) ? outputs.at(name) : bridge::SpSmartPickAnalysisOutput{};
  }

  void releaseWaiting() {
    std::vector<std::shared_ptr<SharedCompletion>> gates = std::move(waiting);
    waiting.clear();
    QTimer::singleShot(0, [gates] {
      for (auto gate = gates.rbegin(); gate != gates.rend(); ++gate) (*gate)->complete();
    });
  }

  bool ready = true;
  bool holdAll = false;  // answers wait for releaseWaiting
  bool failEyeLoad = false;
  int eyeLoads = 0;
  int releaseAt = 3;
  qsizetype expectedCalls = -1;
  int maxInFlight = 0;
  QStringList calls;
  QStringList failing;
  std::map<QString, QString> failureTexts;  // the text of a failing photo's answer
  std::map<QString, bridge::SpSmartPickAnalysisOutput> outputs;
  bridge::SpSmartPickAnalysisParams lastParams;
  std::function<void()> onCall;
  std::vector<std::shared_ptr<SharedCompletion>> waiting;
};

}  // namespace sp_test
