// The shell's tests show windows and dialogs, so they need a QApplication; they run offscreen.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // Tests close windows (the app's exit among them); that must not end the event loops of later tests.
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
