// Which values can serve as the cloud service's API host.
#include <gtest/gtest.h>

#include "service/api/cloud_api_host.h"

namespace {

TEST(CloudApiHostTest, HttpsAnywhereAndPlainHttpOnlyOnLoopback) {
  const struct {
    const char* value;
    std::optional<QString> host;
  } cases[] = {
      {"https://api.example.test", QStringLiteral("https://api.example.test")},
      {"https://api.example.test/", QStringLiteral("https://api.example.test")},
      {" HTTPS://Api.Example.Test:8443 ", QStringLiteral("https://api.example.test:8443")},
      {"http://127.0.0.1:5000", QStringLiteral("http://127.0.0.1:5000")},
      {"http://[::1]:5000/", QStringLiteral("http://[::1]:5000")},
      {"http://localhost:5000", QStringLiteral("http://localhost:5000")},
      {"http://api.example.test", std::nullopt},
      {"http://192.168.1.2:5000", std::nullopt},
      {"ftp://127.0.0.1", std::nullopt},
      {"https://api.example.test/v1", std::nullopt},
      {"https://user:pw@api.example.test", std::nullopt},
      {"https://api.example.test?x=1", std::nullopt},
      {"api.example.test", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::expected<QString, QString> host = parseCloudApiHost(QString::fromLatin1(c.value));
    EXPECT_EQ(host.has_value(), c.host.has_value()) << c.value;
    // Both are checked, so a mismatch already reported above does not dereference an empty value.
    if (host && c.host) {
      EXPECT_EQ(*host, *c.host) << c.value;
    }
    if (!host) {
      EXPECT_FALSE(host.error().isEmpty()) << c.value;
    }
  }
}

TEST(CloudApiHostTest, TheEnvironmentVariableNamesTheHostUnlessItIsUnusable) {
  // The variable belongs to the whole process, so the value found here is put back at the end.
  const QByteArray saved = qgetenv(kCloudApiHostVariable);
  const struct {
    const char* value;
    QString host;
  } cases[] = {
      {"http://127.0.0.1:5000/", QStringLiteral("http://127.0.0.1:5000")},
      {"http://api.example.test", QLatin1String(kDefaultCloudApiHost)},
      {"", QLatin1String(kDefaultCloudApiHost)},
  };
  for (const auto& c : cases) {
    qputenv(kCloudApiHostVariable, c.value);
    // The host has to follow each change of the variable; a value cached from the first row would
    // fail the second.
    EXPECT_EQ(cloudApiHost(), c.host) << c.value;
  }
  // A null array means the variable was not set, while one set to an empty text is empty but not
  // null. Testing isEmpty() would unset the latter.
  if (saved.isNull()) {
    qunsetenv(kCloudApiHostVariable);
  } else {
    qputenv(kCloudApiHostVariable, saved);
  }
}

}  // namespace
