// The theme's tests run offscreen in the app's theme, set on the application as the host sets it at start.
#include <QApplication>
#include <gtest/gtest.h>

#include "page/component/common/app_theme.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  applyAppTheme(app);
  return RUN_ALL_TESTS();
}
