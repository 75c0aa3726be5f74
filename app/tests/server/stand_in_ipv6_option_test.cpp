// The cloud stand-in's option for development with remote picking: its system configuration then allows
// direct IPv6 connections, which the server manager takes up.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "vexilo_test_paths.h"

namespace {

QString configValue(const QStringList& options, const QString& key) {
  QProcess standIn;
  standIn.start(QStringLiteral("/usr/bin/python3"),
                QStringList{QString::fromStdString(vexilo::test_path("VEXILO_CLOUD_STAND_IN"))} + options);
  if (!standIn.waitForReadyRead(20'000)) return QStringLiteral("no stand-in");
  // The address is the last space-separated word of the first output line; trimming drops the
  // newline that readLine keeps.
  const QString base = QString::fromUtf8(standIn.readLine()).trimmed().split(u' ').last();
  QProcess curl;
  curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("20"),
                                      base + QStringLiteral("/system/config/list")});
  // curl gives up by itself after 20 s, before this wait of 30 s ends.
  curl.waitForFinished(30'000);
  standIn.kill();
  standIn.waitForFinished();
  const QJsonArray entries = QJsonDocument::fromJson(curl.readAllStandardOutput()).object().value("data").toArray();
  // Output that is not the expected JSON parses to an empty array, so it ends as "absent" too.
  for (const QJsonValue& entry : entries)
    if (entry.toObject().value("configKey").toString() == key) return entry.toObject().value("configValue").toString();
  return QStringLiteral("absent");
}

TEST(StandInIpv6OptionTest, TheOptionAllowsDirectIpv6Connections) {
  EXPECT_EQ(configValue({}, QStringLiteral("ipv6_enable")), QStringLiteral("0"));
  EXPECT_EQ(configValue({QStringLiteral("--ipv6-enable")}, QStringLiteral("ipv6_enable")), QStringLiteral("1"));
}

}  // namespace
