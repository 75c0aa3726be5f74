// The desktop program's first run on a real window under Xvfb: from an empty data folder, against the local
// cloud stand-in and model host, through the splash's model download and load and the sign-in form, to the
// home frame with its rail.
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

#include "controller/splash_startup.h"
#include "gui_run.h"
#include "page/home/app_home_frame.h"
#include "shot_colours.h"
#include "vexilo_test_paths.h"

namespace {

struct StageShot {
  GuiRunStage stage;
  QImage image;
  QSize windowSize;
};

std::string joined(const QStringList& texts) { return texts.join(QStringLiteral(" / ")).toStdString(); }

TEST(GuiFirstRun, EmptyDataFolderDownloadsModelsSignsInAndReachesTheHomeRail) {
  std::vector<StageShot> shots;
  GuiRun run(GuiRunOptions{
      .sourceDir = QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR")),
      .onStage = [&](GuiRunStage stage, QWidget& window) {
        shots.push_back({stage, window.grab().toImage(), window.size()});
      },
  });
  const auto report = run.run();
  ASSERT_TRUE(report.has_value()) << report.error().toStdString();

  const QStringList& statuses = report->splashStatuses;
  const qsizetype downloading = statuses.indexOf(QString::fromUtf16(splash_texts::kDownloading));
  const qsizetype loading = statuses.indexOf(QString::fromUtf16(splash_texts::kLoading));
  EXPECT_GE(downloading, 0) << joined(statuses);
  EXPECT_GT(loading, downloading) << joined(statuses);
  EXPECT_FALSE(report->startupModelFiles.isEmpty());
  EXPECT_TRUE(report->missingModelFiles.isEmpty()) << "not downloaded: " << joined(report->missingModelFiles);
  EXPECT_TRUE(report->painterWarnings.isEmpty()) << joined(report->painterWarnings);

  ASSERT_EQ(shots.size(), 3u);
  const GuiRunStage order[] = {GuiRunStage::Splash, GuiRunStage::Login, GuiRunStage::Home};
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shots[i].stage, order[i]);
    EXPECT_FALSE(shots[i].image.isNull());
    EXPECT_GT(distinctColours(shots[i].image, 16), 8);
  }
  EXPECT_GE(shots[2].windowSize.width(), AppHomeFrame::kHomeMinimum.width());
  EXPECT_GE(shots[2].windowSize.height(), AppHomeFrame::kHomeMinimum.height());
}

}  // namespace
