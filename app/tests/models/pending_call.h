// A model-management call left running while a test acts; the scripted engine resumes it when a held load
// is let go.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>

#include "run_until_done.h"

namespace model_init_test {

struct Pending {
  std::shared_ptr<test_support::TaskOutcome<void>> outcome = std::make_shared<test_support::TaskOutcome<void>>();

  explicit Pending(QCoro::Task<> task) { test_support::watchTask(std::move(task), outcome); }
  bool done() const { return outcome->done(); }
  bool succeeded() const { return outcome->value.has_value(); }
  QString failure() const {
    if (!outcome->error) return QStringLiteral("(no failure)");
    try {
      std::rethrow_exception(outcome->error);
    } catch (const std::exception& error) {
      return QString::fromUtf8(error.what());
    }
  }
};

}  // namespace model_init_test
