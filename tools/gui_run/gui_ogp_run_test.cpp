// The best group photo screens on a real window under Xvfb, after a first run that signs in: the pane
// from the rail, a dropped folder of generated group photos made into a project whose page imports them on
// the real engine, highlights defects, replaces a face, runs the one-click dialog and exports JPEG and PSD
// files that outside readers open. Every screen is written as a PNG into the folder given as the program's
// argument, for review.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>

#include "gui_run.h"
#include "ogp_shots.h"
#include "screen_shot.h"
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
  std::optional<OgpRunReport> bestGroup;
  GuiRunOptions options;
  options.sourceDir = QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR"));
  options.onStage = [&](GuiRunStage stage, QWidget& window) {
    if (stage != GuiRunStage::Home) return;
    const auto captured = captureOgpScreens(window, photos.path(), options.safety, [&](const QString& name, QWidget& shown) {
      const QImage image = screenShotOf(shown);
      EXPECT_TRUE(image.save(QDir(output).filePath(name + QStringLiteral(".png")), "PNG")) << name.toStdString();
      EXPECT_FALSE(shots.contains(name)) << "shot twice: " << name.toStdString();
      shots[name] = image;
    });
    if (captured) {
      bestGroup = *captured;
      return;
    }
    failure = captured.error();
    // Where the run stopped, for the message.
    EXPECT_TRUE(screenShotOf(window).save(QDir(output).filePath(QStringLiteral("ogp_failure.png")), "PNG"));
  };
  GuiRun run(options);
  const auto report = run.run();
  ASSERT_TRUE(report.has_value()) << report.error().toStdString();
  ASSERT_FALSE(failure.has_value()) << failure->toStdString();
  EXPECT_TRUE(report->painterWarnings.isEmpty()) << report->painterWarnings.join(u'\n').toStdString();

  ASSERT_TRUE(bestGroup.has_value());
  EXPECT_EQ(bestGroup->jpegs.size(), kOgpShotPhotos) << bestGroup->jpegs.join(u'\n').toStdString();
  EXPECT_EQ(bestGroup->psds.size(), kOgpShotPhotos) << bestGroup->psds.join(u'\n').toStdString();
  std::printf("%s", qPrintable(bestGroup->readers));

  // The generated stand-in models see no defect on any face, so the one-click run finds nothing to merge on
  // the base photo and says so, without a celebration.
  ASSERT_TRUE(bestGroup->oneClickStopped.has_value());
  EXPECT_EQ(*bestGroup->oneClickStopped, QStringLiteral("底图上未检测到闭眼、侧脸、歪头、仰头或低头的人脸"));

  for (const char* name : {"ogp_pane", "ogp_create_dialog", "ogp_detail_highlight", "ogp_face_flyout",
                           "ogp_one_click_dialog", "ogp_one_click_stopped", "ogp_export_dialog", "ogp_pane_project"}) {
    SCOPED_TRACE(name);
    const auto shot = shots.find(QString::fromLatin1(name));
    ASSERT_NE(shot, shots.end());
    EXPECT_GT(distinctColours(shot->second, 16), 8);
  }
}

}  // namespace
