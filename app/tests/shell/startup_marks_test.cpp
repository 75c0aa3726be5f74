#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QWidget>

#include <memory>
#include <string>

#include "main/startup_marks.h"

namespace {

QElapsedTimer startedTimer() {
  QElapsedTimer timer;
  timer.start();
  return timer;
}

// The names of the marks in `output`, in order, separated by blanks; fails on a line that is not a mark.
std::string markNames(const std::string& output) {
  static const QRegularExpression line(QStringLiteral("^\\[STARTUP-MARK\\] (\\w+) (\\d+)$"));
  QStringList names;
  for (const QString& text : QString::fromStdString(output).split(u'\n', Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch match = line.match(text);
    EXPECT_TRUE(match.hasMatch()) << text.toStdString();
    names.append(match.captured(1));
  }
  return names.join(u' ').toStdString();
}

// Sends paint events to the widget and its children, as a shown window would.
void paint(QWidget& widget) { widget.grab(); }

TEST(StartupMarksTest, EachWatchedNameIsMarkedOnceAtTheFirstPaintOfItsWidget) {
  StartupMarks marks(startedTimer(), true);
  QWidget window;
  window.resize(200, 100);
  auto home = std::make_unique<QWidget>(&window);
  home->setGeometry(0, 0, 100, 100);
  QWidget later(&window);
  later.setGeometry(100, 0, 100, 100);

  testing::internal::CaptureStdout();
  marks.watchFirstFrame(&window);
  marks.watchFirstPaint(home.get(), "home_frame");
  // The same name again is ignored: the first watched widget stays the one that counts.
  marks.watchFirstPaint(&later, "home_frame");
  paint(later);
  marks.mark("prepared");
  paint(window);
  paint(window);
  paint(*home);
  EXPECT_EQ(markNames(testing::internal::GetCapturedStdout()), "prepared first_frame home_frame");
}

TEST(StartupMarksTest, DisabledMarksPrintNothing) {
  StartupMarks disabled(startedTimer(), false);
  QWidget window;
  testing::internal::CaptureStdout();
  disabled.watchFirstFrame(&window);
  disabled.watchFirstPaint(&window, "home_frame");
  paint(window);
  disabled.mark("prepared");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string());
}

}  // namespace
