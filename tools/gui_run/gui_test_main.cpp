// The main of the real-window test programs: their user folders moved into a temporary folder, then the
// host's application object, which the runs need, around the tests.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

#include "user_folders.h"
#include "vexilo_application.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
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
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
