// What the tool shot programs give a dialog in place of the home frame: info bars recorded as title and
// content joined, no telemetry, and a left click delivered through the window system.
#pragma once

#include <QStringList>
#include <QTest>
#include <QWidget>

#include "service/tracking/app_telemetry.h"
#include "utils/view_util.h"

class ShotBars final : public ViewUtil {
 public:
  void showInfoBar(const InfoBarOptions& options) override { bars.append(options.title + options.content); }
  void releaseAllLoading() override {}
  QStringList bars;
};

class ShotNoTelemetry final : public AppTelemetry {
 public:
  void track(const QString&, const QString&, const TrackEventFields&) override {}
  QCoro::Task<> flush() override { co_return; }
};

// A left click at `local` of the widget (its centre when null), sent to the window under it.
inline void shotClick(QWidget* widget, QPoint local = {}) {
  const QPoint at = local.isNull() ? widget->rect().center() : local;
  QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, widget->mapTo(widget->window(), at));
}
