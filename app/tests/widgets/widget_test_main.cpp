// Widget tests need a QApplication (a QCoreApplication cannot host widgets). They run offscreen, also when
// the test runner lists them without the test environment.
#include <QApplication>
#include <gtest/gtest.h>

#include "finish_test_process.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int result = 0;
  {
    QApplication app(argc, argv);  // gone before the leak check: what it owns is freed with it
    result = RUN_ALL_TESTS();
  }
  vexilo::finish_test_process(result);
}
