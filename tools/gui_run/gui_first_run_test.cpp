// The desktop program's first run on a real window under Xvfb: from an empty data folder, against the local
// cloud stand-in and model host, through the splash's model download and load and the sign-in form, to the
// home frame with its rail.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "controller/splash_startup.h"
#include "gui_run.h"
#include "page/home/app_home_frame.h"
#include "user_folders.h"
#include "vexilo_application.h"
#include "vexilo_test_paths.h"

namespace {

struct StageShot {
  GuiRunStage stage;
  QImage image;
  QSize windowSize;
};

// A blank grab (one colour all over) means the stage painted nothing.
int distinctColours(const QImage& image, int enough) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height() && colours.size() < enough; y += 7) {
    for (int x = 0; x < image.width() && colours.size() < enough; x += 7) colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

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
