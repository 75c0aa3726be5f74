// Keeps a controller that its dialog released during a run until the run has ended, so that the run can
// finish, report and open its folder without the dialog.
#pragma once

#include <QObject>

#include <memory>

#include "routes/service_registry.h"

class PtRunKeeper {
 public:
  // Holds `self` while `running`; otherwise `self` is dropped (and the controller deleted) at once.
  void keep(std::unique_ptr<RegisteredController> self, bool running) {
    if (running) _held = std::move(self);
  }
  // At the end of a run: a held controller is deleted once the event loop is back, after the run's last step.
  void runEnded(QObject& controller) {
    if (!_held) return;
    (void)_held.release();
    controller.deleteLater();
  }

 private:
  std::unique_ptr<RegisteredController> _held;
};
