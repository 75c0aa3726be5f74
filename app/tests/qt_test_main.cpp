// The test programs of the app run their event loops on the QCoreApplication made here.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "finish_test_process.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  int result = 0;
  {
    QCoreApplication app(argc, argv);  // gone before the leak check: what it owns is freed with it
    result = RUN_ALL_TESTS();
  }
  vexilo::finish_test_process(result);
}
