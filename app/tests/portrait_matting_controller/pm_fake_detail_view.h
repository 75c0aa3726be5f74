// A matting page for the page logic, mounted until a test says otherwise: it keeps the info bars as title +
// content with their severities, the progress overlay's lines and open count, and counts the state changes.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "portrait_matting/controller/pm_project_detail_controller.h"

namespace pm_test {

class PmFakeDetailView final : public PmDetailView {
 public:
  QStringList infoBars;
  std::vector<Severity> severities;  // of infoBars, in order
  QStringList progress;
  int overlays = 0;
  int changes = 0;
  bool mounted = true;

  bool isMounted() const override { return mounted; }
  qreal devicePixelRatio() const override { return 1; }
  void showInfoBar(Severity severity, const QString& title, const QString& content) override {
    infoBars << title + content;
    severities.push_back(severity);
  }
  std::function<void(int, int)> beginProgress(const QString& message) override {
    ++overlays;
    return [this, message](int done, int total) { progress << QStringLiteral("%1 %2/%3").arg(message).arg(done).arg(total); };
  }
  void endProgress() override { --overlays; }
  void stateChanged() override { ++changes; }
};

}  // namespace pm_test
