// The app's exit and restart as a test sees them: counted, with a scripted answer to the restart.
#pragma once

#include <QString>

#include <expected>

#include "controller/app_exit.h"

namespace shell_test {

class RecordingAppExit final : public AppExit {
 public:
  void exitApp() override { ++exits; }
  std::expected<void, QString> restartApp() override {
    ++restarts;
    return restartAnswer;
  }
  int exits = 0;
  int restarts = 0;
  std::expected<void, QString> restartAnswer;
};

}  // namespace shell_test
