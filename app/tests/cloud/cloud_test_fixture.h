// Shared fixture of the cloud tests: an open settings store in a sandbox with the start-up entries
// "version" and "platform", a recording session, a manual clock, and contexts on a raw transport or on the
// real Qt transport against the local stand-in.
#pragma once

#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "manual_clock.h"
#include "raw_cloud_transport.h"
#include "recording_cloud_session.h"
#include "run_until_done.h"
#include "service/api/cloud_service_context.h"
#include "utils/app_platform_paths.h"

namespace cloud_test {

using test_support::runUntilDone;

inline constexpr char kBuildNumber[] = "42";

class SandboxPlatformPaths final : public AppPlatformPaths {
 public:
  explicit SandboxPlatformPaths(QString root) : _root(std::move(root)) {}
  std::expected<QString, QString> documentsFolder() const override { return _root + QStringLiteral("/Documents"); }
  std::expected<QString, QString> applicationSupportFolder() const override { return _root + QStringLiteral("/AppSupport"); }

 private:
  QString _root;
};

class CloudTest : public testing::Test {
 protected:
  CloudTest();
  ~CloudTest() override;

  // A context whose requests the raw transport answers.
  CloudServiceContext rawContext() const;
  // A context on the Qt transport that reaches the shared stand-in (its scripts and log reset).
  CloudServiceContext standInContext() const;

  static QJsonObject envelope(const QString& code, const QString& message, const QJsonValue& data = QJsonValue::Undefined);

  QTemporaryDir _sandbox;
  SandboxPlatformPaths _paths{_sandbox.path()};
  ScopedAppPlatformPaths _installPaths{_paths};
  std::shared_ptr<ManualClock> _clock = std::make_shared<ManualClock>();
  std::shared_ptr<RecordingCloudSession> _session = std::make_shared<RecordingCloudSession>();
  std::shared_ptr<RawCloudTransport> _raw = std::make_shared<RawCloudTransport>();
};

}  // namespace cloud_test
