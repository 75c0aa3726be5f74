// A mounted matting page for the page logic: it keeps the info bars as title + content, the progress
// overlay's lines and open count, and counts the state changes.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "portrait_matting/controller/pm_project_detail_controller.h"

namespace pm_test {

class PmFakeDetailView final : public PmDetailView {
 public:
  QStringList infoBars;
  QStringList progress;
  int overlays = 0;
  int changes = 0;

  bool isMounted() const override { return true; }
  qreal devicePixelRatio() const override { return 1; }
  void showInfoBar(Severity, const QString& title, const QString& content) override { infoBars << title + content; }
  std::function<void(int, int)> beginProgress(const QString& message) override {
    ++overlays;
    return [this, message](int done, int total) { progress << QStringLiteral("%1 %2/%3").arg(message).arg(done).arg(total); };
  }
  void endProgress() override { --overlays; }
  void stateChanged() override { ++changes; }
};

}  // namespace pm_test
