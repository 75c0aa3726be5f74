// The main of the real-window test programs: their user folders moved into a temporary folder, then the
// host's application object, which the runs need, around the tests, failing a test in which an event handler
// throws; both gone before the leak check.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

#include "event_faults_fail_tests.h"
#include "finish_test_process.h"
#include "user_folders.h"
#include "vexilo_application.h"

namespace {

int runTests(int argc, char** argv) {
  const QTemporaryDir folder;
  if (!folder.isValid()) {
    std::fprintf(stderr, "cannot create a temporary folder: %s\n", qPrintable(folder.errorString()));
    return 1;
  }
  if (const auto isolated = isolateUserFolders(folder.path()); !isolated) {
    std::fprintf(stderr, "%s\n", qPrintable(isolated.error()));
    return 1;
  }
  VexiloApplication application(argc, argv);
  vexilo::fail_tests_on_event_faults(application);
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  vexilo::finish_test_process(runTests(argc, argv));
}
