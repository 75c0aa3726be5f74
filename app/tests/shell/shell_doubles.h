// Doubles of what the shell's dialogs reach outside: the app's restart and exit, and a reset that reports
// scripted steps and holds its end until the test releases it.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "page/shell/app_reset_dialogs.h"
#include "recording_app_exit.h"
#include "scripted_cloud_transport.h"

namespace shell_test {

class ScriptedReset {
 public:
  std::vector<std::pair<double, QString>> steps;  // reported before the gate
  AnswerGate gate;                                // the reset ends when it opens
  std::optional<QString> failure;                 // thrown at the end
  int runs = 0;

  AppResetRunner runner() {
    return [this](AppDataResetService::Progress progress) { return run(std::move(progress)); };
  }

 private:
  QCoro::Task<> run(AppDataResetService::Progress progress) {
    ++runs;
    for (const auto& [fraction, message] : steps) progress(fraction, message);
    co_await gate.pass();
    if (failure) throw std::runtime_error(failure->toStdString());
    progress(1.0, QStringLiteral("重置完成，请重启应用"));
  }
};

}  // namespace shell_test
