// The application object's tests run on the host's own application object, offscreen.
#include <gtest/gtest.h>

#include "finish_test_process.h"
#include "vexilo_application.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int result = 0;
  {
    VexiloApplication application(argc, argv);  // gone before the leak check
    result = RUN_ALL_TESTS();
  }
  vexilo::finish_test_process(result);
}
