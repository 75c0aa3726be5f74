#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QWidget>

#include <memory>

#include "main/startup_marks.h"

namespace {

QElapsedTimer startedTimer() {
  QElapsedTimer timer;
  timer.start();
  return timer;
}

// The names of the marks in `output`, in order; fails on a line that is not a mark.
QStringList markNames(const std::string& output) {
  static const QRegularExpression line(QStringLiteral("^\\[STARTUP-MARK\\] (\\w+) (\\d+)$"));
  QStringList names;
  for (const QString& text : QString::fromStdString(output).split(u'\n', Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch match = line.match(text);
    EXPECT_TRUE(match.hasMatch()) << text.toStdString();
    names.append(match.captured(1));
  }
  return names;
}

void paint(QWidget& widget) { widget.repaint(); }

TEST(StartupMarksTest, EachWatchedNameIsMarkedOnceAtTheFirstPaintOfItsWidget) {
  StartupMarks marks(startedTimer(), true);
  QWidget window;
  window.resize(200, 100);
  auto home = std::make_unique<QWidget>(&window);
  home->setGeometry(0, 0, 100, 100);
  QWidget later(&window);
  later.setGeometry(100, 0, 100, 100);
  window.show();

  testing::internal::CaptureStdout();
  marks.watchFirstFrame(&window);
  marks.watchFirstPaint(home.get(), "home_frame");
  // The same name again is ignored: the first watched widget stays the one that counts.
  marks.watchFirstPaint(&later, "home_frame");
  paint(later);
  paint(window);
  paint(*home);
  paint(window);
  marks.mark("prepared");
  EXPECT_EQ(markNames(testing::internal::GetCapturedStdout()),
            (QStringList{QStringLiteral("first_frame"), QStringLiteral("home_frame"), QStringLiteral("prepared")}));
}

TEST(StartupMarksTest, AWidgetGoneBeforeItsPaintLeavesNoMarkAndDisabledMarksPrintNothing) {
  StartupMarks marks(startedTimer(), true);
  auto home = std::make_unique<QWidget>();
  testing::internal::CaptureStdout();
  marks.watchFirstPaint(home.get(), "home_frame");
  home.reset();
  QWidget other;
  other.show();
  paint(other);
  StartupMarks disabled(startedTimer(), false);
  disabled.watchFirstPaint(&other, "home_frame");
  disabled.mark("prepared");
  paint(other);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string());
}

}  // namespace
