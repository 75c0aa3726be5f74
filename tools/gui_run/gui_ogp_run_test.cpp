// The best group photo screens on a real window under Xvfb, after a first run that signs in: the pane
// from the rail, a dropped folder of generated group photos made into a project. Every screen is written as
// a PNG into the folder given as the program's argument, for review.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "gui_run.h"
#include "ogp_shots.h"
#include "shot_colours.h"
#include "vexilo_test_paths.h"

namespace {

TEST(GuiOgpRun, APaneDropBecomesAProjectWhosePageImportsEditsAndExportsIt) {
  const QString output = QCoreApplication::arguments().value(1);
  ASSERT_FALSE(output.isEmpty()) << "usage: gui_ogp_run_test <screenshot folder>";
  ASSERT_TRUE(QDir().mkpath(output));
  const QTemporaryDir photos;
  ASSERT_TRUE(photos.isValid());

  std::map<QString, QImage> shots;
  std::optional<QString> failure;
  GuiRunOptions options;
  options.sourceDir = QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR"));
  options.onStage = [&](GuiRunStage stage, QWidget& window) {
    if (stage != GuiRunStage::Home) return;
    const auto captured = captureOgpScreens(window, photos.path(), options.safety, [&](const QString& name, QWidget& shown) {
      const QImage image = shown.grab().toImage();
      EXPECT_TRUE(image.save(QDir(output).filePath(name + QStringLiteral(".png")), "PNG")) << name.toStdString();
      EXPECT_FALSE(shots.contains(name)) << "shot twice: " << name.toStdString();
      shots[name] = image;
    });
    if (!captured) failure = captured.error();
  };
  GuiRun run(options);
  const auto report = run.run();
  ASSERT_TRUE(report.has_value()) << report.error().toStdString();
  ASSERT_FALSE(failure.has_value()) << failure->toStdString();
  EXPECT_TRUE(report->painterWarnings.isEmpty()) << report->painterWarnings.join(u'\n').toStdString();

  for (const char* name : {"ogp_pane", "ogp_create_dialog"}) {
    SCOPED_TRACE(name);
    const auto shot = shots.find(QString::fromLatin1(name));
    ASSERT_NE(shot, shots.end());
    EXPECT_GT(distinctColours(shot->second, 16), 8);
  }
}

}  // namespace
