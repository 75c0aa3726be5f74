/*
 * Checks installQtTranslations by reading one of Qt's own button texts before or after the call:
 * with Qt's catalogue folder it turns Chinese, with an empty folder it stays English. Installed
 * translators act on the whole application, so the fixture removes them after each test to keep
 * one test's language out of the next.
 */
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

#include "page/component/common/app_language.h"

namespace theme_test {
namespace {

QString qtCancelText() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

class AppLanguageTest : public testing::Test {
 protected:
  // The translators a test installed go with it.
  void TearDown() override {
    // The list is separate from the object's children, so deleting them does not disturb the loop.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(translator);
      delete translator;
    }
  }
};

TEST_F(AppLanguageTest, QtsOwnTextsSpeakChinese) {
  ASSERT_EQ(qtCancelText(), QStringLiteral("Cancel"));
  const auto installed = installQtTranslations(*qApp, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  ASSERT_TRUE(installed.has_value()) << installed.error().toStdString();
  EXPECT_EQ(qtCancelText(), QStringLiteral("取消"));
}

TEST_F(AppLanguageTest, AMissingCatalogueIsNamedAndChangesNothing) {
  const QTemporaryDir empty;
  const auto installed = installQtTranslations(*qApp, empty.path());
  ASSERT_FALSE(installed.has_value());
  EXPECT_TRUE(installed.error().contains(empty.path() + QStringLiteral("/qtbase_zh_CN.qm")))
      << installed.error().toStdString();
  EXPECT_TRUE(qApp->findChildren<QTranslator*>().isEmpty());
  EXPECT_EQ(qtCancelText(), QStringLiteral("Cancel"));
}

}  // namespace
}  // namespace theme_test
