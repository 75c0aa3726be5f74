// The page state over a recording engine for its full-resolution work (export, thumbnails, sync): photos as
// real files beside the project, the progress events, info bars, telemetry and debug lines recorded.
#pragma once

#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <vector>

#include "pr_page_fixture.h"
#include "pr_recording_feedback.h"
#include "pr_recording_retouch_calls.h"
#include "portrait_retouch/service/pr_retouching_service.h"
#include "support/recording_telemetry.h"

namespace pr_test {

class PrEngineWorkFixture : public PrPageFixture {
 protected:
  void SetUp() override {
    PrPageFixture::SetUp();
    deps = [this](PrPageStateDeps& d) {
      d.feedback = &feedback;
      d.retouch = &service;
      d.telemetry = &telemetry;
      d.trimEngineMemory = [this]() -> QCoro::Task<> {
        ++trims;
        co_return;
      };
      d.debugLog = [this](const QString& line) { debugLines << line; };
    };
    progressSubscription = events.on(QString::fromLatin1(kPrExportProgress), [this](const QVariant& value) {
      progress.push_back(value.value<PrExportProgressEvent>());
    });
  }

  // Photos whose files exist under the shots folder, added in this order.
  std::vector<std::int64_t> addShots(const QStringList& names) {
    std::vector<std::int64_t> ids;
    for (const QString& name : names) {
      clock()->advanceBy(1);
      ids.push_back(await(images->addImage(projectId, shotFile(name), 1)));
    }
    return ids;
  }
  // Runs a started task to its end on the test's event loop, letting the clock's zero waits pass.
  template <class T>
  T finish(QCoro::Task<T> task) {
    std::optional<T> result;
    auto run = [](QCoro::Task<T> work, std::optional<T>& out) -> QCoro::Task<> { out = co_await work; }(std::move(task), result);
    EXPECT_TRUE(test_support::pumpUntil([&] {
      clock()->advanceBy(0);
      return result.has_value();
    }));
    return result.value_or(T{});
  }
  // Awaits the work and then sets `done`; the test keeps the returned task until `done`.
  static QCoro::Task<> flagWhenDone(QCoro::Task<> work, bool& done) {
    co_await work;
    done = true;
  }
  void finish(QCoro::Task<> task) {
    bool done = false;
    auto run = flagWhenDone(std::move(task), done);
    EXPECT_TRUE(test_support::pumpUntil([&] {
      clock()->advanceBy(0);
      return done;
    }));
  }

  // With PR_SHOT_DIR set, the widget's picture is written there under `name`, as evidence of the screen.
  static void shoot(QWidget* widget, const QString& name) {
    const QByteArray folder = qgetenv("PR_SHOT_DIR");
    if (folder.isEmpty() || !widget) return;
    EXPECT_TRUE(widget->grab().save(QString::fromLocal8Bit(folder) + u'/' + name));
  }

  PrRecordingRetouchCalls engine;
  PrRetouchingService service{engine, [](QString) -> QCoro::Task<> { co_return; }};
  RecordingTelemetry telemetry;
  RecordingFeedback feedback;
  int trims = 0;
  QStringList debugLines;
  std::vector<PrExportProgressEvent> progress;
  EventSubscription progressSubscription;
};

}  // namespace pr_test
