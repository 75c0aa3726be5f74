// Crash reports: the one-minute suppression keyed by the first 300 characters, the 2000-character cut,
// engine errors kept out of "app_crash", and the framework error's text.
#include <QJsonObject>
#include <gtest/gtest.h>

#include <memory>

#include "bridge_client/engine_exceptions.h"
#include "service/native/ai_engine_error_tracker.h"
#include "service/tracking/crash_reporter.h"
#include "support/manual_clock.h"
#include "support/recording_telemetry.h"

namespace {

// Feeds crash texts and exceptions to a reporter and reads back what reached a recording
// telemetry. The manual clock moves only when a test advances it, so the edges of the suppression
// window can be hit to the millisecond. Uncaught errors take one of two ways: engine errors go
// through the tracker, which writes to the same telemetry, and others become crash events. Both
// ways can therefore be checked by event name in one place.
class CrashReporterTest : public testing::Test {
 protected:
  // Each call builds a new reporter with nothing remembered, so a test about repeats has to keep
  // using one object.
  CrashReporter reporter() {
    return CrashReporter([this]() -> AppTelemetry& { return telemetry; }, clock, [this] { return &tracker; });
  }

  // The index counts only the app_crash events, in the order they were recorded.
  QString stackTraceOf(int index) const {
    return telemetry.named(QStringLiteral("app_crash")).at(index).fields.eventProps->value(QStringLiteral("stack_trace")).toString();
  }

  RecordingTelemetry telemetry;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  // Declared after the telemetry and the clock because it is built from both, and members are
  // initialised in declaration order.
  AiEngineErrorTracker tracker{telemetry, clock};
};

TEST_F(CrashReporterTest, SuppressesTheSameKeyForAMinuteFromTheLastRecordedReport) {
  const QString same = QStringLiteral("boom");
  const QString sharedPrefix = QString(300, QLatin1Char('x'));
  struct Step {
    qint64 advanceMs;
    QString text;
    bool recorded;
  };
  // Added up, the first text is recorded at 0, dropped at 59999 and recorded at 60000. At 60020 it
  // passes again only 20 ms after its last record, because "other" came in between: just the
  // latest key is remembered.
  const Step steps[] = {
      {0, same, true},
      {59999, same, false},                       // within the minute
      {1, same, true},                            // 60 s after the first: a dropped one did not restart it
      {10, QStringLiteral("other"), true},        // a different key
      {10, same, true},                           // the last key changed in between
      {0, sharedPrefix + QStringLiteral("a"), true},
      {5, sharedPrefix + QStringLiteral("b"), false},  // same first 300 characters
  };
  CrashReporter crashes = reporter();
  int expected = 0;
  for (const Step& step : steps) {
    clock->advanceBy(step.advanceMs);
    EXPECT_EQ(crashes.reportAppCrash(QStringLiteral("platform_error"), step.text), step.recorded)
        << step.text.left(20).toStdString() << " after " << step.advanceMs;
    if (step.recorded) ++expected;
  }
  EXPECT_EQ(telemetry.named(QStringLiteral("app_crash")).size(), expected);
}

TEST_F(CrashReporterTest, SendsTheCrashTypeAndAReportCutTo2000Characters) {
  struct Case {
    int length;
    int sent;
  };
  const Case cases[] = {{1999, 1999}, {2000, 2000}, {2001, 2000}, {5000, 2000}};
  CrashReporter crashes = reporter();
  int index = 0;
  for (const Case& c : cases) {
    // A whole window passes before each report, so suppression cannot be why one is missing.
    clock->advanceBy(CrashReporter::kRepeatWindowMs);
    // The text begins with its own length and is padded to it: 2001 gives "2001" and 1997 times y.
    // The texts thus differ within their first 300 characters, and the comparison below shows that
    // the cut keeps the beginning.
    const QString text = QString::number(c.length) + QString(c.length - QString::number(c.length).size(), QLatin1Char('y'));
    ASSERT_TRUE(crashes.reportAppCrash(QStringLiteral("framework_error"), text));
    const RecordedTrackEvent event = telemetry.named(QStringLiteral("app_crash")).at(index);
    EXPECT_EQ(event.moduleCode, QStringLiteral("app"));
    EXPECT_EQ(event.fields.eventProps->value(QStringLiteral("crash_type")).toString(), QStringLiteral("framework_error"));
    EXPECT_EQ(stackTraceOf(index), text.left(c.sent)) << c.length;
    ++index;
  }
}

TEST_F(CrashReporterTest, AnUncaughtEngineErrorIsTrackedAsAnEngineErrorNotACrash) {
  CrashReporter crashes = reporter();
  const EngineCallException engineError(
      "[AI_ENGINE_MODEL_LOAD_FAILED:cause=missing_file:model=face_detection] 模型文件缺失|detail=no such file");
  EXPECT_TRUE(crashes.reportUncaughtError(engineError, QStringLiteral("#0 somewhere")));
  EXPECT_TRUE(telemetry.named(QStringLiteral("app_crash")).isEmpty());
  ASSERT_EQ(telemetry.named(QStringLiteral("app_error")).size(), 1);

  const std::runtime_error plain("plain failure");
  // The result is false although a crash event is recorded: it tells an engine error from a crash,
  // not whether anything was sent.
  EXPECT_FALSE(crashes.reportUncaughtError(plain, QStringLiteral("#0 here")));
  ASSERT_EQ(telemetry.named(QStringLiteral("app_crash")).size(), 1);
  EXPECT_EQ(telemetry.named(QStringLiteral("app_crash")).at(0).fields.eventProps->value(QStringLiteral("crash_type")).toString(),
            QStringLiteral("platform_error"));
  EXPECT_EQ(stackTraceOf(0), QStringLiteral("plain failure\n#0 here"));
}

TEST(FrameworkCrashTextTest, JoinsTheDetailsLeavingOutWhatIsEmpty) {
  struct Case {
    FrameworkErrorDetails details;
    const char* expected;
  };
  // An empty library or stack trace drops its whole line, while a context that is not set is still
  // written, as "null".
  const Case cases[] = {
      {{QStringLiteral("bad"), QStringLiteral("Qt Widgets"), QStringLiteral("Paint event on QLabel"), QStringLiteral("#0 f")},
       "bad\nLibrary: Qt Widgets\nContext: Paint event on QLabel\n#0 f"},
      {{QStringLiteral("bad"), QString(), std::nullopt, QString()}, "bad\nContext: null"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatFrameworkCrash(c.details), QString::fromUtf8(c.expected));
}

}  // namespace
